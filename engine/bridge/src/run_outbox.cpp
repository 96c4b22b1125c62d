/*
 * Keeps finished runs as files in an outbox folder until the leaderboard server has answered for
 * them. add() names a run by a hash of its text and hands it to a FileSaver; pending() lists what
 * is on the disk, read() fetches one entry, and the caller then reports the server's answer
 * through sent() or refused(). Entries whose file cannot be deleted or moved away go into
 * skipped_, which pending() leaves out until the next start. mutex_ guards savers_, skipped_ and
 * finished_, while unsaved_ is a counter read without it.
 */
#include "ro/bridge/run_outbox.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "ro/durable_file.h"
#include "ro/kept_folder.h"
#include "ro/stderr_line.h"
#include "ro/text_lines.h"

namespace ro::bridge {

namespace {
constexpr std::string_view kSuffix = ".replay";

std::string errorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Accepts sixteen lowercase hex digits and the suffix, 23 characters in all, which is the form
// entryName() makes. Other names in the folder, such as the one for refused runs, are not taken
// for entries.
bool isEntryName(std::string_view name) {
  return name.size() == 16 + kSuffix.size() && name.ends_with(kSuffix) &&
         std::all_of(name.begin(), name.begin() + 16,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
}  // namespace

RunOutbox::RunOutbox(FileOps& ops, std::filesystem::path dataDir, RunOutboxOptions options)
    : ops_(ops),
      dataDir_(std::move(dataDir)),
      folder_(dataDir_ / kOutboxFolderName),
      options_(std::move(options)) {
  if (!options_.sink) options_.sink = [](std::string_view line) { writeStderrLine(line); };
  // The outbox comes first because the folder for refused runs lies inside it. When it cannot be
  // prepared the second is not tried, and refused() will leave runs where they are.
  if (!prepareKeptFolder(ops_, dataDir_, kOutboxEntries.folder, options_.sink)) {
    refusedUsable_ = false;
    return;
  }
  refusedUsable_ = prepareKeptFolder(ops_, dataDir_, kRefusedRuns.folder, options_.sink);
}

// The kept callbacks given to the savers use this object, so the savers are finished before its
// members go.
RunOutbox::~RunOutbox() { finishSaving(); }

std::string RunOutbox::entryName(std::string_view replay) {
  // FNV-1a: only to give one replay one stable name; the server identifies plays its own way.
  std::uint64_t hash = 1469598103934665603ull;
  for (const unsigned char c : replay) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char name[17];
  // Padding with zeros keeps the name at sixteen digits even for a small hash, as isEntryName()
  // demands; the 17th char is the terminator.
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return std::string(name) + std::string(kSuffix);
}

void RunOutbox::add(std::string_view replay) {
  std::lock_guard lock(mutex_);
  // finishSaving() has already taken the savers, so nothing would finish one added now.
  if (finished_) return;
  // Those already on the disk have nothing left to do.
  std::erase_if(savers_, [](const std::unique_ptr<FileSaver>& s) { return s->saved(); });
  const std::string name = entryName(replay);
  auto report = [sink = options_.sink, dir = folder_.string()](const DurableWriteResult& result) {
    if (!result.replaced) {
      sink("the outbox in " + dir + " could not keep a run: " + result.problem +
           "; it is kept in memory and the save is tried again");
    }
  };
  // Counted as kept only once the owner has heard of it, so that nobody finds the outbox with
  // nothing unsaved and the owner not yet told.
  ++unsaved_;
  // Should the callback run more than once, the flag lets the count fall only the first time. It
  // is held by shared pointer because an atomic cannot be copied along with the lambda.
  auto kept = [this, counted = std::make_shared<std::atomic<bool>>(false)] {
    if (options_.kept) options_.kept();
    if (!counted->exchange(true)) --unsaved_;
  };
  savers_.push_back(
      std::make_unique<FileSaver>(folder_ / name, std::string(replay), false, std::move(report),
                                  FileSaverOptions{.synchronous = options_.synchronous,
                                                   .ops = &ops_,
                                                   .retry = options_.retry,
                                                   .finishWait = options_.finishWait,
                                                   .saved = std::move(kept)}));
}

std::size_t RunOutbox::unsaved() const { return unsaved_.load(); }

std::vector<std::string> RunOutbox::pending() const {
  std::vector<std::string> names;
  if (ops_.listDir(folder_.string(), names) < 0) return {};
  std::lock_guard lock(mutex_);
  std::erase_if(names, [&](const std::string& name) {
    return !isEntryName(name) || skipped_.contains(name);
  });
  // The names are hashes, so the order is steady from call to call but says nothing of which run
  // came first.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> RunOutbox::read(const std::string& entry) {
  const std::filesystem::path file = folder_ / entry;
  FileReadResult read = readWholeFile(ops_, file, kOutboxEntries.maxBytes, Links::kRefuse);
  std::string problem;
  switch (read.outcome) {
    case ReadOutcome::kAbsent:
      return std::nullopt;
    case ReadOutcome::kRead:
      // The check is made on the bytes as stored; the break leaves the switch, so the file is set
      // aside below with this problem.
      if (const auto unsendable = unsendableRun(read.bytes)) {
        problem = *unsendable;
        break;
      }
      // As an editor may have saved it again (CRLF, a byte-order mark), it is the same run.
      return withGameLineEnds(read.bytes);
    case ReadOutcome::kUnreadable:
      problem = "could not be read (" + read.problem + ")";
      break;
    case ReadOutcome::kNotAFile:
    case ReadOutcome::kTooLarge:
      problem = read.problem;
      break;
  }
  const KeptAside kept = keepFileAside(ops_, file);
  if (kept.ok()) {
    options_.sink("outbox entry " + file.string() + " " + problem +
                  "; it is not sent, and is kept as " + kept.path);
  } else {
    options_.sink("outbox entry " + file.string() + " " + problem +
                  "; it is not sent, and could not be "
                  "kept aside (" +
                  kept.problem + ")");
    // Still under its own name in the outbox, it would be listed by the next pending() and fail
    // again.
    skipThisSession(entry);
  }
  return std::nullopt;
}

void RunOutbox::skipThisSession(const std::string& entry) {
  std::lock_guard lock(mutex_);
  skipped_.insert(entry);
}

void RunOutbox::sent(const std::string& entry) {
  // A file that is already gone is as good as deleted, so ENOENT is no failure.
  if (ops_.unlink((folder_ / entry).string()) < 0 && errno != ENOENT) {
    skipThisSession(entry);  // sent again at the next start: the server counts it once
    return;
  }
  ops_.fsyncDir(folder_.string());
}

void RunOutbox::refused(const std::string& entry, const RunRefusal& refusal) {
  const std::filesystem::path refusedDir = dataDir_ / kRefusedFolder;
  // refusalReason() falls back to "status N", so without this test a bare 422 would read "status
  // 422: status 422".
  const std::string said =
      "the leaderboard refused a run (" +
      (refusal.reason == "status " + std::to_string(refusal.status)
           ? refusal.reason
           : "status " + std::to_string(refusal.status) + ": " + refusal.reason) +
      ")";
  // The reason first: a crash between the two leaves the run in the outbox, to be refused again.
  std::string problem;
  if (refusedUsable_) {
    const DurableWriteResult reason =
        writeFileDurably(ops_, dataDir_ / refusalFileName(entry), refusalText(refusal));
    if (!reason.replaced) {
      problem = reason.problem;
    } else if (ops_.rename((folder_ / entry).string(), (refusedDir / entry).string()) < 0) {
      problem = errorText(errno) + " (while moving it)";
    } else {
      // The folder that gained the file is synced before the one that lost it, so the run's new
      // name is on the disk before its old one is given up.
      ops_.fsyncDir(refusedDir.string());
      ops_.fsyncDir(folder_.string());
    }
  } else {
    problem = "the folder " + refusedDir.string() + " cannot be used";
  }
  if (problem.empty()) {
    options_.sink(said + "; it is kept as " + (refusedDir / entry).string() +
                  ", from where it can be sent again");
    return;
  }
  skipThisSession(entry);
  options_.sink(said + "; it stays in " + (folder_ / entry).string() +
                " (it could not be set aside: " + problem +
                ") and is sent again at the next start");
}

void RunOutbox::saveAgain() {
  std::lock_guard lock(mutex_);
  for (const auto& saver : savers_) saver->saveAgain();
}

void RunOutbox::finishSaving() {
  std::vector<std::unique_ptr<FileSaver>> savers;
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    // Swapped out under the lock and finished after its release, since finish() may wait and would
    // hold up calls that need mutex_. A second call, as from the destructor, has returned above.
    savers.swap(savers_);
  }
  for (const auto& saver : savers) {
    if (const std::optional<UnsavedContent> unsaved = saver->finish()) {
      options_.sink("a run could not be kept in the outbox in " + folder_.string() +
                    " before the end (" + unsaved->problem +
                    "); it is not sent (a best run is still in replays/, which can be copied into "
                    "the outbox)");
    }
  }
}

}  // namespace ro::bridge
