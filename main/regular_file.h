// Reads a file the player names on the command line: only a regular file, so that a FIFO or a
// device cannot block the start or never end, and no more of it than the reader will take.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace ro::app {

// The reason the file cannot be read ("not a regular file", "Permission denied", …), or nothing
// with its bytes in `bytes`: all of them, or the first maxBytes + 1 of a longer file, so that
// the caller can tell it is too long without reading it whole.
std::optional<std::string> readRegularFile(
    const std::filesystem::path& file, std::string& bytes,
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max() - 1);

}  // namespace ro::app
