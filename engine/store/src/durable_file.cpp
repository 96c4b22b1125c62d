#include "ro/durable_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <vector>

#include "durable_save.h"
#include "path_text.h"

namespace ro {
namespace {

// "." for a bare file name, so the folder sync has something to open.
std::string folderOf(const std::filesystem::path& file) {
  const std::string dir = file.parent_path().string();
  return dir.empty() ? std::string(".") : dir;
}

std::string whatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a named pipe (FIFO), not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  return "is not a regular file";
}

std::string tooLarge(std::uintmax_t size, std::size_t maxBytes, bool atLeast) {
  return "is " + std::string(atLeast ? "over " : "") + std::to_string(size) +
         " bytes, more than the " + std::to_string(maxBytes) + " it may hold";
}

// Whether the temporary file named by `rest` ("<pid>-<n>" after the prefix) may belong to a save
// in flight: one of a process that still runs (a process of another user answers EPERM), or one
// this process made (another store of it may be saving into the same folder). A number this
// process never made is a leftover of an earlier process with the same id.
bool mayBeInFlight(std::string_view rest) {
  pid_t pid = 0;
  unsigned number = 0;
  const char* last = rest.data() + rest.size();
  const auto [dash, pidError] = std::from_chars(rest.data(), last, pid);
  if (pidError != std::errc{} || dash == last || *dash != '-' || pid <= 0) return false;
  const auto [end, numberError] = std::from_chars(dash + 1, last, number);
  if (numberError != std::errc{} || end != last) return false;
  if (pid == ::getpid()) return madeTempNumber(number);
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace

DurableWriteResult writeFileDurably(FileOps& ops, const std::filesystem::path& file,
                                    std::string_view bytes, mode_t mode) {
  const SaveResult saved = saveDurably(ops, folderOf(file), file.filename().string(), bytes, mode);
  DurableWriteResult result;
  result.replaced = saved.replaced();
  if (!saved.ok()) {
    result.problem =
        errorText(saved.error) + " (while " + std::string(describe(saved.failedAt)) + ")";
  }
  return result;
}

FileReadResult readWholeFile(FileOps& ops, const std::filesystem::path& file, std::size_t maxBytes,
                             Links links) {
  FileReadResult result;
  auto fail = [&](ReadOutcome outcome, std::string problem) {
    result.bytes.clear();
    result.outcome = outcome;
    result.problem = std::move(problem);
    return result;
  };
  // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer for ever.
  const int noFollow = links == Links::kRefuse ? O_NOFOLLOW : 0;
  const int fd = ops.open(file.string(), O_RDONLY | O_NONBLOCK | O_NOCTTY | noFollow, 0);
  if (fd < 0) {
    if (errno == ELOOP && links == Links::kRefuse) {
      return fail(ReadOutcome::kNotAFile, "is a symbolic link, not a file");
    }
    if (errno == ENOENT || errno == ENOTDIR) {
      result.outcome = ReadOutcome::kAbsent;
      return result;
    }
    // What a socket (or a device without its driver) answers.
    if (errno == ENXIO) return fail(ReadOutcome::kNotAFile, "is not a regular file");
    return fail(ReadOutcome::kUnreadable, errorText(errno));
  }
  struct stat info {};
  if (ops.fstat(fd, info) < 0) {
    const int error = errno;
    ops.close(fd);
    return fail(ReadOutcome::kUnreadable, errorText(error));
  }
  if (!S_ISREG(info.st_mode)) {
    ops.close(fd);
    return fail(ReadOutcome::kNotAFile, whatItIs(info.st_mode));
  }
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > maxBytes) {
    ops.close(fd);
    return fail(ReadOutcome::kTooLarge, tooLarge(size, maxBytes, false));
  }
  // One byte past the limit tells a file that is too large after all.
  const std::size_t cap =
      maxBytes == std::numeric_limits<std::size_t>::max() ? maxBytes : maxBytes + 1;
  // A byte more than fstat said, to see a file that grew in the meantime.
  result.bytes.resize(static_cast<std::size_t>(std::min<std::uintmax_t>(size + 1, cap)));
  std::size_t filled = 0;
  for (;;) {
    if (filled == result.bytes.size()) {
      if (filled >= cap) break;
      result.bytes.resize(std::min(cap, filled * 2 + 4096));
    }
    const ssize_t n = ops.read(fd, result.bytes.data() + filled, result.bytes.size() - filled);
    if (n < 0) {
      const int error = errno;
      ops.close(fd);
      return fail(ReadOutcome::kUnreadable, errorText(error));
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ops.close(fd);
  if (filled > maxBytes) return fail(ReadOutcome::kTooLarge, tooLarge(maxBytes, maxBytes, true));
  result.bytes.resize(filled);
  return result;
}

KeptAside keepFileAside(FileOps& ops, const std::filesystem::path& file) {
  const std::string dir = folderOf(file);
  const std::string fileName = file.filename().string();
  const std::string prefix = fileName + ".bad-";
  std::vector<std::string> names;
  if (ops.listDir(dir, names) < 0) names.clear();
  unsigned next = 1;
  for (const std::string& name : names) {
    if (!name.starts_with(prefix)) continue;
    unsigned n = 0;
    const char* first = name.data() + prefix.size();
    const char* last = name.data() + name.size();
    if (auto [ptr, ec] = std::from_chars(first, last, n); ec == std::errc{} && n >= next) {
      next = n + 1;
    }
  }
  // The O_EXCL placeholder claims the name before the rename lands on it.
  KeptAside kept;
  for (int attempt = 0; attempt < 1000; ++attempt, ++next) {
    kept.path = joinPath(dir, prefix + std::to_string(next));
    const int fd = ops.open(kept.path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      kept.problem = errorText(errno);
      return kept;
    }
    ops.close(fd);
    const std::string from = joinPath(dir, fileName);
    if (ops.rename(from, kept.path) == 0) return kept;
    int error = errno;
    ops.unlink(kept.path);
    // A folder moves only onto a folder: its placeholder is an empty one, which the rename
    // replaces (should the rename still fail, the empty folder stays; nothing is lost).
    if (error == ENOTDIR || error == EISDIR) {
      if (ops.mkdir(kept.path, 0755) < 0) {
        if (errno == EEXIST) continue;
        error = errno;
      } else if (ops.rename(from, kept.path) == 0) {
        return kept;
      } else {
        error = errno;
      }
    }
    kept.problem = errorText(error);
    return kept;
  }
  kept.problem = errorText(EEXIST);
  return kept;
}

namespace {

// `fileName` empty: the temporary files of every file of the folder.
void removeStaleTemps(FileOps& ops, const std::string& dir, const std::string& fileName) {
  std::vector<std::string> names;
  if (ops.listDir(dir, names) < 0) return;
  const std::string mark = tempFilePrefix("");
  for (const std::string& name : names) {
    const std::size_t at = fileName.empty() ? name.rfind(mark) : fileName.size();
    if (at == std::string::npos || at == 0 || !name.starts_with(fileName) ||
        std::string_view(name).substr(at, mark.size()) != mark) {
      continue;
    }
    // Removing a live save's file made its rename fail with "No such file or directory".
    if (!mayBeInFlight(std::string_view(name).substr(at + mark.size()))) {
      ops.unlink(joinPath(dir, name));
    }
  }
}

}  // namespace

void removeStaleTempFiles(FileOps& ops, const std::filesystem::path& file) {
  removeStaleTemps(ops, folderOf(file), file.filename().string());
}

void removeStaleTempFilesIn(FileOps& ops, const std::filesystem::path& folder) {
  removeStaleTemps(ops, folder.string(), "");
}

}  // namespace ro
