#include "ro/web/web_shelf.h"

#include <emscripten.h>

#include <algorithm>
#include <climits>

#include "js_calls.h"
#include "ro/progress_format.h"
#include "ro/stderr_line.h"

namespace ro::web {

namespace {

std::string keyOf(std::string_view name) { return std::string(kFileKeyPrefix).append(name); }

}  // namespace

std::optional<std::string> WebShelf::read(std::string_view name, std::size_t maxBytes) {
  if (const auto it = unsaved_.find(name); it != unsaved_.end()) {
    if (it->second.size() > maxBytes) return std::nullopt;
    return it->second;
  }
  if (!isShelfName(name)) return std::nullopt;
  int size = 0;
  // The storage holds at most a few megabytes: a limit past INT_MAX is no limit.
  const int limit = static_cast<int>(std::min<std::size_t>(maxBytes, INT_MAX));
  const Malloced bytes(ro_web_shelf_read(keyOf(name).c_str(), limit, &size), &std::free);
  if (!bytes) return std::nullopt;
  return std::string(bytes.get(), static_cast<std::size_t>(size));
}

void WebShelf::write(std::string_view name, std::string_view bytes) {
  if (!isShelfName(name)) {
    writeStderrLine("a file may not be named \"" + printableLine(name) +
                    "\" in this browser's storage; it is not kept");
    return;
  }
  const double now = emscripten_get_now();
  const std::optional<std::string> problem = store(name, bytes);
  const auto it = unsaved_.find(name);
  if (problem) {
    // Told once for a streak of refused writes of this file, as the desktop tells a failing
    // disk.
    if (it == unsaved_.end()) {
      writeStderrLine(std::string(name) + " could not be saved in this browser's storage: " +
                      *problem + "; play goes on");
    }
    unsaved_[std::string(name)].assign(bytes);
    retry_.refused(now);
    return;
  }
  if (it != unsaved_.end()) unsaved_.erase(it);
  // The storage took this one: those it refused before may fit now too.
  if (unsaved_.empty()) {
    retry_.saved();
  } else {
    retry(now);
  }
}

std::optional<std::string> WebShelf::store(std::string_view name, std::string_view bytes) {
  const Malloced problem(
      ro_web_shelf_write(keyOf(name).c_str(), bytes.data(), static_cast<int>(bytes.size())),
      &std::free);
  if (!problem) return std::nullopt;
  return std::string(problem.get());
}

void WebShelf::retryIfDue(double now, bool atOnce) {
  if (!unsaved_.empty() && retry_.shouldTry(now, atOnce)) retry(now);
}

void WebShelf::retry(double now) {
  for (auto it = unsaved_.begin(); it != unsaved_.end();) {
    it = store(it->first, it->second) ? std::next(it) : unsaved_.erase(it);
  }
  if (unsaved_.empty()) {
    retry_.saved();
  } else {
    retry_.refused(now);
  }
}

std::vector<std::string> WebShelf::names(std::string_view folder) const {
  const std::string prefix = keyOf(folder) + "/";
  const Malloced listed(ro_web_shelf_list(prefix.c_str()), &std::free);
  std::vector<std::string> names;
  const std::string inFolder = std::string(folder) + "/";
  // A storage that cannot be listed (turned off) lists nothing, but what it refused is still
  // held here and listed below.
  for (std::string_view rest = listed ? listed.get() : ""; !rest.empty();) {
    const auto end = rest.find('\n');
    const std::string name = inFolder + std::string(rest.substr(0, end));
    if (isShelfName(name)) names.push_back(name);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  for (const auto& [name, bytes] : unsaved_) {
    if (name.starts_with(inFolder)) names.push_back(name);
  }
  // A refused write of a file the storage still holds from before is listed once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void WebShelf::remove(std::string_view name) {
  if (const auto it = unsaved_.find(name); it != unsaved_.end()) unsaved_.erase(it);
  if (unsaved_.empty()) retry_.saved();
  if (isShelfName(name)) ro_web_shelf_remove(keyOf(name).c_str());
}

}  // namespace ro::web
