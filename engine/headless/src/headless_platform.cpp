#include "ro/headless/headless_platform.h"

#include "ro/null/fixed_clock.h"
#include "ro/sdl/offscreen_canvas.h"
#include "ro/sdl/system_clock.h"
#include "ro/sdl/text_measurer.h"

namespace ro::headless {

namespace {
std::unique_ptr<Clock> makeClock(const std::optional<std::int64_t>& seconds) {
  if (seconds) return std::make_unique<null::FixedClock>(*seconds);
  return std::make_unique<sdl::SystemClock>();
}
}  // namespace

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options, std::ostream& out)
    : fonts_(std::make_shared<sdl::FontCache>(options.assets)),
      trace_(out),
      sound_(trace_),
      file_(options.dataDir, options.store),
      store_(file_, trace_),
      bridge_(trace_),
      clock_(makeClock(options.clock)),
      log_(trace_),
      text_(std::make_unique<sdl::SdlTextMeasurer>(fonts_)),
      engine_(std::make_unique<Engine>(
          options.assets, Services{sound_, store_, bridge_, *clock_, log_, *text_, display_})) {
  trace_.attach(engine_->stage());
}

HeadlessPlatform::~HeadlessPlatform() {
  // Scenes may still reach the services while they are torn down; drop them first.
  engine_.reset();
}

std::optional<std::string> HeadlessPlatform::screenshot(const std::filesystem::path& file) {
  if (!sdl_.ok()) return "no screenshot: " + *sdl_.error();
  if (!canvas_) {
    canvas_ = std::make_unique<sdl::OffscreenCanvas>(engine_->images().assetRoot(), fonts_);
  }
  if (!canvas_->ok()) return "no screenshot: " + canvas_->error();
  DrawList frame;
  engine_->stage().buildDrawList(frame);
  canvas_->draw(frame);
  return canvas_->savePng(file);
}

}  // namespace ro::headless
