// The headless platform: the real engine, store file and text measurer with tracing services
// and no window. Everything the game does to the outside ends up as a line on `out`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "ro/engine.h"
#include "ro/file_store.h"
#include "ro/headless/trace.h"
#include "ro/headless/tracing_services.h"
#include "ro/null/null_services.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/sdl_context.h"

namespace ro::sdl {
class OffscreenCanvas;
}

namespace ro::headless {

struct HeadlessOptions {
  std::filesystem::path assets;
  std::filesystem::path dataDir;      // holds the store file; must exist
  std::optional<std::int64_t> clock;  // fixed wall-clock seconds; the system clock if none
  FileStoreOptions store{.synchronous = true};  // saves inside flush(), so runs repeat exactly
};

class HeadlessPlatform {
 public:
  HeadlessPlatform(const HeadlessOptions& options, std::ostream& out);
  ~HeadlessPlatform();
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // Why SDL's image and font support could not start (also told on stderr), or nothing. Labels
  // measure zero and screenshots fail without it.
  const std::optional<std::string>& error() const { return sdl_.error(); }

  Engine& engine() { return *engine_; }
  Trace& trace() { return trace_; }
  TracingStore& store() { return store_; }

  // Draws the current frame with SDL's software renderer onto an 800 × 480 canvas and saves it
  // as a PNG. Returns the problem, or nothing when the file was written.
  std::optional<std::string> screenshot(const std::filesystem::path& file);

 private:
  sdl::SdlContext sdl_;  // images and fonts only: no video or audio device is opened
  std::shared_ptr<sdl::FontCache> fonts_;
  Trace trace_;
  TracingSound sound_;
  FileStore file_;
  TracingStore store_;
  TracingBridge bridge_;
  std::unique_ptr<Clock> clock_;
  TracingLog log_;
  std::unique_ptr<TextMeasurer> text_;
  null::NullDisplay display_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<sdl::OffscreenCanvas> canvas_;  // made at the first screenshot
};

}  // namespace ro::headless
