#include "progress_loader.h"

#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <vector>

#include "durable_save.h"
#include "path_text.h"

namespace ro {
namespace {

void removeStaleTemps(FileOps& ops, const std::string& dir, const std::vector<std::string>& names,
                      const std::string& fileName) {
  const std::string prefix = tempFilePrefix(fileName);
  for (const std::string& name : names) {
    if (name.starts_with(prefix)) ops.unlink(joinPath(dir, name));
  }
}

// -1 and errno when the file exists but cannot be read; an absent file reads as empty.
int readWhole(FileOps& ops, const std::string& path, std::string& text) {
  const int fd = ops.open(path, O_RDONLY, 0);
  if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? 0 : -1;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ops.read(fd, buffer, sizeof buffer);
    if (n < 0) {
      const int error = errno;
      ops.close(fd);
      errno = error;
      return -1;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ops.close(fd);
  return 0;
}

// Numbers above every kept file already there, so an earlier kept file is never replaced; the
// O_EXCL placeholder claims the name before the rename lands on it.
int keepAside(FileOps& ops, const std::string& dir, const std::vector<std::string>& names,
              const std::string& fileName, std::string& keptPath) {
  const std::string prefix = fileName + ".bad-";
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
  for (int attempt = 0; attempt < 1000; ++attempt, ++next) {
    keptPath = joinPath(dir, prefix + std::to_string(next));
    const int fd = ops.open(keptPath, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    ops.close(fd);
    if (ops.rename(joinPath(dir, fileName), keptPath) < 0) {
      const int error = errno;
      ops.unlink(keptPath);
      errno = error;
      return -1;
    }
    return 0;
  }
  errno = EEXIST;
  return -1;
}

std::string describeKept(const ProgressValues& values) {
  constexpr size_t kMaxNamed = 12;
  std::string out =
      "kept " + std::to_string(values.size()) + (values.size() == 1 ? " value" : " values");
  if (values.empty()) return out;
  out += " (";
  size_t named = 0;
  for (const auto& entry : values) {
    if (named == kMaxNamed) {
      out += ", ...";
      break;
    }
    if (named++ > 0) out += ", ";
    out += entry.first;
  }
  return out + ")";
}

}  // namespace

LoadResult loadProgress(FileOps& ops, const std::string& dir, const std::string& fileName) {
  const std::string path = joinPath(dir, fileName);
  std::vector<std::string> names;
  if (ops.listDir(dir, names) < 0) names.clear();
  removeStaleTemps(ops, dir, names, fileName);

  LoadResult result;
  std::string text;
  std::string problem;
  if (readWhole(ops, path, text) < 0) {
    problem = "could not be read (" + errorText(errno) + ")";
  } else {
    ParsedProgress parsed = parseProgress(text);
    result.values = std::move(parsed.values);
    if (parsed.badLines.empty()) return result;
    const BadLine& first = parsed.badLines.front();
    const size_t count = parsed.badLines.size();
    problem = "had " + std::to_string(count) + (count == 1 ? " bad line" : " bad lines") +
              " (line " + std::to_string(first.lineNumber) + ": \"" + printableLine(first.text) +
              "\")";
  }

  std::string keptPath;
  std::string fate;
  if (keepAside(ops, dir, names, fileName, keptPath) == 0) {
    result.keptAside = true;
    fate = "the original is kept as " + keptPath;
  } else {
    fate = "the original could not be kept aside (" + errorText(errno) +
           ") and will be replaced at the next save";
  }
  result.message =
      "progress file " + path + " " + problem + "; " + describeKept(result.values) + "; " + fate;
  return result;
}

}  // namespace ro
