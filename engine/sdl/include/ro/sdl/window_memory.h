// The window's size, position and full-screen state, kept in the data folder between runs in
// "window.txt": one KEY=VALUE line each of x, y, width, height and fullscreen (0 or 1), in the
// progress file's format and saved with the store's durable save.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "ro/file_ops.h"
#include "ro/file_store.h"
#include "ro/kept_files.h"
#include "ro/sdl/window_placement.h"

namespace ro::sdl {

inline constexpr std::string_view kWindowFileName = kWindowFile.name;

// The remembered placement; nothing when there is none yet, or the file is not whole and sound
// (then the window opens as at a first start). A file that is not is kept aside, as every kept
// file is (ro/saved_file.h), and told on `sink`.
std::optional<WindowPlacement> recallWindow(FileOps& ops, const std::filesystem::path& dataDir,
                                            const MessageSink& sink);

// Saves the placement unless it is the one recalled. A failure is not told: the store has told of
// a folder it cannot write, and the next start merely opens as a first start does.
void rememberWindow(FileOps& ops, const std::filesystem::path& dataDir,
                    const WindowPlacement& placement,
                    const std::optional<WindowPlacement>& recalled);

// The file's text, and back.
std::string formatWindowPlacement(const WindowPlacement& placement);
std::optional<WindowPlacement> parseWindowPlacement(std::string_view text);

}  // namespace ro::sdl
