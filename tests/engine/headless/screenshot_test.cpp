// The `screenshot` command: the frame drawn by SDL's software renderer, saved as an 800 × 480 PNG.
#include <SDL2/SDL_image.h>

#include <cstring>

#include "headless_fixture.h"
#include "ro/headless/script_runner.h"
#include "ro/sdl/handles.h"
#include "ro/sprite.h"

namespace ro::headless::test {
namespace {

// Puts one 40 × 20 red sprite with its lower-left corner at (100, 50) on a black stage.
class ScreenshotTest : public HeadlessTest {
 protected:
  class OneSprite final : public Application {
   public:
    explicit OneSprite(Engine& engine) : engine_(engine) {}
    bool launchFinished() override {
      auto scene = Scene::create(engine_, "ShotScene");
      auto red = Sprite::create(engine_, "red.png");
      red->setAnchor({0, 0});
      red->setPosition(100, 50);
      scene->addChild(red);
      // Space cross-fades into an empty scene over a second, as a retry does into the launcher.
      auto layer = Layer::create(engine_);
      layer->addKeyListener({[this](Key k) {
        if (k == Key::Space) {
          engine_.stage().replaceScene(Scene::create(engine_, "Empty"), TransitionKind::CrossFade,
                                       1.0);
        }
      }});
      scene->addChild(layer);
      engine_.stage().runWithScene(scene);
      return true;
    }
    void enteredBackground() override {}
    void willEnterForeground() override {}

   private:
    Engine& engine_;
  };

  ScreenshotTest() {
    sdl::SurfacePtr red(SDL_CreateRGBSurfaceWithFormat(0, 40, 20, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(red.get(), nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    IMG_SavePNG(red.get(), (assets.path() / "red.png").c_str());
    app.launchFinished();
  }

  int run(const std::string& text) {
    return runScript(parseScript(text), "shot.script", *platform, app, err);
  }

  OneSprite app{engine()};
  std::ostringstream err;
};

SDL_Color pixelAt(SDL_Surface* s, int x, int y) {
  Uint32 value = 0;
  std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
              s->format->BytesPerPixel);
  SDL_Color c{};
  SDL_GetRGBA(value, s->format, &c.r, &c.g, &c.b, &c.a);
  return c;
}

TEST_F(ScreenshotTest, WritesTheFrameAsAPngOfTheCanvas) {
  const auto file = data.path() / "frame one.png";
  ASSERT_EQ(run("tick\nscreenshot " + file.string()), 0) << err.str();
  EXPECT_EQ(out.str(), "0 scene ShotScene none 0.0\n");  // a screenshot is not a game effect

  sdl::SurfacePtr png(IMG_Load(file.c_str()));
  ASSERT_TRUE(png) << IMG_GetError();
  EXPECT_EQ(png->w, 800);
  EXPECT_EQ(png->h, 480);
  struct Probe {
    int x, y;  // canvas points, y up
    bool red;
  };
  // The PNG's rows run top down: canvas y = 479 - row.
  for (const Probe p : {Probe{101, 51, true}, Probe{138, 68, true}, Probe{120, 60, true},
                        Probe{98, 60, false}, Probe{142, 60, false}, Probe{120, 72, false},
                        Probe{120, 48, false}, Probe{700, 400, false}}) {
    const SDL_Color c = pixelAt(png.get(), p.x, 479 - p.y);
    if (p.red) {
      EXPECT_TRUE(c.r > 200 && c.g < 50 && c.b < 50) << p.x << "," << p.y;
    } else {
      EXPECT_TRUE(c.r < 50 && c.g < 50 && c.b < 50) << p.x << "," << p.y;
    }
  }
}

// A cross-fade into a scene with nothing on it darkens the whole picture steadily.
TEST_F(ScreenshotTest, ACrossFadeBlendsTheWholePictures) {
  // Ticks since the key: the tick that delivers it starts the fade and advances it once.
  const int moments[] = {1, 15, 30, 45};
  std::string script = "tick\nkey space\n";
  int ran = 0;
  for (int at : moments) {
    script += "tick " + std::to_string(at - ran) + "\nscreenshot " +
              (data.path() / ("at" + std::to_string(at) + ".png")).string() + "\n";
    ran = at;
  }
  ASSERT_EQ(run(script), 0) << err.str();
  for (int at : moments) {
    sdl::SurfacePtr png(IMG_Load((data.path() / ("at" + std::to_string(at) + ".png")).c_str()));
    ASSERT_TRUE(png) << IMG_GetError();
    const SDL_Color c = pixelAt(png.get(), 120, 479 - 60);
    EXPECT_NEAR(c.r, 255 * (1 - at / 60.0), 3) << at << " ticks into the fade";
    EXPECT_LT(c.g + c.b, 6);
  }
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenStopsTheRunNamingTheLine) {
  const auto file = data.path() / "no-such-folder" / "x.png";
  EXPECT_EQ(run("tick\n\nscreenshot " + file.string() + "\nput TRY 1"), 1);
  EXPECT_TRUE(err.str().starts_with("shot.script:3: ")) << err.str();
  EXPECT_EQ(out.str().find("set TRY"), std::string::npos);
}

}  // namespace
}  // namespace ro::headless::test
