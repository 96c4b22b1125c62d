// Screenshots as PNG files that are either written whole or not at all. The picture is encoded
// in memory first (SDL_image does not check its own writes, so a full disk used to leave a
// truncated PNG behind a success), then saved through a temporary file beside the target and
// renamed over it. Only a regular file is replaced: a FIFO or a device as the target would
// block the game in open() or swallow the picture.
#pragma once

#include <SDL2/SDL.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ro::sdl {

// The reason when the file cannot be written ("not a regular file", "No space left on device
// (while writing the temporary file)"); the target is then as it was, and no temporary is left.
std::optional<std::string> savePng(SDL_Surface* surface, const std::filesystem::path& file);

// "cannot write screenshot FILE: REASON", the file's name made safe to print.
std::string cannotWriteScreenshot(const std::filesystem::path& file, std::string_view reason);

}  // namespace ro::sdl
