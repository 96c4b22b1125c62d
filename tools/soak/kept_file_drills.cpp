/*
 * Drives the real owner of each kept file through a session and spells what the disk holds as
 * words split by spaces, so that expected and found can be compared as text. The readers, the
 * sessions' keeps() and the table's shows must therefore spell a thing the same way. For the kill
 * soak, killAtRandom forks a child that runs changeForever, which sends the number of each
 * finished change through a pipe. After the SIGKILL the parent takes the last whole number from
 * the pipe, and checkAfterKill starts and ends the owner once more and looks for that change's
 * word in what the reader finds.
 */
#include "kept_file_drills.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "levels/level_table.h"
#include "replay/course_id.h"
#include "replay/replay_format.h"
#include "replay/run_archive.h"
#include "ro/bridge/leaderboard.h"
#include "ro/bridge/leaderboard_format.h"
#include "ro/bridge/player_identity.h"
#include "ro/bridge/run_outbox.h"
#include "ro/bridge/run_refusal.h"
#include "ro/bridge/watched_shelf.h"
#include "ro/data_folder_lock.h"
#include "ro/data_folder_shelf.h"
#include "ro/durable_file.h"
#include "ro/progress_format.h"
#include "ro/sdl/window_memory.h"
#include "ro/text_lines.h"

namespace drills {

namespace {

using ro::FileOps;
using ro::MessageSink;

// The file's bytes as the game would read them; nothing when it is absent or not a file.
std::optional<std::string> bytesAt(const fs::path& file, std::size_t maxBytes) {
  ro::FileReadResult read =
      ro::readWholeFile(ro::posixFileOps(), file, maxBytes, ro::Links::kRefuse);
  if (read.outcome != ro::ReadOutcome::kRead) return std::nullopt;
  // A plain return does not move a member of a local, so without the move the whole content would
  // be copied into the optional.
  return std::move(read.bytes);
}

// The single space between words is what hasWord looks for on either side of a match, so a word
// must hold no space itself.
std::string join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// --- KEY=VALUE files -------------------------------------------------------------------------

std::string valuesWords(const ro::ProgressValues& values) {
  std::vector<std::string> words;
  for (const auto& [key, value] : values) words.push_back(key + "=" + std::to_string(value));
  return join(words);
}

// One bad line makes the whole file read as "", the same as an absent one: a half-good copy never
// passes for a good one.
std::string progressReads(const fs::path& data) {
  const auto bytes = bytesAt(data / ro::kProgressFile.name, ro::kProgressFile.maxBytes);
  if (!bytes) return "";
  const ro::ParsedProgress parsed = ro::parseProgress(*bytes);
  return parsed.badLines.empty() ? valuesWords(parsed.values) : "";
}

class ProgressSession final : public Session {
 public:
  ProgressSession(const fs::path& data, FileOps& ops, const MessageSink& sink)
      : store_(data, {.synchronous = true, .ops = &ops, .sink = sink}) {}
  void change(int n) override {
    // The same key is set each time, so the file shows only the latest n. The flush belongs inside
    // change(), because changeForever acknowledges n as soon as change() returns.
    store_.setInt("TRY", n);
    store_.flush();
  }
  void end() override { store_.finishSaving(); }
  std::string keeps() const override { return valuesWords(store_.values()); }

 private:
  ro::FileStore store_;
};

// The place {7, 40, 640, 400, false} becomes "x=7 y=40 w=640 h=400"; x stands as a word of its own
// because it is the part that follows n.
std::string windowWords(const ro::sdl::WindowPlacement& p) {
  return "x=" + std::to_string(p.x) + " y=" + std::to_string(p.y) + " w=" + std::to_string(p.w) +
         " h=" + std::to_string(p.h) + (p.fullscreen ? " full" : "");
}

std::string windowReads(const fs::path& data) {
  const auto bytes = bytesAt(data / ro::kWindowFile.name, ro::kWindowFile.maxBytes);
  if (!bytes) return "";
  const auto placement = ro::sdl::parseWindowPlacement(*bytes);
  return placement ? windowWords(*placement) : "";
}

class WindowSession final : public Session {
 public:
  WindowSession(const fs::path& data, FileOps& ops, const MessageSink& sink)
      : data_(data), ops_(ops), recalled_(ro::sdl::recallWindow(ops, data, sink)) {
    if (recalled_) placement_ = *recalled_;
  }
  // The window is moved; its place is saved as the game ends.
  void change(int n) override { placement_ = {n, 40, 640, 400, false}; }
  // A window always has a place; one never moved keeps the recalled one.
  void end() override {
    // A width of 0 is the mark for "no place known": placement_ starts zeroed and is filled only
    // by a recalled place or by change(). Without the test, a first game with no move would save
    // an empty window.
    if (placement_.w > 0) ro::sdl::rememberWindow(ops_, data_, placement_, recalled_);
  }
  std::string keeps() const override { return placement_.w > 0 ? windowWords(placement_) : ""; }

 private:
  fs::path data_;
  FileOps& ops_;
  std::optional<ro::sdl::WindowPlacement> recalled_;
  ro::sdl::WindowPlacement placement_{};
};

// --- the local boards -------------------------------------------------------------------------

std::string boardWords(const std::vector<ro::bridge::LeaderboardEntry>& entries) {
  std::vector<std::string> words;
  for (const auto& e : entries) words.push_back(e.id + ":" + std::to_string(e.score));
  return join(words);
}

std::string leaderboardReads(const fs::path& data) {
  const auto bytes = bytesAt(data / ro::kLeaderboardFile.name, ro::kLeaderboardFile.maxBytes);
  if (!bytes) return "";
  const ro::bridge::ParsedLeaderboard parsed = ro::bridge::parseLeaderboard(*bytes);
  return parsed.badLineCount == 0 ? boardWords(parsed.entries) : "";
}

class LeaderboardSession final : public Session {
 public:
  LeaderboardSession(const fs::path& data, FileOps& ops, const MessageSink& sink)
      : board_(data, {.synchronous = true, .ops = &ops, .sink = sink, .now = [] {
                        // The clock stands still so that the entries' dates do not depend on when
                        // the drill runs.
                        return std::time_t{1700000000};
                      }}) {}
  // Scores grow with n and start at 101, above both entries of the drill's sample, so the newest
  // change is also the best one for its level.
  void change(int n) override { board_.submit("orchard", 100 + n); }
  void end() override { board_.finishSaving(); }
  std::string keeps() const override { return boardWords(board_.entries()); }

 private:
  ro::bridge::Leaderboard board_;
};

// --- the player -------------------------------------------------------------------------------

std::string playerReads(const fs::path& data) {
  const auto bytes = bytesAt(data / ro::kPlayerFile.name, ro::kPlayerFile.maxBytes);
  if (!bytes) return "";
  const auto identity = ro::bridge::parsePlayerRecord(*bytes);
  return identity ? identity->id : "";
}

class PlayerSession final : public Session {
 public:
  PlayerSession(const fs::path& data, FileOps& ops, const MessageSink& sink)
      : player_(data, {.ops = &ops, .sink = sink, .synchronous = true}) {}
  void change(int) override {}  // made once; nothing about it changes
  void end() override { player_.finishSaving(); }
  // The id runs went out under, if any could: it must be the one on the disk.
  std::string keeps() const override {
    // The id counts only once it is on the disk. A session that has one in memory but could not
    // save it answers "", and so claims nothing the folder must show.
    return player_.onDisk() && player_.identity() ? player_.identity()->id : "";
  }

 private:
  ro::bridge::PlayerFile player_;
};

// --- the runs' replays ------------------------------------------------------------------------

int mostOnLevel1() { return static_cast<int>(game::levelRecord(1)->course.size()); }

// The n-th run of a drill: a clear, its score growing with n up to the most the level gives.
std::string runText(int n) { return replayText(std::min(n, mostOnLevel1()), n); }

// The best of runs 1 … n: the first to reach the highest score, as keepRun keeps it.
int bestAfter(int n) { return std::min(n, mostOnLevel1()); }

// Run 3 reads as "level1:cleared:3:1700000003" if the level gives at least 3. The seed at the end
// tells apart runs whose scores are equal because they reached the level's most.
std::string replayWords(const std::optional<std::string>& bytes) {
  if (!bytes) return "";
  const game::ReplayRead read = game::parseReplay(ro::withGameLineEnds(*bytes));
  if (!read.replay) return "";
  return "level" + std::to_string(read.replay->level) +
         (read.replay->cleared ? ":cleared:" : ":lost:") + std::to_string(read.replay->score) +
         ":" + std::to_string(read.replay->seed);
}

// Only the file at the example path is read, although the kept file may stand for one per level;
// the drills play level 1 alone.
std::string runReads(const fs::path& data, const ro::KeptFile& file) {
  return replayWords(bytesAt(data / file.example, file.maxBytes));
}

class RunsSession final : public Session {
 public:
  // The callback captures this and fills keptBest_, so the session must stay where it was built;
  // the table hands it out in a unique_ptr. shelf_ is declared before watched_ because watched_ is
  // built on it.
  RunsSession(const fs::path& data, FileOps& ops, const MessageSink& sink, bool best)
      : shelf_(data, {.synchronous = true, .ops = &ops, .sink = sink}),
        watched_(shelf_,
                 [this](std::string_view name, std::string_view bytes) {
                   // keptBest_ is set only when the shelf reports level 1's best run, so it stays
                   // empty in a session that brought no new best, and keeps() then promises
                   // nothing.
                   if (name == game::bestRunName(1)) keptBest_ = std::string(bytes);
                 }),
        best_(best) {}
  // A level's panel: the run is kept as the last, and as the best since it scores more than any
  // run of the drills before it.
  void change(int n) override {
    // keepRun takes a replay rather than text, so the drill's own text is parsed back first. Going
    // through runText keeps the run identical to the one that kept_ and shows describe.
    const game::ReplayRead run = game::parseReplay(runText(n));
    game::keepRun(watched_, *run.replay);
    kept_ = runText(n);
  }
  void end() override { shelf_.finishSaving(); }
  std::string keeps() const override { return replayWords(best_ ? keptBest_ : kept_); }

 private:
  ro::DataFolderShelf shelf_;
  ro::bridge::WatchedShelf watched_;  // tells which run became the best
  bool best_;
  std::optional<std::string> kept_;
  std::optional<std::string> keptBest_;
};

// --- the outbox -------------------------------------------------------------------------------

// "name:words" of each file of the folder with the suffix, in name order.
std::vector<std::string> entriesIn(const fs::path& folder, std::string_view suffix,
                                   bool withContent) {
  std::vector<std::string> entries;
  std::error_code ec;
  // With an error code given, a folder that is missing or cannot be opened yields an empty range
  // instead of an exception, so the list is simply empty.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    // is_regular_file follows links, so a link to a real file would pass without the separate
    // is_symlink test.
    if (!name.ends_with(suffix) || !e.is_regular_file() || e.is_symlink()) continue;
    // A file whose replay cannot be read is still listed, as its name and a bare colon, so damage
    // shows up as a different word and not as a missing entry.
    entries.push_back(
        withContent ? name + ":" + replayWords(bytesAt(e.path(), ro::kKeptFileMaxBytes)) : name);
  }
  // A folder is walked in no set order; sorting makes two listings of the same files equal as
  // text.
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::string outboxReads(const fs::path& data) {
  return join(entriesIn(data / ro::kOutboxEntries.folder, ".replay", true));
}

class OutboxSession final : public Session {
 public:
  OutboxSession(const fs::path& data, FileOps& ops, const MessageSink& sink)
      : outbox_(ops, data, {.sink = sink, .synchronous = true}) {
    // The sender's pass while the server cannot be reached: each entry read, none sent.
    for (const std::string& entry : outbox_.pending()) {
      // Runs left by an earlier game count as kept too, so the session also answers for what it
      // found at its start. An entry that cannot be read is left out.
      if (const auto run = outbox_.read(entry)) kept_.push_back(entry + ":" + replayWords(run));
    }
  }
  void change(int n) override {
    outbox_.add(runText(n));
    const std::string entry = ro::bridge::RunOutbox::entryName(runText(n));
    kept_.push_back(entry + ":" + replayWords(runText(n)));
    // Sorting gives the order entriesIn uses and puts equal words side by side, which unique
    // needs. A run added twice, or already waiting at the start, has the same name and content and
    // so counts once.
    std::sort(kept_.begin(), kept_.end());
    kept_.erase(std::unique(kept_.begin(), kept_.end()), kept_.end());
  }
  void end() override { outbox_.finishSaving(); }
  std::string keeps() const override { return join(kept_); }

 private:
  ro::bridge::RunOutbox outbox_;
  std::vector<std::string> kept_;
};

std::string refusedReads(const fs::path& data, std::string_view suffix) {
  return join(entriesIn(data / ro::kRefusedRuns.folder, suffix, false));
}

// Refused runs are never read by the game: the session sees only their names.
class RefusedSession final : public Session {
 public:
  RefusedSession(const fs::path& data, FileOps& ops, const MessageSink& sink,
                 std::string_view suffix)
      : data_(data), outbox_(ops, data, {.sink = sink, .synchronous = true}), suffix_(suffix) {}
  // The server refuses a run: it moves aside with its reason.
  void change(int n) override {
    // The run goes through the outbox as a real one does before it is refused. Its entry name is
    // worked out again from the same text, which works because runText gives the same bytes for
    // the same n.
    outbox_.add(runText(n));
    const std::string entry = ro::bridge::RunOutbox::entryName(runText(n));
    outbox_.refused(entry, {409, "first submitted by another player"});
    // An entry "abc.replay" has the stem "abc", which gives "abc.replay" or "abc.reason" by the
    // session's suffix. refusedWord builds its word the same way, and the two must agree.
    const std::string stem = entry.substr(0, entry.find('.'));
    added_.push_back(stem + std::string(suffix_));
  }
  void end() override { outbox_.finishSaving(); }
  std::string keeps() const override {
    // Unlike the other sessions, this one lists the folder as it stands now, so the answer depends
    // on when it is asked. What the session remembers in added_ only serves to check that listing.
    std::vector<std::string> names = entriesIn(data_ / ro::kRefusedRuns.folder, suffix_, false);
    const std::vector<std::string> waiting =
        entriesIn(data_ / ro::kOutboxEntries.folder, ".replay", false);
    // Whatever else is there, each refused run of the session is among them, or still in the
    // outbox when it could not be moved (it is refused again at the next start).
    for (const std::string& name : added_) {
      // The outbox holds the replay and not the reason, so a missing "abc.reason" is excused by a
      // waiting "abc.replay".
      const std::string entry = name.substr(0, name.find('.')) + ".replay";
      const bool refused = std::find(names.begin(), names.end(), name) != names.end();
      const bool stays = std::find(waiting.begin(), waiting.end(), entry) != waiting.end();
      if (!refused && !stays) return "lost " + name;
    }
    return join(names);
  }

 private:
  fs::path data_;
  ro::bridge::RunOutbox outbox_;
  std::string suffix_;
  std::vector<std::string> added_;
};

// --- the lock ---------------------------------------------------------------------------------

std::string lockReads(const fs::path& data) {
  std::error_code ec;
  // symlink_status judges the link itself and not its target, so a link in the lock's place is
  // turned down. An absent file is let through to the attempt below.
  const fs::file_type type = fs::symlink_status(data / ro::kDataLockFile.name, ec).type();
  if (type != fs::file_type::regular && type != fs::file_type::not_found) return "";
  // Reading here means taking the lock for a moment with a temporary that is gone when the
  // statement ends. A session on the same folder must have let go first, or this would find the
  // folder in use.
  return ro::DataFolderLock(data).held() ? "lockable" : "";
}

class LockSession final : public Session {
 public:
  // The data folder is made before it is locked, as the game's start makes it.
  LockSession(const fs::path& data, const MessageSink& sink)
      : lock_((fs::create_directories(data), data)) {
    // Both kinds of message go to the sink, and checkAfterKill fails on any line told, so even a
    // mere note at the next start counts as a failure.
    if (!lock_.note().empty()) sink(lock_.note());
    if (!lock_.problem().empty()) sink(lock_.problem());
  }
  void change(int) override {}
  void end() override {
    // The state is noted before the lock is replaced by one on an empty path, since afterwards
    // lock_ no longer speaks for the data folder. Until end() has run, keeps() says "not held".
    held_ = lock_.held();
    lock_ = ro::DataFolderLock(fs::path());
  }
  // Held for the whole game, and free for the next once it ends.
  std::string keeps() const override { return held_ ? "lockable" : "not held"; }

 private:
  ro::DataFolderLock lock_;
  bool held_ = false;
};

// --- the table --------------------------------------------------------------------------------

template <typename S>
auto starting() {
  // Fits the sessions built from exactly data, ops and sink. Those that need one thing more, or do
  // without ops, have their own lambda in the table.
  return
      [](const fs::path& data, FileOps& ops, const MessageSink& sink) -> std::unique_ptr<Session> {
        return std::make_unique<S>(data, ops, sink);
      };
}

std::string entryWord(int n) {
  const std::string run = runText(n);
  return ro::bridge::RunOutbox::entryName(run) + ":" + replayWords(run);
}

std::string refusedWord(int n, std::string_view suffix) {
  const std::string entry = ro::bridge::RunOutbox::entryName(runText(n));
  return entry.substr(0, entry.find('.')) + std::string(suffix);
}

const std::vector<Drill>& table() {
  // Built once, at the first call, and never changed afterwards, so the pointers drillFor returns
  // and the span of allDrills stay good until the program ends.
  static const std::vector<Drill> drills = [] {
    std::vector<Drill> d;
    // The named fields must follow the order in which Drill declares them; those left out keep
    // their defaults.
    d.push_back({.file = &ro::kProgressFile,
                 .sample = "LV1CLEAR=1\nTRY=3\n",
                 .start = starting<ProgressSession>(),
                 .reads = progressReads,
                 .shows = [](int n) { return "TRY=" + std::to_string(n); }});
    d.push_back({.file = &ro::kLeaderboardFile,
                 .sample = "orchard\t20\t2024-01-01 10:00\norchard\t10\t2024-01-01 09:00\n",
                 .start = starting<LeaderboardSession>(),
                 .reads = leaderboardReads,
                 .shows = [](int n) { return "orchard:" + std::to_string(100 + n); }});
    // There is no shows here because the id does not depend on n; checkAfterKill compares the id
    // from one start to the next instead.
    d.push_back({.file = &ro::kPlayerFile,
                 .sample = "id=" + std::string(32, 'a') + "\nsecret=" + std::string(64, 'b') + "\n",
                 .start = starting<PlayerSession>(),
                 .reads = playerReads});
    d.push_back({.file = &ro::kWindowFile,
                 .sample = "fullscreen=0\nheight=400\nwidth=640\nx=30\ny=40\n",
                 .start = starting<WindowSession>(),
                 .reads = windowReads,
                 .shows = [](int n) { return "x=" + std::to_string(n); }});
    for (const ro::KeptFile* file : {&ro::kLastRunFiles, &ro::kBestRunFiles}) {
      const bool best = file == &ro::kBestRunFiles;
      // The lambdas capture by value, as they are called long after the loop's variables are gone.
      // For the best run the expected word stops moving at the level's most: if that were 10,
      // change 12 would still expect run 10, since an equal score does not replace it.
      d.push_back(
          {.file = file,
           .sample = replayText(0, 0),
           .start = [best](const fs::path& data, FileOps& ops,
                           const MessageSink& sink) -> std::unique_ptr<Session> {
             return std::make_unique<RunsSession>(data, ops, sink, best);
           },
           .reads = [file](const fs::path& data) { return runReads(data, *file); },
           .replacedBySaves = !best,
           .shows = [best](int n) { return replayWords(runText(best ? bestAfter(n) : n)); }});
    }
    d.push_back({.file = &ro::kOutboxEntries,
                 .sample = replayText(0, 0),
                 .start = starting<OutboxSession>(),
                 .reads = outboxReads,
                 .shows = entryWord});
    for (const auto& [file, suffix] :
         {std::pair{&ro::kRefusedRuns, ".replay"}, std::pair{&ro::kRefusalReasons, ".reason"}}) {
      const std::string sample = file == &ro::kRefusedRuns
                                     ? replayText(0, 0)
                                     : ro::bridge::refusalText({422, "does not play as it says"});
      d.push_back({.file = file,
                   .sample = sample,
                   .start = [suffix](const fs::path& data, FileOps& ops,
                                     const MessageSink& sink) -> std::unique_ptr<Session> {
                     return std::make_unique<RefusedSession>(data, ops, sink, suffix);
                   },
                   .reads = [suffix](const fs::path& data) { return refusedReads(data, suffix); },
                   .contentUnread = true,
                   .linesPerChange = 1,
                   .shows = [suffix](int n) { return refusedWord(n, suffix); }});
    }
    d.push_back({.file = &ro::kDataLockFile,
                 .sample = "12345\n",
                 .start = [](const fs::path& data, FileOps&,
                             const MessageSink& sink) -> std::unique_ptr<Session> {
                   return std::make_unique<LockSession>(data, sink);
                 },
                 .reads = lockReads,
                 .contentUnread = true,
                 .replacedBySaves = true});
    return d;
  }();
  return drills;
}

// Finds only whole words: "TRY=1" is not in "TRY=12", because a 2 and not a space follows the
// match. The word must not be empty, or the search would not move on.
bool hasWord(const std::string& words, const std::string& word) {
  std::size_t at = 0;
  while ((at = words.find(word, at)) != std::string::npos) {
    const bool starts = at == 0 || words[at - 1] == ' ';
    const bool ends = at + word.size() == words.size() || words[at + word.size()] == ' ';
    if (starts && ends) return true;
    // The whole match can be skipped: a word holds no space, so no proper start of another can lie
    // inside it.
    at += word.size();
  }
  return false;
}

// A game after a game: these are saved as the game ends, or made as it starts.
bool savedPerGame(const Drill& drill) {
  // These must not be acknowledged on the return of change() alone. A moved window, for one, is
  // only in memory until end(), and a kill before that would look like a lost change. The test is
  // by address, which holds for drills of the table.
  return drill.file == &ro::kWindowFile || drill.file == &ro::kPlayerFile ||
         drill.file == &ro::kDataLockFile;
}

}  // namespace

std::string replayText(int score, int n) {
  const game::LevelRecord& level = *game::levelRecord(1);
  game::Replay run;
  run.level = 1;
  run.course = game::courseId(level);
  // Nothing here comes from the clock or from chance, so equal arguments give equal text, on which
  // the entry names and expected words rest. The seed varies with n to keep runs of equal score
  // distinct.
  run.seed = 1700000000 + n;
  run.ticks = 600;
  run.cleared = score > 0;
  run.score = score;
  return game::formatReplay(run);
}

std::span<const Drill> allDrills() { return table(); }

const Drill* drillFor(const ro::KeptFile& file) {
  for (const Drill& d : table()) {
    if (d.file->name == file.name) return &d;
  }
  return nullptr;
}

void changeForever(const Drill& drill, const fs::path& data, int first, int ackFd) {
  const MessageSink quiet = [](std::string_view) {};
  auto acknowledge = [ackFd](int n) {
    // A number this small goes into a pipe whole or not at all. If the pipe is full the child
    // waits here until it is killed, with at most this one change unacknowledged. _exit skips the
    // exit handlers and buffers copied from the parent.
    if (::write(ackFd, &n, sizeof n) != sizeof n) ::_exit(1);
  };
  if (savedPerGame(drill)) {
    for (int n = first;; ++n) {
      const auto session = drill.start(data, ro::posixFileOps(), quiet);
      session->change(n);
      session->end();
      acknowledge(n);
    }
  }
  // One session serves all the changes and its end() is never reached, so each change must be on
  // the disk through its own call.
  const auto session = drill.start(data, ro::posixFileOps(), quiet);
  for (int n = first;; ++n) {
    session->change(n);
    acknowledge(n);
  }
}

namespace {

// The last whole value that came through the pipe; 0 when none did.
int lastAcknowledged(int fd) {
  std::string bytes;
  char buffer[4096];
  // Reads until the end of the pipe, which comes only when every write end is closed: the caller
  // must have closed its own and the child must be dead.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // With four-byte ints, 10 bytes hold two whole numbers, and the one at offset 4 is taken; the
  // two odd bytes are dropped. memcpy is used because the bytes need not be aligned for an int.
  const std::size_t whole = bytes.size() / sizeof(int);
  if (whole == 0) return 0;
  int value = 0;
  std::memcpy(&value, bytes.data() + (whole - 1) * sizeof(int), sizeof value);
  return value;
}

// A scratch folder of its own, removed with what is in it.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "ro-kill-soak-XXXXXX").string();
    // mkdtemp puts the folder's real name into pattern. When it fails path_ stays empty, which
    // killAtRandom tests for and the destructor skips.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

KillReport killAtRandom(const Drill& drill, const KillSoak& soak) {
  KillReport report;
  std::mt19937_64 random(soak.seed);
  std::uniform_int_distribution<long> pause(0, soak.longestPause.count());
  std::unique_ptr<Scratch> scratch;
  int acked = 0;
  std::string firstId;
  for (int round = 0; round < soak.kills; ++round) {
    if (round % soak.roundsPerFolder == 0) {
      // Numbers start at 1 in each folder and run on across its kills, so the last one is also the
      // folder's count: folders that reach 40 and 25 add up to 65. At round 0 this adds nothing.
      report.acknowledged += acked;
      scratch = std::make_unique<Scratch>();
      acked = 0;
      firstId.clear();
    }
    // The data folder itself is not made here, so the first kills in a scratch folder can also
    // fall while the game's start is making it.
    const fs::path data = scratch->path() / "data";
    int ends[2];
    if (scratch->path().empty() || ::pipe(ends) != 0) {
      report.failure = "no scratch folder or pipe";
      return report;
    }
    // Nothing else runs in this process here, so the child may allocate and do I/O freely.
    const pid_t child = ::fork();
    if (child < 0) {
      report.failure = "fork failed";
      return report;
    }
    if (child == 0) {
      ::close(ends[0]);
      // Goes on after the last acknowledged change. If the next one had reached the disk before
      // the kill, it is simply made again with the same n. The call never returns, so the child
      // cannot run on into the parent's code.
      changeForever(drill, data, acked + 1, ends[1]);
    }
    ::close(ends[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed before its first acknowledgement gives 0; the maximum then keeps the number
    // from earlier rounds, whose changes must still be there.
    acked = std::max(acked, lastAcknowledged(ends[0]));
    ::close(ends[0]);
    ++report.kills;
    // A child that exits, as it does when its write to the pipe fails, was not stopped by a
    // signal, so the round proves nothing about kills and is reported.
    if (!WIFSIGNALED(status)) {
      report.failure = "round " + std::to_string(round) + ": the child stopped by itself";
      return report;
    }
    if (auto wrong = checkAfterKill(drill, data, acked, firstId)) {
      report.failure = "round " + std::to_string(round) + ": " + *wrong;
      return report;
    }
  }
  report.acknowledged += acked;
  return report;
}

std::optional<std::string> checkAfterKill(const Drill& drill, const fs::path& data, int acked,
                                          std::string& firstId) {
  // The next start finds every file whole: it has nothing to say.
  std::vector<std::string> told;
  {
    // A whole game without a change. The block ends the session before the folder is read, so that
    // the lock is free again and no late line can reach told.
    const auto session = drill.start(data, ro::posixFileOps(),
                                     [&](std::string_view line) { told.emplace_back(line); });
    session->end();
  }
  if (!told.empty()) return "the next start said: " + told.front();
  const std::string reads = drill.reads(data);
  if (drill.file == &ro::kPlayerFile) {
    if (reads.empty()) return "no player's id after the start";
    // The first id seen in a folder becomes the reference for its later rounds; killAtRandom
    // clears it with each fresh folder.
    if (firstId.empty()) firstId = reads;
    if (reads != firstId) return "the player's id changed from " + firstId + " to " + reads;
    return std::nullopt;
  }
  if (drill.file == &ro::kDataLockFile) {
    if (reads.empty()) return "the folder can no longer be locked";
    return std::nullopt;
  }
  if (acked == 0 || !drill.shows) return std::nullopt;
  // The kill may fall after a change is saved and before its number is sent, so the one after
  // acked is accepted too. With acked at 7, "TRY=7" and "TRY=8" pass, while "TRY=6" means a lost
  // change.
  if (hasWord(reads, drill.shows(acked)) || hasWord(reads, drill.shows(acked + 1))) {
    return std::nullopt;
  }
  return "change " + std::to_string(acked) + " was acknowledged, and the file shows: " +
         (reads.empty() ? "nothing" : reads.substr(0, 200));
}

}  // namespace drills
