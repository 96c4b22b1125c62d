#include "ro/durable_file.h"

#include <fcntl.h>

#include <cerrno>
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

}  // namespace

DurableWriteResult writeFileDurably(FileOps& ops, const std::filesystem::path& file,
                                    std::string_view bytes) {
  const SaveResult saved = saveDurably(ops, folderOf(file), file.filename().string(), bytes);
  DurableWriteResult result;
  result.replaced = saved.replaced();
  if (!saved.ok()) {
    result.problem =
        errorText(saved.error) + " (while " + std::string(describe(saved.failedAt)) + ")";
  }
  return result;
}

FileReadResult readWholeFile(FileOps& ops, const std::filesystem::path& file) {
  FileReadResult result;
  const int fd = ops.open(file.string(), O_RDONLY, 0);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) result.problem = errorText(errno);
    return result;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ops.read(fd, buffer, sizeof buffer);
    if (n < 0) {
      result.problem = errorText(errno);
      result.bytes.clear();
      break;
    }
    if (n == 0) break;
    result.bytes.append(buffer, static_cast<size_t>(n));
  }
  ops.close(fd);
  return result;
}

void removeStaleTempFiles(FileOps& ops, const std::filesystem::path& file) {
  const std::string dir = folderOf(file);
  std::vector<std::string> names;
  if (ops.listDir(dir, names) < 0) return;
  const std::string prefix = tempFilePrefix(file.filename().string());
  for (const std::string& name : names) {
    if (name.starts_with(prefix)) ops.unlink(joinPath(dir, name));
  }
}

}  // namespace ro
