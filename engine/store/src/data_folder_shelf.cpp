#include "ro/data_folder_shelf.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ro/durable_file.h"
#include "ro/progress_format.h"
#include "ro/stderr_line.h"

namespace ro {

// Saves the newest bytes handed over for each name, one name at a time; bytes not yet started
// when newer ones arrive for the same name are dropped.
class DataFolderShelf::Writer {
 public:
  explicit Writer(DataFolderShelf& shelf) : shelf_(shelf), thread_([this] { run(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void submit(std::string name, std::string bytes) {
    {
      std::lock_guard lock(mutex_);
      pending_[std::move(name)] = std::move(bytes);
    }
    wake_.notify_one();
  }

  void waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !pending_.empty() || stopping_; });
      if (pending_.empty()) return;  // stopping, and everything is saved
      auto node = pending_.extract(pending_.begin());
      busy_ = true;
      lock.unlock();
      shelf_.save(node.key(), node.mapped());
      lock.lock();
      busy_ = false;
      if (pending_.empty()) idle_.notify_all();
    }
  }

  DataFolderShelf& shelf_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::map<std::string, std::string> pending_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last, so it starts once everything above exists
};

DataFolderShelf::DataFolderShelf(std::filesystem::path dataDir, DataFolderShelfOptions options)
    : dir_(std::move(dataDir)),
      ops_(options.ops != nullptr ? *options.ops : posixFileOps()),
      sink_(options.sink ? std::move(options.sink) : MessageSink(writeStderrLine)) {
  if (!options.synchronous) writer_ = std::make_unique<Writer>(*this);
}

DataFolderShelf::~DataFolderShelf() { writer_.reset(); }

std::optional<std::string> DataFolderShelf::read(std::string_view name, std::size_t maxBytes) {
  if (const auto it = written_.find(name); it != written_.end()) {
    if (it->second.size() > maxBytes) return std::nullopt;
    return it->second;
  }
  if (!isShelfName(name)) return std::nullopt;
  // Without blocking, and refused unread when it is not a file or too long to be ours.
  FileReadResult file = readWholeFile(ops_, dir_ / name, maxBytes);
  if (file.outcome != ReadOutcome::kRead) return std::nullopt;
  return std::move(file.bytes);
}

void DataFolderShelf::write(std::string_view name, std::string_view bytes) {
  if (!isShelfName(name)) {
    sink_("a file may not be named \"" + printableLine(name) + "\" in " + dir_.string() +
          "; it is not kept");
    return;
  }
  std::string& kept = written_[std::string(name)];
  kept.assign(bytes);
  if (writer_) {
    writer_->submit(std::string(name), kept);
  } else {
    save(std::string(name), kept);
  }
}

void DataFolderShelf::waitIdle() {
  if (writer_) writer_->waitIdle();
}

void DataFolderShelf::save(const std::string& name, const std::string& bytes) {
  const std::filesystem::path file = dir_ / name;
  // A save killed half-way leaves its temporary file; the first save of a name sweeps them.
  if (cleaned_.insert(name).second) removeStaleTempFiles(ops_, file);
  const DurableWriteResult result = writeFileDurably(ops_, file, bytes);
  if (result.ok()) {
    failing_.erase(name);
    return;
  }
  if (!failing_.insert(name).second) return;  // already told during this streak of failures
  if (result.replaced) {
    sink_(name + " was saved in " + dir_.string() +
          ", but a power loss now could undo it: " + result.problem);
  } else {
    sink_(name + " could not be saved in " + dir_.string() + ": " + result.problem +
          "; play goes on");
  }
}

}  // namespace ro
