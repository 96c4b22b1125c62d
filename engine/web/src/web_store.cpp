#include "ro/web/web_store.h"

#include <emscripten.h>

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
  if (!unsaved_.contains(key)) unsaved_.emplace(key);
  changed_ = true;
}

void WebStore::flush() {
  // The main menu flushes every frame: nothing changed, nothing written. A change is the next
  // try of the keys refused before it, whatever their pause.
  if (!changed_) return;
  changed_ = false;
  save(emscripten_get_now());
}

void WebStore::retryIfDue(double now, bool atOnce) {
  if (!unsaved_.empty() && retry_.shouldTry(now, atOnce)) save(now);
}

void WebStore::save(double now) {
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    const std::string stored = std::string(kProgressKeyPrefix) + *it;
    if (ro_web_store_save(stored.c_str(), values_[*it]) != 0) {
      it = unsaved_.erase(it);
    } else {
      ++it;
    }
  }
  if (unsaved_.empty()) {
    retry_.saved();
    return;
  }
  if (!retry_.failing()) {
    writeStderrLine(
        "cannot save progress in this browser; play goes on, and the progress is "
        "saved once the storage has room");
  }
  retry_.refused(now);
}

}  // namespace ro::web
