// The headless platform: the real engine and store file with tracing services and no window.
// Everything the game does to the outside ends up as a line on `out`.
//
// What depends on the machine comes in as devices: the text measurer, the wall clock and the
// camera that takes screenshots. The desktop's come from SDL (sdlHeadlessDevices, in the
// ro_headless library); the WebAssembly runner, which has no SDL, brings its own and no camera.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "ro/data_folder_shelf.h"
#include "ro/draw_list.h"
#include "ro/engine.h"
#include "ro/file_store.h"
#include "ro/headless/trace.h"
#include "ro/headless/tracing_services.h"
#include "ro/null/memory_store.h"
#include "ro/null/null_services.h"

namespace ro::headless {

struct HeadlessOptions {
  std::filesystem::path assets;
  std::filesystem::path dataDir;      // holds the store file; must exist
  std::optional<std::int64_t> clock;  // fixed wall-clock seconds; the system clock if none
  FileStoreOptions store{.synchronous = true};  // saves inside flush(), so runs repeat exactly
  // Keep the store in memory, starting from these values, and touch no file of the data folder
  // (a replay's scratch store).
  std::optional<ProgressValues> scratchStore = std::nullopt;
  // Where the game keeps its files (the runs' replays); null: the data folder, saved the way the
  // store saves.
  FileShelf* files = nullptr;
};

// Draws a frame and saves it as a PNG: the problem, or nothing when the file was written.
class FrameCamera {
 public:
  virtual ~FrameCamera() = default;
  virtual std::optional<std::string> save(const DrawList& frame,
                                          const std::filesystem::path& file) = 0;
};

struct HeadlessDevices {
  std::shared_ptr<void> context;     // libraries the others need; released after them
  std::optional<std::string> error;  // why they could not start (told on stderr already)
  std::unique_ptr<TextMeasurer> text;
  std::unique_ptr<Clock> wallClock;     // read when no fixed clock is given
  std::unique_ptr<FrameCamera> camera;  // none: this build takes no screenshots
};

// SDL's image and font libraries without a video or audio device: labels measured by SDL_ttf,
// screenshots drawn by SDL's software renderer, the system clock.
HeadlessDevices sdlHeadlessDevices(const std::filesystem::path& assets);

class HeadlessPlatform {
 public:
  HeadlessPlatform(const HeadlessOptions& options, std::ostream& out, HeadlessDevices devices);
  // With the desktop's devices (sdlHeadlessDevices).
  HeadlessPlatform(const HeadlessOptions& options, std::ostream& out)
      : HeadlessPlatform(options, out, sdlHeadlessDevices(options.assets)) {}
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // Why the devices could not start (also told on stderr), or nothing. Labels measure zero and
  // screenshots fail without them.
  const std::optional<std::string>& error() const { return devices_.error; }

  Engine& engine() { return *engine_; }
  Trace& trace() { return trace_; }
  TracingStore& store() { return store_; }

  // The data folder was removed and made again: its files are saved anew.
  void saveAgain();

  // Draws the current frame through the camera onto an 800 × 480 canvas and saves it as a PNG.
  // Returns the problem, or nothing when the file was written.
  std::optional<std::string> screenshot(const std::filesystem::path& file);

 private:
  HeadlessDevices devices_;  // first, so it outlives the engine that uses it
  Trace trace_;
  TracingSound sound_;
  std::unique_ptr<FileStore> file_;  // none with a scratch store
  null::MemoryStore scratch_;
  TracingStore store_;
  std::unique_ptr<DataFolderShelf> shelf_;  // when no shelf is given and the data folder is used
  TracingBridge bridge_;
  std::unique_ptr<Clock> clock_;
  TracingLog log_;
  null::NullDisplay display_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace ro::headless
