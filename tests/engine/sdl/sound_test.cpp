// Sound effects on SDL's dummy audio driver, and the silent game without an audio device.
#include <SDL2/SDL_mixer.h>
#include <malloc.h>

#include <cstdlib>
#include <string>

#include "ro/sdl/asset_check.h"
#include "ro/sdl/sdl_sound.h"
#include "sdl_fixture.h"

namespace ro::sdl::test {
namespace {

// Counts newline characters, so an unfinished last line is not counted and empty text gives 0. The
// tests use it to tell how many messages were printed.
int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The driver is read when audio starts, and each SdlSound starts and stops it.
class SoundTest : public SdlTest {
 protected:
  // Call this before constructing the SdlSound, since a later change would not reach a device that
  // is already open. The final 1 overwrites any value the environment already has, and the setting
  // stays in the process after the test, so each test names its own driver.
  void useDriver(const char* name) { ::setenv("SDL_AUDIODRIVER", name, 1); }
};

// Returns the lowest channel that is playing, or -1 when all are idle. It asks SDL_mixer rather
// than the SdlSound, so it sees what really reached the mixer.
int channelPlaying(const SdlSound& sound) {
  for (int c = 0; c < sound.channels(); ++c) {
    if (Mix_Playing(c)) return c;
  }
  return -1;
}

TEST_F(SoundTest, PlaysAndPreloadsOnTheDummyDevice) {
  useDriver("dummy");
  ::testing::internal::CaptureStderr();
  // Built after the capture starts, so anything printed while the device opens would also fail the
  // check for empty output.
  SdlSound sound(fixtureAssets());
  sound.preload("Sounds/beep.wav");
  sound.play("Sounds/beep.wav", false, 1.0f, 0.0f, 1.0f);
  sound.play("Sounds/long.wav", false, 1.0f, 0.0f, 1.0f);
  sound.setVolume(0.5f);
  sound.stopAllMusic();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(sound.available());
  EXPECT_GE(sound.channels(), SdlSound::kChannels);
  // The beep is preloaded and then played but counts once. The long effect was never preloaded, so
  // its play call added the second entry.
  EXPECT_EQ(sound.cachedCount(), 2u);
}

// SDL_mixer's chunk keeps the whole buffer its converter worked in: for this 22 kHz mono file on a
// 44 kHz stereo device, four times the samples it plays (3.5 MB for 0.9 MB).
TEST_F(SoundTest, ADecodedEffectHoldsNoMoreMemoryThanItsSamples) {
  useDriver("dummy");
  SdlSound sound(fixtureAssets());
  ASSERT_TRUE(sound.available());
  sound.preload("Sounds/long.wav");
  const Mix_Chunk* chunk = sound.loaded("Sounds/long.wav");
  ASSERT_NE(chunk, nullptr);
  int rate = 0, channels = 0;
  Uint16 format = 0;
  // The device may open with another format than the one asked for, so the expected size is worked
  // out from what the mixer reports.
  ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
  // Five seconds at the device's rate, 16-bit samples on each channel, to within a rounding.
  const double expected = 5.0 * rate * channels * 2;
  // alen counts bytes. At 44100 Hz in stereo the expected size is 5 × 44100 × 2 × 2 = 882000
  // bytes, with 8820 allowed either way.
  EXPECT_NEAR(chunk->alen, expected, 0.01 * expected);
  // A page at most over: a large buffer is a mapping of whole pages.
  EXPECT_LT(::malloc_usable_size(chunk->abuf), chunk->alen + 4096u);
  // The size alone is not enough: the chunk must still be playable from the buffer just measured.
  sound.play("Sounds/long.wav", false, 1.0f, 0.0f, 1.0f);
  EXPECT_NE(channelPlaying(sound), -1);
}

TEST_F(SoundTest, HeldPreloadsAreDecodedWhenReleasedOrFirstPlayed) {
  useDriver("dummy");
  ::testing::internal::CaptureStderr();
  SdlSound sound(fixtureAssets());
  ASSERT_TRUE(sound.available());
  // From here a preload only notes its file. The list below has a duplicate and a file that cannot
  // be decoded, to show that neither costs anything until the release.
  sound.holdPreloads();
  sound.preload("Sounds/beep.wav");
  sound.preload("Sounds/long.wav");
  sound.preload("Sounds/bad.wav");
  sound.preload("Sounds/long.wav");
  EXPECT_EQ(sound.cachedCount(), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing is read while held";

  // Playing cannot wait for the release, so this decodes its own file at once. The count of 1
  // below shows that the other held files stay untouched.
  sound.play("Sounds/long.wav", false, 1.0f, 0.0f, 1.0f);
  EXPECT_NE(channelPlaying(sound), -1);
  EXPECT_NE(sound.loaded("Sounds/long.wav"), nullptr);
  EXPECT_EQ(sound.cachedCount(), 1u);

  ::testing::internal::CaptureStderr();
  // The capture was restarted just before this call, so the text holds only what decoding the
  // remaining held files prints.
  sound.releasePreloads();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(sound.loaded("Sounds/beep.wav"), nullptr);
  EXPECT_EQ(sound.loaded("Sounds/bad.wav"), nullptr);
  // The long effect, the beep and the bad file. A failed file takes an entry too, although
  // loaded() gives null for it, and the second request for the long effect adds none.
  EXPECT_EQ(sound.cachedCount(), 3u);
  EXPECT_EQ(lines(err), 1) << err;  // the bad file, once
  EXPECT_NE(err.find("Sounds/bad.wav"), std::string::npos) << err;

  // Released: a preload decodes at once again.
  ::testing::internal::CaptureStderr();
  sound.preload("Sounds/missing.wav");
  EXPECT_EQ(lines(::testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(sound.cachedCount(), 4u);
}

TEST_F(SoundTest, GainScalesTheEffectsVolumeOfItsChannel) {
  useDriver("dummy");
  SdlSound sound(fixtureAssets());
  ASSERT_TRUE(sound.available());
  sound.setVolume(0.5f);
  // Looped, so that the effect cannot run out while its channel's volume is read.
  sound.play("Sounds/long.wav", true, 1.0f, 0.0f, 0.5f);
  const int channel = channelPlaying(sound);
  ASSERT_GE(channel, 0);
  // Passing -1 reads the volume without changing it. The effects volume and the gain multiply: 0.5
  // × 0.5 is a quarter of 128, so 32.
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 4);
  sound.setVolume(1.0f);
  // A new effects volume must reach a channel that is already playing and keep its gain: 1.0 × 0.5
  // gives 64.
  EXPECT_EQ(Mix_Volume(channel, -1), MIX_MAX_VOLUME / 2);
  sound.setVolume(0.0f);
  EXPECT_EQ(Mix_Volume(channel, -1), 0);
}

TEST_F(SoundTest, ManyOverlappingEffectsGetChannelsAtTheEffectsVolume) {
  useDriver("dummy");
  SdlSound sound(fixtureAssets());
  ASSERT_TRUE(sound.available());
  sound.setVolume(0.0f);  // the loading screen's silent warm-up
  // Three times kChannels effects overlap, which needs more channels than that constant; the long
  // file keeps the early ones playing while the later ones start. The pan alternates between the
  // two sides.
  for (int i = 0; i < 3 * SdlSound::kChannels; ++i) {
    sound.play("Sounds/long.wav", false, 1.0f, i % 2 ? -1.0f : 1.0f, 1.0f);
  }
  EXPECT_GT(sound.channels(), 2 * SdlSound::kChannels);
  int playing = 0;
  for (int c = 0; c < sound.channels(); ++c) {
    playing += Mix_Playing(c);
    // Idle channels are checked as well as busy ones, so a channel added during the loop cannot be
    // left at the mixer's full default volume.
    EXPECT_EQ(Mix_Volume(c, -1), 0) << "channel " << c;
  }
  // Each play call got a channel of its own: none was refused and none cut off an earlier effect.
  EXPECT_EQ(playing, 3 * SdlSound::kChannels);
}

TEST_F(SoundTest, ABadFileIsSilentAndNamedOnce) {
  useDriver("dummy");
  SdlSound sound(fixtureAssets());
  ASSERT_TRUE(sound.available());
  ::testing::internal::CaptureStderr();
  sound.preload("Sounds/bad.wav");
  // Together with the preload this asks for the bad file four times, yet it may add only one line.
  // The missing file, played twice, adds the other.
  for (int i = 0; i < 3; ++i) sound.play("Sounds/bad.wav", false, 1.0f, 0.0f, 1.0f);
  sound.play("Sounds/missing.wav", false, 1.0f, 0.0f, 1.0f);
  sound.play("Sounds/missing.wav", false, 1.0f, 0.0f, 1.0f);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines(err), 2) << err;
  EXPECT_NE(err.find((fixtureAssets() / "Sounds/bad.wav").string()), std::string::npos) << err;
  EXPECT_NE(err.find((fixtureAssets() / "Sounds/missing.wav").string()), std::string::npos) << err;
  EXPECT_EQ(channelPlaying(sound), -1);
}

TEST_F(SoundTest, TheStartUpCheckDecodesOnceTheMixerIsOpen) {
  useDriver("dummy");
  SdlSound sound(fixtureAssets());
  // SDL_mixer converts a file to the open device's format as it loads it, so checkSound below
  // depends on this device being open.
  ASSERT_TRUE(sound.available());
  EXPECT_EQ(checkSound(fixtureAssets(), "Sounds/beep.wav"), std::nullopt);
  const auto error = checkSound(fixtureAssets(), "Sounds/bad.wav");
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("Sounds/bad.wav"), std::string::npos) << *error;
}

TEST_F(SoundTest, WithoutADeviceOneLineThenEverythingIsANoOp) {
  // SDL knows no driver of this name, so opening the audio device fails on any machine, even one
  // with a sound card.
  useDriver("nonexistent-driver");
  ::testing::internal::CaptureStderr();
  {
    // The inner scope destroys the object before the capture ends, so a message printed while it
    // shuts down would count against the single line allowed.
    SdlSound sound(fixtureAssets());
    EXPECT_FALSE(sound.available());
    sound.preload("Sounds/beep.wav");
    sound.preload("Sounds/bad.wav");
    sound.play("Sounds/beep.wav", true, 1.0f, 0.5f, 1.0f);
    sound.play("Sounds/missing.wav", false, 1.0f, 0.0f, 1.0f);
    sound.setVolume(0.0f);
    sound.setVolume(1.0f);
    sound.stopAllMusic();
    EXPECT_EQ(sound.cachedCount(), 0u);
    // The volume is remembered without a device, so a caller reads back what it last set.
    EXPECT_EQ(sound.volume(), 1.0f);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  // The variable outlives the test, so the failing driver is replaced before anything else can
  // start audio.
  useDriver("dummy");
  EXPECT_EQ(lines(err), 1) << err;
  // Searching backwards from position 0 can only match at the start, so this tests that the
  // message begins with the phrase.
  EXPECT_EQ(err.rfind("no audio device: ", 0), 0u) << err;
  EXPECT_NE(err.find("the game plays silently"), std::string::npos) << err;
}

}  // namespace
}  // namespace ro::sdl::test
