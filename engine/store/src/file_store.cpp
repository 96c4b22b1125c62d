#include "ro/file_store.h"

#include "progress_loader.h"
#include "ro/stderr_line.h"

namespace ro {
namespace {

constexpr std::size_t kMaxNamedChanges = 12;

// The values the player would lose, as KEY=VALUE, so that they could be put back by hand.
std::string lostChanges(const UnsavedContent& unsaved) {
  const ProgressValues wanted = parseProgress(unsaved.wanted).values;
  const ProgressValues onDisk = parseProgress(unsaved.onDisk.value_or("")).values;
  std::string out;
  std::size_t named = 0;
  for (const auto& [key, value] : wanted) {
    const auto it = onDisk.find(key);
    if (it != onDisk.end() && it->second == value) continue;
    if (named++ == kMaxNamedChanges) {
      out += ", ...";
      break;
    }
    if (!out.empty()) out += ", ";
    out += key + "=" + std::to_string(value);
  }
  return out;
}

}  // namespace

FileStore::FileStore(std::filesystem::path dataDir, FileStoreOptions options)
    : dir_(dataDir.string()),
      filePath_(dataDir / kProgressFileName),
      ops_(options.ops != nullptr ? *options.ops : posixFileOps()),
      sink_(options.sink ? std::move(options.sink) : MessageSink(writeStderrLine)) {
  LoadResult loaded = loadProgress(ops_, filePath_, kProgressFileMaxBytes);
  values_ = std::move(loaded.values);
  if (!loaded.message.empty()) sink_(loaded.message);

  // Told from the writer thread in the background mode: it copies what it needs.
  auto report = [sink = sink_, dir = dir_](const DurableWriteResult& result) {
    if (result.replaced) {
      sink("progress was saved in " + dir + ", but not made durable: " + result.problem +
           "; a power loss now could undo the latest change");
    } else {
      sink("progress could not be saved in " + dir + ": " + result.problem +
           "; play goes on, progress is kept in memory and the save is tried again");
    }
  };
  // A damaged file has just been moved aside; its good part is written back at once, or a
  // session that changes nothing would leave no file at all.
  saver_ = std::make_unique<FileSaver>(filePath_, formatProgress(values_), !loaded.keptAside,
                                       std::move(report),
                                       FileSaverOptions{.synchronous = options.synchronous,
                                                        .ops = &ops_,
                                                        .retry = options.retry,
                                                        .finishWait = options.finishWait});
  if (loaded.leaveAlone) saver_->leaveFileAlone(*loaded.leaveAlone);
}

FileStore::~FileStore() { finishSaving(); }

int FileStore::getInt(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void FileStore::setInt(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) return;
    it->second = value;
    dirty_ = true;
    return;
  }
  if (!isValidKey(key)) {
    sink_("progress key \"" + printableLine(key) +
          "\" is not an identifier; its value is not kept");
    return;
  }
  values_.emplace(key, value);
  dirty_ = true;
}

void FileStore::flush() {
  if (!dirty_) {
    saver_->retryIfDue();
    return;
  }
  dirty_ = false;
  // Values changed and changed back since the last save are no change: the saver compares.
  saver_->save(formatProgress(values_));
}

void FileStore::waitIdle() { saver_->waitIdle(); }

void FileStore::finishSaving() {
  if (dirty_) flush();
  const std::optional<UnsavedContent> unsaved = saver_->finish();
  if (!unsaved) return;
  const std::string lost = lostChanges(*unsaved);
  sink_("progress could not be saved in " + dir_ + " before the end (" + unsaved->problem + ")" +
        (lost.empty() ? std::string() : "; these changes are lost: " + lost));
}

}  // namespace ro
