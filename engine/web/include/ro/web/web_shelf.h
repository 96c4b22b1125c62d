// The file shelf in the browser's localStorage, beside the progress: each file under
// "robo-orchard/files/NAME" ("robo-orchard/files/replays/level3-best.replay"), its bytes as the
// characters U+0000 … U+00FF, one a byte. The bytes read back are the very ones written, so a
// replay kept here is the desktop's file byte for byte (and an ASCII one reads as itself in the
// browser's storage inspector).
//
// Reads go to the storage each time. A write that the storage refuses (a full quota, storage
// turned off) is one console line naming the file, once until a write of that file goes through
// again; the bytes stay in memory and play goes on, as the desktop's shelf does when its disk
// fails, and they are tried again as the progress is (ro/web/web_store.h): with the next write,
// after a growing pause (retryIfDue(), once a frame) and when the page goes away.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ro/file_shelf.h"
#include "ro/web/retry_pacing.h"

namespace ro::web {

inline constexpr std::string_view kFileKeyPrefix = "robo-orchard/files/";

class WebShelf final : public FileShelf {
 public:
  std::optional<std::string> read(std::string_view name, std::size_t maxBytes) override;
  // A name that is not a shelf name (isShelfName) is refused with a console line.
  void write(std::string_view name, std::string_view bytes) override;

  // The names kept in `folder` ("outbox" → "outbox/…"), in name order, those the storage
  // refused and the page holds included.
  std::vector<std::string> names(std::string_view folder) const;
  void remove(std::string_view name);
  // Tries the refused files again when their pause is over (`now` in milliseconds), or at once
  // when `atOnce`. Nothing to do while every file is kept.
  void retryIfDue(double now, bool atOnce = false);

 private:
  // Null when the storage took the bytes, else why not.
  static std::optional<std::string> store(std::string_view name, std::string_view bytes);
  void retry(double now);

  std::map<std::string, std::string, std::less<>> unsaved_;  // refused by the storage
  RetryPacing retry_;
};

}  // namespace ro::web
