// The one reader and writer of the stored keys: absent keys read 0 and every write is flushed
// at once.
#pragma once

#include "progress/keys.h"
#include "ro/services.h"

namespace game {

class Progress {
 public:
  explicit Progress(ro::KeyValueStore& store) : store_(store) {}

  int read(progress::Key key) const { return store_.getInt(key.name); }
  // Writes and flushes; the store does no I/O when the value did not change.
  void write(progress::Key key, int value) {
    store_.setInt(key.name, value);
    store_.flush();
  }
  // Writes, flushes and reads back, as the screens that show a stored value do.
  int writeAndReadBack(progress::Key key, int value) {
    write(key, value);
    return read(key);
  }

 private:
  ro::KeyValueStore& store_;
};

}  // namespace game
