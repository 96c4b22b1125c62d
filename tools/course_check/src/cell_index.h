// Which state of a search tick holds each cell: open addressing over a power-of-two table,
// emptied for every tick by a new generation rather than by clearing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace course_check {

class CellIndex {
 public:
  void reset(std::size_t states) {
    std::size_t size = 64;
    while (size < states * 4) size *= 2;
    if (size > keys_.size()) {
      keys_.assign(size, 0);
      values_.assign(size, 0);
      stamps_.assign(size, 0);
    }
    mask_ = keys_.size() - 1;
    ++generation_;
  }
  // The state in the cell, or `fresh` (then true) when the cell was empty.
  std::pair<std::uint32_t, bool> findOrAdd(std::uint64_t key, std::uint32_t fresh) {
    std::size_t i = static_cast<std::size_t>((key * 0x9e3779b97f4a7c15ULL) >> 20) & mask_;
    for (;; i = (i + 1) & mask_) {
      if (stamps_[i] != generation_) {
        stamps_[i] = generation_;
        keys_[i] = key;
        values_[i] = fresh;
        return {fresh, true};
      }
      if (keys_[i] == key) return {values_[i], false};
    }
  }

 private:
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
  std::vector<std::uint32_t> stamps_;
  std::size_t mask_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace course_check
