#include "ro/file_store.h"

#include "durable_save.h"
#include "path_text.h"
#include "progress_loader.h"
#include "ro/stderr_line.h"
#include "save_worker.h"

namespace ro {

FileStore::FileStore(std::filesystem::path dataDir, FileStoreOptions options)
    : dir_(dataDir.string()),
      filePath_(dataDir / kProgressFileName),
      ops_(options.ops != nullptr ? *options.ops : posixFileOps()),
      sink_(options.sink ? std::move(options.sink) : MessageSink(writeStderrLine)) {
  LoadResult loaded = loadProgress(ops_, dir_, std::string(kProgressFileName));
  values_ = std::move(loaded.values);
  if (!loaded.message.empty()) sink_(loaded.message);
  if (!options.synchronous) {
    worker_ = std::make_unique<SaveWorker>([this](const std::string& text) { save(text); });
  }
  // The damaged file has just been moved aside; write the good part back now, or a session
  // that changes nothing would leave no file at all.
  lastHandedOver_ = formatProgress(values_);
  if (loaded.keptAside) handOver(lastHandedOver_);
}

FileStore::~FileStore() {
  // The writer uses the members below, so it must finish first.
  worker_.reset();
}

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
  if (!dirty_) return;
  dirty_ = false;
  // Values changed and changed back since the last hand-over are no change either.
  std::string text = formatProgress(values_);
  if (text != lastHandedOver_) handOver(std::move(text));
}

void FileStore::handOver(std::string text) {
  lastHandedOver_ = text;
  if (worker_) {
    worker_->submit(std::move(text));
  } else {
    save(text);
  }
}

void FileStore::waitIdle() {
  if (worker_) worker_->waitIdle();
}

void FileStore::save(std::string_view text) {
  const SaveResult result = saveDurably(ops_, dir_, std::string(kProgressFileName), text);
  if (result.ok()) {
    failing_ = false;
    return;
  }
  if (failing_) return;  // already told during this streak of failures
  failing_ = true;
  if (result.replaced()) {
    sink_("progress was saved in " + dir_ + ", but the folder could not be synced (" +
          errorText(result.error) + "); a power loss now could undo the latest change");
  } else {
    sink_("progress could not be saved in " + dir_ + ": " + errorText(result.error) + " (while " +
          std::string(describe(result.failedAt)) + "); play goes on, progress is kept in memory");
  }
}

}  // namespace ro
