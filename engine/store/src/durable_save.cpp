#include "durable_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "path_text.h"

namespace ro {
namespace {

// Every prefix of the path is tried, so "a/b/c" works when only "a" exists. A component that
// exists but cannot be created again reports EEXIST (or, on some systems, EACCES/EROFS), so only
// the last one's result decides; the first real error is the more telling reason to report.
int makeFolders(FileOps& ops, const std::string& dir) {
  int firstError = 0;
  for (size_t pos = dir.find('/', 1);; pos = dir.find('/', pos + 1)) {
    const std::string prefix = dir.substr(0, pos);
    const bool last = pos == std::string::npos;
    if (!prefix.empty() && ops.mkdir(prefix, 0755) < 0 && errno != EEXIST) {
      if (firstError == 0) firstError = errno;
      if (last) {
        errno = firstError;
        return -1;
      }
    }
    if (last) return 0;
  }
}

struct TempFile {
  int fd = -1;
  std::string path;
};

// Numbers of this process's temporary files, counting up from 1.
std::atomic<unsigned> sequence{0};

// O_EXCL makes the name ours alone; a clash (a leftover of this pid from an earlier life) just
// moves on to the next number.
SaveResult createTemp(FileOps& ops, const std::string& dir, const std::string& fileName,
                      mode_t mode, TempFile& temp) {
  const std::string prefix =
      joinPath(dir, tempFilePrefix(fileName)) + std::to_string(::getpid()) + "-";
  bool createdFolder = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.path = prefix + std::to_string(++sequence);
    temp.fd = ops.open(temp.path, O_WRONLY | O_CREAT | O_EXCL, mode);
    if (temp.fd >= 0) return {};
    if (errno == EEXIST) continue;
    if (errno == ENOENT && !createdFolder) {
      createdFolder = true;
      if (makeFolders(ops, dir) < 0) return {SaveStep::kCreateFolder, errno};
      continue;
    }
    return {SaveStep::kCreateTemp, errno};
  }
  return {SaveStep::kCreateTemp, EEXIST};
}

bool writeAll(FileOps& ops, int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ops.write(fd, text.data(), text.size());
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;  // a zero-byte write would loop forever
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string_view describe(SaveStep step) {
  switch (step) {
    case SaveStep::kDone:
      return "saving";
    case SaveStep::kCreateFolder:
      return "creating the folder";
    case SaveStep::kCreateTemp:
      return "creating the temporary file";
    case SaveStep::kWrite:
      return "writing the temporary file";
    case SaveStep::kSync:
      return "syncing the temporary file";
    case SaveStep::kClose:
      return "closing the temporary file";
    case SaveStep::kRename:
      return "replacing the old file";
    case SaveStep::kSyncFolder:
      return "syncing the folder";
  }
  return "saving";
}

std::string tempFilePrefix(std::string_view fileName) { return std::string(fileName) + ".tmp-"; }

bool madeTempNumber(unsigned number) { return number >= 1 && number <= sequence.load(); }

SaveResult saveDurably(FileOps& ops, const std::string& dir, const std::string& fileName,
                       std::string_view text, mode_t mode) {
  TempFile temp;
  if (SaveResult created = createTemp(ops, dir, fileName, mode, temp); !created.ok()) {
    return created;
  }

  auto discard = [&](SaveStep step, int error, bool open) {
    if (open) ops.close(temp.fd);
    ops.unlink(temp.path);
    return SaveResult{step, error};
  };
  if (!writeAll(ops, temp.fd, text)) return discard(SaveStep::kWrite, errno, true);
  if (ops.fsync(temp.fd) < 0) return discard(SaveStep::kSync, errno, true);
  // A failing close may mean the data never reached the disk (NFS reports write errors here).
  if (ops.close(temp.fd) < 0) return discard(SaveStep::kClose, errno, false);
  if (ops.rename(temp.path, joinPath(dir, fileName)) < 0) {
    return discard(SaveStep::kRename, errno, false);
  }
  if (ops.fsyncDir(dir) < 0) return {SaveStep::kSyncFolder, errno};
  return {};
}

}  // namespace ro
