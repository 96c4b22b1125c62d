// 64-bit FNV-1a over a fixed byte layout: the same data gives the same hash on every platform and
// compiler (the browser build included), which std::hash does not promise. Course ids and the
// replay's state hashes are made with it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "ro/geometry.h"

namespace game {

class Fnv1a {
 public:
  void byte(std::uint8_t b) {
    hash_ ^= b;
    hash_ *= kPrime;
  }
  void number(std::uint64_t n) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(n >> (8 * i)));
  }
  void number(int n) { number(static_cast<std::uint64_t>(static_cast<std::int64_t>(n))); }
  void flag(bool b) { byte(b ? 1 : 0); }
  // The float's bits, widened to eight bytes (memcpy: the browser build's C++ library has no
  // std::bit_cast).
  void real(float f) { number(static_cast<std::uint64_t>(bitsOf(f))); }
  void point(ro::Vec2 p) {
    real(p.x);
    real(p.y);
  }
  void text(std::string_view s) {
    number(static_cast<std::uint64_t>(s.size()));
    for (const char c : s) byte(static_cast<std::uint8_t>(c));
  }

  // A 32-bit word in one step instead of four: for what is hashed every tick, where the cost
  // counts and a stable layout is all that matters.
  void word(std::uint32_t w) {
    hash_ ^= w;
    hash_ *= kPrime;
  }
  void wordOf(float f) { word(bitsOf(f)); }

  std::uint64_t value() const { return hash_; }

 private:
  static constexpr std::uint64_t kPrime = 0x100000001b3ULL;
  static std::uint32_t bitsOf(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
  }

  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace game
