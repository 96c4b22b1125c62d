#include "ro/headless/headless_platform.h"

#include "ro/headless/clocks.h"

namespace ro::headless {

// Nothing to open: the application's "create a view" step finds one already there.
class HeadlessPlatform::NoDisplay final : public Display {
 public:
  bool hasView() override { return true; }
  void createView(std::string_view) override {}
};

struct HeadlessPlatform::Canvas {};

namespace {
// Stand-in until the SDL text measurer is in: a fixed advance per character.
class RoughTextMeasurer final : public TextMeasurer {
 public:
  Size measure(const TextStyle& s) override {
    if (s.text.empty()) return {0, 0};
    return {0.6f * s.fontSize * static_cast<float>(s.text.size()) + 2.0f * s.outlineWidth,
            s.fontSize + 2.0f * s.outlineWidth};
  }
};

std::unique_ptr<Clock> makeClock(const std::optional<std::int64_t>& seconds) {
  if (seconds) return std::make_unique<FixedClock>(*seconds);
  return std::make_unique<SystemClock>();
}
}  // namespace

HeadlessPlatform::HeadlessPlatform(const HeadlessOptions& options, std::ostream& out)
    : trace_(out),
      sound_(trace_),
      file_(options.dataDir, options.store),
      store_(file_, trace_),
      bridge_(trace_),
      clock_(makeClock(options.clock)),
      log_(trace_),
      text_(std::make_unique<RoughTextMeasurer>()),
      display_(std::make_unique<NoDisplay>()),
      engine_(std::make_unique<Engine>(
          options.assets, Services{sound_, store_, bridge_, *clock_, log_, *text_, *display_})) {
  trace_.attach(engine_->stage());
}

HeadlessPlatform::~HeadlessPlatform() {
  // Scenes may still reach the services while they are torn down; drop them first.
  engine_.reset();
}

std::optional<std::string> HeadlessPlatform::screenshot(const std::filesystem::path&) {
  return "screenshots are not available in this build";
}

}  // namespace ro::headless
