// Sound effects through SDL_mixer. Without an audio device the constructor says so in one line
// and every call after it does nothing: the game plays silently.
//
// Pitch: SDL_mixer has no resampling per play, so every effect plays at pitch 1.0 (the only
// pitch the game asks for); other values are accepted and played at 1.0.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ro/sdl/handles.h"
#include "ro/services.h"

namespace ro::sdl {

class SdlSound : public ro::SoundPlayer {
 public:
  // Many short effects overlap (a tap a tick), so start with plenty of channels; more are
  // allocated when all are busy, up to kMaxChannels.
  static constexpr int kChannels = 32;
  static constexpr int kMaxChannels = 256;

  explicit SdlSound(std::filesystem::path assetRoot, int channels = kChannels);
  ~SdlSound() override;
  SdlSound(const SdlSound&) = delete;
  SdlSound& operator=(const SdlSound&) = delete;

  bool available() const { return open_; }

  void preload(std::string_view path) override;
  // While held, preloads only queue their files, so that decoding them does not hold up the
  // window's first picture; releasing decodes the queue, and preloads decode at once again. A
  // queued file that is played first is decoded then.
  void holdPreloads();
  void releasePreloads();
  // loop plays until the mixer closes; gain 0 … 1 scales the effects volume; pan −1 (left) … 1.
  void play(std::string_view path, bool loop, float pitch, float pan, float gain) override;
  void setVolume(float volume) override;
  void stopAllMusic() override;

  float volume() const { return volume_; }
  int channels() const { return static_cast<int>(gains_.size()); }
  // Loaded or found silent.
  std::size_t cachedCount() const { return chunks_.size(); }
  // The decoded effect of `path`; null when it is not loaded (yet) or cannot be.
  const Mix_Chunk* loaded(std::string_view path) const;

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  Mix_Chunk* chunk(std::string_view path);
  int freeChannel();
  void applyVolume(int channel);

  std::filesystem::path root_;
  bool audioSubsystem_ = false;
  bool open_ = false;
  bool holding_ = false;
  std::vector<std::string> queued_;  // preloads held back
  float volume_ = 1.0f;
  std::vector<float> gains_;  // per channel: the gain of what it plays
  std::unordered_map<std::string, ChunkPtr, Hash, std::equal_to<>> chunks_;  // null = silent
};

}  // namespace ro::sdl
