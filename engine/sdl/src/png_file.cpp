#include "ro/sdl/png_file.h"

#include <SDL2/SDL_image.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "ro/durable_file.h"
#include "ro/file_ops.h"
#include "ro/progress_format.h"

namespace ro::sdl {
namespace {

// Long enough for any real path, short enough that a script's 100 MB "name" stays one line.
constexpr std::size_t kMaxShownPath = 1024;

// An SDL_RWops that writes into a string, so that encoding never meets the disk.
struct MemoryFile {
  std::string bytes;
  std::size_t at = 0;
};

MemoryFile& memoryOf(SDL_RWops* rw) { return *static_cast<MemoryFile*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL memorySize(SDL_RWops* rw) { return static_cast<Sint64>(memoryOf(rw).bytes.size()); }

Sint64 SDLCALL memorySeek(SDL_RWops* rw, Sint64 offset, int whence) {
  MemoryFile& m = memoryOf(rw);
  const Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(m.at)
                                              : static_cast<Sint64>(m.bytes.size());
  if (base + offset < 0) return SDL_SetError("seek before the start");
  m.at = static_cast<std::size_t>(base + offset);
  return static_cast<Sint64>(m.at);
}

size_t SDLCALL memoryRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SDLCALL memoryWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  MemoryFile& m = memoryOf(rw);
  const std::size_t n = size * count;
  if (m.bytes.size() < m.at + n) m.bytes.resize(m.at + n);
  std::copy_n(static_cast<const char*>(data), n, m.bytes.begin() + static_cast<long>(m.at));
  m.at += n;
  return count;
}

int SDLCALL memoryClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

std::optional<std::string> encodePng(SDL_Surface* surface, std::string& bytes) {
  MemoryFile memory;
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) return std::string(SDL_GetError());
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = memorySize;
  rw->seek = memorySeek;
  rw->read = memoryRead;
  rw->write = memoryWrite;
  rw->close = memoryClose;
  rw->hidden.unknown.data1 = &memory;
  if (IMG_SavePNG_RW(surface, rw, 1) != 0) return std::string(IMG_GetError());
  bytes = std::move(memory.bytes);
  return std::nullopt;
}

std::string errorText(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Where the picture goes: the file itself, or the file a symbolic link names (the link stays a
// link, as it did when the file was written through it). Nothing, and the reason, for a target
// that must not be replaced or a folder that is not there.
std::optional<std::filesystem::path> replaceableTarget(const std::filesystem::path& file,
                                                       std::string& reason) {
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      reason = S_ISDIR(info.st_mode) ? "a folder" : "not a regular file";
      return std::nullopt;
    }
    std::error_code ec;
    if (std::filesystem::is_symlink(file, ec)) {
      const auto real = std::filesystem::canonical(file, ec);
      if (!ec) return real;
    }
    return file;
  }
  if (errno != ENOENT) {
    reason = errorText(errno);
    return std::nullopt;
  }
  // A screenshot makes no folders: a missing one is a mistyped path.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    reason = "no folder " + printableLine(folder.string(), kMaxShownPath);
    return std::nullopt;
  }
  return file;
}

}  // namespace

std::optional<std::string> savePng(SDL_Surface* surface, const std::filesystem::path& file) {
  std::string reason;
  const auto target = replaceableTarget(file, reason);
  if (!target) return reason;
  std::string bytes;
  if (auto problem = encodePng(surface, bytes)) return problem;
  const DurableWriteResult written = writeFileDurably(posixFileOps(), *target, bytes);
  // Once renamed into place the picture is whole; only its durability is then in doubt.
  if (!written.ok() && !written.replaced) return written.problem;
  return std::nullopt;
}

std::string cannotWriteScreenshot(const std::filesystem::path& file, std::string_view reason) {
  return "cannot write screenshot " + printableLine(file.string(), kMaxShownPath) + ": " +
         std::string(reason);
}

}  // namespace ro::sdl
