// The desktop's devices for headless runs: SDL_image and SDL_ttf without a video device.
#include "ro/headless/headless_platform.h"
#include "ro/sdl/font_cache.h"
#include "ro/sdl/offscreen_canvas.h"
#include "ro/sdl/sdl_context.h"
#include "ro/sdl/system_clock.h"
#include "ro/sdl/text_measurer.h"

namespace ro::headless {

namespace {

// The software renderer's canvas, made at the first screenshot.
class SoftwareCamera final : public FrameCamera {
 public:
  SoftwareCamera(std::shared_ptr<sdl::SdlContext> sdl, std::filesystem::path assets,
                 std::shared_ptr<sdl::FontCache> fonts)
      : sdl_(std::move(sdl)), assets_(std::move(assets)), fonts_(std::move(fonts)) {}

  std::optional<std::string> save(const DrawList& frame,
                                  const std::filesystem::path& file) override {
    if (!sdl_->ok()) return "no screenshot: " + *sdl_->error();
    if (!canvas_) canvas_ = std::make_unique<sdl::OffscreenCanvas>(assets_, fonts_);
    if (!canvas_->ok()) return "no screenshot: " + canvas_->error();
    canvas_->draw(frame);
    return canvas_->savePng(file);
  }

 private:
  std::shared_ptr<sdl::SdlContext> sdl_;
  std::filesystem::path assets_;
  std::shared_ptr<sdl::FontCache> fonts_;
  std::unique_ptr<sdl::OffscreenCanvas> canvas_;
};

}  // namespace

HeadlessDevices sdlHeadlessDevices(const std::filesystem::path& assets) {
  // Images and fonts only: no video or audio device is opened.
  auto sdl = std::make_shared<sdl::SdlContext>();
  auto fonts = std::make_shared<sdl::FontCache>(assets);
  HeadlessDevices devices;
  devices.context = sdl;
  devices.error = sdl->error();
  devices.text = std::make_unique<sdl::SdlTextMeasurer>(fonts);
  devices.wallClock = std::make_unique<sdl::SystemClock>();
  devices.camera = std::make_unique<SoftwareCamera>(sdl, assets, std::move(fonts));
  return devices;
}

}  // namespace ro::headless
