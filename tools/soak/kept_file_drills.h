// Each file the game keeps (ro/kept_files.h), opened, changed and closed by its real owner as the
// game drives it: the fault table's tests put every hostile variant of every file in front of
// these, and the kill soak kills them at random moments of their writes. A file the game starts
// to keep gets its drill here; the tests fail until it has one.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "ro/file_ops.h"
#include "ro/file_store.h"
#include "ro/kept_files.h"

namespace drills {

namespace fs = std::filesystem;

// One game's use of the file, from its start to its end.
class Session {
 public:
  virtual ~Session() = default;
  // The n-th new thing for the file to keep (a value, a score, a run), saved as the game saves it.
  virtual void change(int n) = 0;
  // The game's end: the owner's last saves.
  virtual void end() = 0;
  // What the folder's copy must show (a part of Drill::reads) once the changes and the end are
  // kept: what this session would lose otherwise.
  virtual std::string keeps() const = 0;
};

struct Drill {
  const ro::KeptFile* file;
  // A good copy, as the game writes it, at file->example.
  std::string sample;
  // The game's start: the owner opens its file in the data folder. Saves go inside the calls.
  std::function<std::unique_ptr<Session>(const fs::path& data, ro::FileOps& ops,
                                         const ro::MessageSink& sink)>
      start;
  // What the game finds in the folder's copy, in words ("LV1CLEAR=1 TRY=3"), without changing
  // anything; empty when nothing usable is there.
  std::function<std::string(const fs::path& data)> reads;
  // The game never reads the file's content (a refused run waits for the player): only what it
  // is (a file or not) is looked at.
  bool contentUnread = false;
  // Every save replaces the file whatever it held (the last run, the lock's process id).
  bool replacedBySaves = false;
  // Lines a change tells in a sound folder (a refused run is told), beside any the variant earns.
  int linesPerChange = 0;
  // The word of reads() that change(n) leaves; empty for a file whose content does not follow
  // the changes (the player's id, made once; the lock).
  std::function<std::string(int n)> shows = {};
};

// One per entry of ro::keptFiles(), in its order.
std::span<const Drill> allDrills();
const Drill* drillFor(const ro::KeptFile& file);

// A replay of level 1 on this game's course with the given score (cleared unless 0) and seed
// 1700000000 + n, as the game writes one.
std::string replayText(int score, int n);

// The kill soak of one file: `kills` times, a child changes the file for ever and is killed with
// SIGKILL after a random pause of up to `longestPause`; then the next start is checked
// (checkAfterKill). Every `roundsPerFolder` kills the folder is a fresh one, so the files are
// made anew. Stops at the first failure, which it returns.
struct KillSoak {
  int kills = 300;
  int roundsPerFolder = 8;
  std::chrono::microseconds longestPause{3000};
  std::uint64_t seed = 1;
};
struct KillReport {
  int kills = 0;         // made
  int acknowledged = 0;  // changes acknowledged, over every folder
  std::optional<std::string> failure;
};
KillReport killAtRandom(const Drill& drill, const KillSoak& soak);

// For the kill soak: in a forked child, changes the file for ever (n = first, first + 1, …)
// and writes each n to `ackFd` once its change has returned, i.e. once the game would tell the
// player it is kept. A file saved as the game ends, or made as it starts, gets a whole game
// each time.
[[noreturn]] void changeForever(const Drill& drill, const fs::path& data, int first, int ackFd);

// After a kill, given the last change acknowledged (0: none yet in this folder): what is wrong;
// nothing when the next start finds every file whole (it says nothing) and nothing acknowledged
// is lost. `firstId` is the player's id as first found whole in this folder (kept across
// calls): it must never change.
std::optional<std::string> checkAfterKill(const Drill& drill, const fs::path& data, int acked,
                                          std::string& firstId);

}  // namespace drills
