#include "ro/headless/headless_platform.h"

#include "ro/headless/clocks.h"
#include "ro/sdl/offscreen_canvas.h"
#include "ro/sdl/text_measurer.h"

namespace ro::headless {

// Nothing to open: the application's "create a view" step finds one already there.
class HeadlessPlatform::NoDisplay final : public Display {
 public:
  bool hasView() override { return true; }
  void createView(std::string_view) override {}
};

namespace {
std::unique_ptr<Clock> makeClock(const std::optional<std::int64_t>& seconds) {
  if (seconds) return std::make_unique<FixedClock>(*seconds);
  return std::make_unique<SystemClock>();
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
      display_(std::make_unique<NoDisplay>()),
      engine_(std::make_unique<Engine>(
          options.assets, Services{sound_, store_, bridge_, *clock_, log_, *text_, *display_})) {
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
