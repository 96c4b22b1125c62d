// The window's size, position and full-screen state, kept in the data folder between runs in
// "window.txt": one KEY=VALUE line each of x, y, width, height and fullscreen (0 or 1), in the
// progress file's format and saved with the store's durable save.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ro/sdl/window_placement.h"

namespace ro::app {

inline constexpr const char* kWindowFileName = "window.txt";

// The remembered placement; nothing when there is none yet, or the file is not whole and sound
// (then the window opens as at a first start, and the next save replaces the file).
std::optional<sdl::WindowPlacement> recallWindow(const std::filesystem::path& dataDir);

// Saves the placement unless it is the one recalled. A failure is not told: the store has told of
// a folder it cannot write, and the next start merely opens as a first start does.
void rememberWindow(const std::filesystem::path& dataDir, const sdl::WindowPlacement& placement,
                    const std::optional<sdl::WindowPlacement>& recalled);

// The file's text, and back.
std::string formatWindowPlacement(const sdl::WindowPlacement& placement);
std::optional<sdl::WindowPlacement> parseWindowPlacement(std::string_view text);

}  // namespace ro::app
