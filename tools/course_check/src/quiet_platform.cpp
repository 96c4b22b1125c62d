/*
 * Wires an engine to quiet services, an integer store that stamps its writes, and an in-process
 * set of files. The store is built first because the engine's services refer to it; the finished
 * engine then lends its stage to the store, whose later writes note that stage's tick. After a run
 * the queries read the store, its stamps and the files.
 */
#include "course_check/quiet_platform.h"

#include <map>

#include "ro/null/memory_store.h"

namespace course_check {

class QuietPlatform::Store : public ro::null::MemoryStore {
 public:
  void setInt(std::string_view key, int value) override {
    MemoryStore::setInt(key, value);
    // The newest write replaces the tick of an earlier one, whatever the value. Writes made while
    // the engine is still being built find no stage and count as tick 0.
    written[std::string(key)] = stage ? stage->tickIndex() : 0;
  }

  // Borrowed from the engine, and null until the engine exists.
  const ro::Stage* stage = nullptr;
  std::map<std::string, std::int64_t, std::less<>> written;
};

QuietPlatform::QuietPlatform(const std::filesystem::path& assets, std::int64_t clockSeconds)
    : quiet_(clockSeconds), store_(std::make_unique<Store>()) {
  engine_ = std::make_unique<ro::Engine>(assets, ro::Services{.sound = quiet_.sound,
                                                              .store = *store_,
                                                              .bridge = quiet_.bridge,
                                                              .clock = quiet_.clock,
                                                              .log = quiet_.log,
                                                              .text = quiet_.text,
                                                              .display = quiet_.display,
                                                              .files = &files_});
  store_->stage = &engine_->stage();
}

// The engine goes first: its stage releases nodes that may still talk to the services.
QuietPlatform::~QuietPlatform() { engine_.reset(); }

int QuietPlatform::stored(const std::string& key) const { return store_->getInt(key); }

// Empty when setInt never ran for the key, which sets an unwritten key apart from one written at
// tick 0.
std::optional<std::int64_t> QuietPlatform::tickWritten(const std::string& key) const {
  const auto it = store_->written.find(key);
  if (it == store_->written.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> QuietPlatform::kept(const std::string& name) const {
  const auto it = files_.files.find(name);
  if (it == files_.files.end()) return std::nullopt;
  return it->second;
}

}  // namespace course_check
