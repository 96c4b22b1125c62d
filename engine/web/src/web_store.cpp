#include "ro/web/web_store.h"

#include <string>

#include "js_calls.h"
#include "ro/stderr_line.h"

namespace ro::web {

WebStore::WebStore() {
  const Malloced saved(ro_web_store_load(std::string(kProgressKeyPrefix).c_str()), &std::free);
  // The same lines as the desktop's file; one that does not parse is left out, as there.
  if (saved) values_ = parseProgress(saved.get()).values;
}

int WebStore::getInt(std::string_view key) {
  const auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void WebStore::setInt(std::string_view key, int value) {
  const auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return;
  values_.insert_or_assign(std::string(key), value);
  if (!changed_.contains(key)) changed_.emplace(key);
}

void WebStore::flush() {
  // The main menu flushes every frame: nothing changed, nothing written.
  if (changed_.empty()) return;
  bool saved = true;
  for (const auto& key : changed_) {
    const std::string stored = std::string(kProgressKeyPrefix) + key;
    saved = ro_web_store_save(stored.c_str(), values_[key]) != 0 && saved;
  }
  if (!saved && !failing_) {
    writeStderrLine("cannot save progress in this browser; play goes on unsaved");
  }
  failing_ = !saved;
  // A failed key is tried again with the next change rather than every frame.
  changed_.clear();
}

}  // namespace ro::web
