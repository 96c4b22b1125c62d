/*
 * Keeps small named files in one data folder, with the newest content of each written name also
 * held in memory. A write goes into written_ first and then to that name's own FileSaver, made on
 * its first write; a read answers from written_ before it looks at the disk. Files on disk that
 * cannot be used are moved aside and reported through the sink. finishSaving() ends the saving,
 * and writes after it stay in memory only.
 */
#include "ro/data_folder_shelf.h"

#include "ro/durable_file.h"
#include "ro/kept_folder.h"
#include "ro/progress_format.h"
#include "ro/stderr_line.h"

namespace ro {

DataFolderShelf::DataFolderShelf(std::filesystem::path dataDir, DataFolderShelfOptions options)
    : dir_(std::move(dataDir)),
      ops_(options.ops != nullptr ? *options.ops : posixFileOps()),
      sink_(options.sink ? std::move(options.sink) : MessageSink(writeStderrLine)),
      saverOptions_{.synchronous = options.synchronous,
                    .ops = &ops_,
                    .retry = options.retry,
                    .finishWait = options.finishWait} {
  // A folder that cannot be prepared is only noted: its files still work from memory for the
  // session, but get no saver.
  for (const std::string_view folder : options.folders) {
    if (!prepareKeptFolder(ops_, dir_, folder, sink_)) unusableFolders_.emplace(folder);
  }
}

// Finishing here, in the destructor's body, lets the last failures be told while sink_, dir_ and
// written_ still exist.
DataFolderShelf::~DataFolderShelf() { finishSaving(); }

bool DataFolderShelf::inUnusableFolder(std::string_view name) const {
  for (const std::string& folder : unusableFolders_) {
    // The slash keeps a folder "a" from matching "ab/x"; only names such as "a/x" are inside it.
    if (name.starts_with(folder + "/")) return true;
  }
  return false;
}

std::optional<std::string> DataFolderShelf::read(std::string_view name, std::size_t maxBytes) {
  // Memory comes first because a background save may not have reached the disk yet, or may have
  // failed.
  if (const auto it = written_.find(name); it != written_.end()) {
    if (it->second.size() > maxBytes) return std::nullopt;
    return it->second;
  }
  if (!isShelfName(name)) return std::nullopt;
  // Without blocking or following a link, and refused unread when it is not a file or too long
  // to be ours.
  FileReadResult file = readWholeFile(ops_, dir_ / name, maxBytes, Links::kRefuse);
  switch (file.outcome) {
    case ReadOutcome::kRead:
      return std::move(file.bytes);
    case ReadOutcome::kAbsent:
      return std::nullopt;
    case ReadOutcome::kUnreadable:
      keepAside(std::string(name), "could not be read (" + file.problem + ")");
      return std::nullopt;
    case ReadOutcome::kNotAFile:
    case ReadOutcome::kTooLarge:
      keepAside(std::string(name), file.problem);
      return std::nullopt;
  }
  return std::nullopt;
}

void DataFolderShelf::setAside(std::string_view name, std::string_view problem) {
  // Once a name has been written, its file may already hold the newer content, which must not be
  // moved away.
  if (!isShelfName(name) || written_.contains(name)) return;
  keepAside(std::string(name), problem);
}

// The problem must read on from the path: "is a folder, not a file" gives "DIR/x is a folder, not
// a file; it is kept as DIR/x.bad-1" when no such copy exists yet.
void DataFolderShelf::keepAside(const std::string& name, std::string_view problem) {
  const KeptAside kept = keepFileAside(ops_, dir_ / name);
  sink_((dir_ / name).string() + " " + std::string(problem) + "; " +
        (kept.ok() ? "it is kept as " + kept.path
                   : "it could not be kept aside (" + kept.problem + ") and will be replaced"));
}

void DataFolderShelf::write(std::string_view name, std::string_view bytes) {
  if (!isShelfName(name)) {
    sink_("a file may not be named \"" + printableLine(name) + "\" in " + dir_.string() +
          "; it is not kept");
    return;
  }
  std::string& kept = written_[std::string(name)];
  kept.assign(bytes);
  if (finished_ || inUnusableFolder(name)) return;
  // Synchronous savers have no thread to wake them after a pause, so each write also drives the
  // due retries of the other files.
  if (saverOptions_.synchronous) {
    for (auto& [other, saver] : savers_) saver->retryIfDue();
  }
  if (const auto it = savers_.find(name); it != savers_.end()) {
    it->second->save(kept);
    return;
  }
  // Told from a background writer: it copies what it needs. A failing disk fails every file:
  // one line for the streak, until some save goes through again.
  auto report = [sink = sink_, dir = dir_.string(), failing = failing_,
                 file = std::string(name)](const DurableWriteResult& result) {
    // exchange() returns the old value, so only the failure that turns the flag on is told. If two
    // files fail in a row, the second stays silent; a successful save of either clears the flag.
    if (failing->exchange(true)) return;
    // Replaced but still a failure means that the rename went through and only the sync of the
    // folder failed.
    if (result.replaced) {
      sink(file + " was saved in " + dir +
           ", but a power loss now could undo it: " + result.problem);
    } else {
      sink(file + " could not be saved in " + dir + ": " + result.problem +
           "; play goes on, and the save is tried again");
    }
  };
  FileSaverOptions options = saverOptions_;
  options.saved = [failing = failing_] { failing->store(false); };
  // The false says that the disk is not known to hold this content, so the new saver writes it at
  // once, in its constructor when synchronous.
  savers_.emplace(std::string(name), std::make_unique<FileSaver>(dir_ / name, kept, false,
                                                                 std::move(report), options));
}

// Returns when no attempt is running or about to start; a failed save waiting out its pause counts
// as idle.
void DataFolderShelf::waitIdle() {
  for (auto& [name, saver] : savers_) saver->waitIdle();
}

// Makes the savers forget what the disk holds, so that unchanged content is written too.
// Synchronous savers are only marked, and save on the next write() or at the end.
void DataFolderShelf::saveAgain() {
  for (auto& [name, saver] : savers_) saver->saveAgain();
}

void DataFolderShelf::finishSaving() {
  if (finished_) return;
  finished_ = true;
  for (auto& [name, saver] : savers_) {
    // finish() tries a failed save once more and waits at most finishWait in the background case;
    // what it returns never reached the disk for certain.
    if (const std::optional<UnsavedContent> unsaved = saver->finish()) {
      sink_(name + " could not be saved in " + dir_.string() + " before the end (" +
            unsaved->problem + "); what it was to hold is lost");
    }
  }
  // These names have no saver to report them, so their loss is told here.
  for (const auto& [name, bytes] : written_) {
    if (inUnusableFolder(name)) {
      sink_(name + " could not be saved in " + dir_.string() +
            " (its folder cannot be used); what it was to hold is lost");
    }
  }
}

}  // namespace ro
