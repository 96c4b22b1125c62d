/*
 * Reads a file into a string through one POSIX descriptor: open, check the kind, then read in
 * blocks up to the limit. Failures return the system's message as text, and the descriptor closes
 * itself on every path out.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace ro::app {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string errorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

// Opened without blocking, so a FIFO with no writer is found out at once instead of holding the
// start for ever.
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::string& bytes,
                                           std::size_t maxBytes) {
  const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return errorText(errno);
  struct stat info {};
  // Asks about the open descriptor, not the path, so the file checked is the file read.
  if (::fstat(fd.get(), &info) != 0) return errorText(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  char buffer[4096];
  while (bytes.size() <= maxBytes) {
    // With maxBytes 10 at most 11 bytes are taken, then the loop ends. `bytes` is appended to, so
    // it should come in empty.
    const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - bytes.size());
    const ssize_t n = ::read(fd.get(), buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errorText(errno);
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return std::nullopt;
}

}  // namespace ro::app
