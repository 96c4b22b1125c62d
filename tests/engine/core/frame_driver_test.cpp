// The frame driver that both the window loop and the browser's animation frames call.
#include "ro/frame_driver.h"

#include "core_fixture.h"

namespace ro::test {
namespace {

class CountingSink final : public FrameSink {
 public:
  void present(const DrawList& frame) override {
    ++frames;
    lastQuads = frame.quads.size();
  }
  int frames = 0;
  std::size_t lastQuads = 0;
};

class FrameDriverTest : public CoreTest {
 protected:
  FrameDriverTest() {
    scene->addChild(sprite());
    scene->scheduleUpdate([this](double) { ++updates; });
  }
  // `seconds` of frames at `hz` from `start`; the ticks they ran.
  int play(FrameDriver& driver, double hz, double seconds, double start) {
    int ran = 0;
    const int frames = static_cast<int>(seconds * hz + 0.5);
    for (int f = 1; f <= frames; ++f) ran += driver.frame(start + f / hz, sink);
    return ran;
  }
  CountingSink sink;
  int updates = 0;
};

TEST_F(FrameDriverTest, SixtyTicksASecondAndAPictureEveryFrameWhateverTheDisplay) {
  for (const double hz : {30.0, 60.0, 90.0, 120.0, 144.0}) {
    FrameDriver driver(stage());
    driver.restart(1000);
    sink = {};
    updates = 0;
    EXPECT_EQ(play(driver, hz, 5, 1000), 300) << hz;
    EXPECT_EQ(updates, 300) << hz;
    EXPECT_EQ(sink.frames, static_cast<int>(5 * hz)) << hz;
    EXPECT_EQ(sink.lastQuads, 1u);
  }
}

TEST_F(FrameDriverTest, APauseOwesNothingAndAStallIsCapped) {
  FrameDriver driver(stage(), 5);
  driver.restart(0);
  EXPECT_EQ(play(driver, 60, 1, 0), 60);
  stage().pause();
  EXPECT_EQ(driver.frame(30, sink), 0);  // half a minute in the background
  stage().resume();
  EXPECT_EQ(driver.frame(30 + 1.0 / 60, sink), 1);
  EXPECT_EQ(driver.frame(32, sink), 5);  // a two-second stall
  EXPECT_EQ(driver.droppedTicks(), 114);
  EXPECT_EQ(driver.ticks(), 66);
}

TEST_F(FrameDriverTest, AnEndedGameDrawsNoMore) {
  FrameDriver driver(stage());
  driver.restart(0);
  driver.frame(1.0 / 60, sink);
  stage().end();
  EXPECT_EQ(driver.frame(2.0 / 60, sink), 0);
  EXPECT_EQ(sink.frames, 1);
}

}  // namespace
}  // namespace ro::test
