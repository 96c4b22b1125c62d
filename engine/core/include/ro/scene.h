// Layers (full-canvas containers that screens derive from) and scenes (what the stage runs).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ro/node.h"

namespace ro {

class Layer : public Node {
 public:
  explicit Layer(Engine& engine);
  static std::shared_ptr<Layer> create(Engine& engine);
  const char* typeName() const override { return "Layer"; }
};

class Scene : public Node {
 public:
  Scene(Engine& engine, std::string name);
  static std::shared_ptr<Scene> create(Engine& engine, std::string_view name);
  const char* typeName() const override { return "Scene"; }
  // The screen's type name (`MenuScene`, `GameScene2`, …) as traces and dumps show it.
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};
using ScenePtr = std::shared_ptr<Scene>;

}  // namespace ro
