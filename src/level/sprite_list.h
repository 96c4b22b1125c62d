// An ordered list of sprites that keeps each one alive while listed, even after it has left the
// scene. The level keeps its pipe pieces, apples and shot marks in these.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "ro/sprite.h"

namespace game {

using SpritePtr = std::shared_ptr<ro::Sprite>;

class SpriteList {
 public:
  void append(SpritePtr sprite) { items_.push_back(std::move(sprite)); }
  // Takes out the first occurrence only; absent sprites are ignored.
  void remove(const ro::Node* sprite) {
    auto it = std::find_if(items_.begin(), items_.end(),
                           [sprite](const SpritePtr& s) { return s.get() == sprite; });
    if (it != items_.end()) items_.erase(it);
  }
  bool contains(const ro::Node* sprite) const {
    return std::any_of(items_.begin(), items_.end(),
                       [sprite](const SpritePtr& s) { return s.get() == sprite; });
  }
  void clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  const SpritePtr& operator[](std::size_t i) const { return items_[i]; }

  // Walk in order. Do not append or remove while walking: collect, then change after the pass.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<SpritePtr> items_;
};

}  // namespace game
