// Every file the game keeps in its data folder, in one table that the desktop's code, the
// browser's and the tests all read. Each kept file meets one contract (docs/reliability.md):
// only a regular file is read, and only up to its bound; CRLF and a byte-order mark read as the
// game's own LF; nothing is followed or written through a symbolic link; what cannot be used is
// kept aside as "<name>.bad-N" with one line, never deleted or silently replaced; a failed save
// is kept and tried again. The fault tests take their list of files from keptFiles(), so a file
// the game starts to keep joins them by being added here.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace ro {

enum class KeptFileKind {
  kValues,       // KEY=VALUE lines (the progress, the window's place)
  kLeaderboard,  // the local boards' lines
  kPlayer,       // the player's id and secret
  kReplay,       // a run, in the replay format
  kRefusal,      // why the server refused a run
  kLock,         // the data folder's lock: its content is only the holder's process id
};

struct KeptFile {
  // The file's path under the data folder; for a kind of which the game keeps many, the
  // pattern of their names ("replays/level<N>-last.replay").
  std::string_view name;
  // The folder the files are in under the data folder; empty: the data folder itself.
  std::string_view folder;
  // One name the game gives such a file: `name` itself when there is only one.
  std::string_view example;
  KeptFileKind kind;
  // More bytes than this were not written by the game: the file is kept aside unread.
  std::size_t maxBytes;
  // Readable by the user alone: it holds what proves who the player is.
  bool secret = false;
};

// The bound of a replay and of every file that holds one; no kept file is larger.
inline constexpr std::size_t kKeptFileMaxBytes = 1 << 20;

inline constexpr KeptFile kProgressFile{"progress.txt", "", "progress.txt", KeptFileKind::kValues,
                                        kKeptFileMaxBytes};
inline constexpr KeptFile kLeaderboardFile{"leaderboard.txt", "", "leaderboard.txt",
                                           KeptFileKind::kLeaderboard, kKeptFileMaxBytes};
inline constexpr KeptFile kPlayerFile{"player.txt",      "",  "player.txt", KeptFileKind::kPlayer,
                                      kKeptFileMaxBytes, true};
// Five short lines; anything much larger is not the game's.
inline constexpr KeptFile kWindowFile{"window.txt", "", "window.txt", KeptFileKind::kValues, 4096};
inline constexpr KeptFile kLastRunFiles{"replays/level<N>-last.replay", "replays",
                                        "replays/level1-last.replay", KeptFileKind::kReplay,
                                        kKeptFileMaxBytes};
inline constexpr KeptFile kBestRunFiles{"replays/level<N>-best.replay", "replays",
                                        "replays/level1-best.replay", KeptFileKind::kReplay,
                                        kKeptFileMaxBytes};
inline constexpr KeptFile kOutboxEntries{"outbox/<16 hex digits>.replay", "outbox",
                                         "outbox/0123456789abcdef.replay", KeptFileKind::kReplay,
                                         kKeptFileMaxBytes};
inline constexpr KeptFile kRefusedRuns{"outbox/refused/<16 hex digits>.replay", "outbox/refused",
                                       "outbox/refused/0123456789abcdef.replay",
                                       KeptFileKind::kReplay, kKeptFileMaxBytes};
inline constexpr KeptFile kRefusalReasons{"outbox/refused/<16 hex digits>.reason", "outbox/refused",
                                          "outbox/refused/0123456789abcdef.reason",
                                          KeptFileKind::kRefusal, 4096};
inline constexpr KeptFile kDataLockFile{"data.lock", "", "data.lock", KeptFileKind::kLock, 64};

// Every entry above, in this order.
std::span<const KeptFile> keptFiles();

// The folders under the data folder that kept files live in, parents before their children:
// "replays", "outbox", "outbox/refused".
std::span<const std::string_view> keptFolders();

}  // namespace ro
