#include "ro/sdl/sdl_sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "quiet_stderr.h"
#include "ro/stderr_line.h"

namespace ro::sdl {
namespace {

// SDL_mixer keeps the whole buffer its converter worked in: for the game's mono effects on a
// stereo device that is twice the samples the chunk holds. What lies beyond them is given back;
// the chunk's buffer is SDL's to free (SDL_free), as SDL_realloc's result is.
void fitToSamples(Mix_Chunk& chunk) {
  if (chunk.allocated == 0 || chunk.alen == 0) return;
  if (void* fitted = SDL_realloc(chunk.abuf, chunk.alen)) chunk.abuf = static_cast<Uint8*>(fitted);
}

}  // namespace

SdlSound::SdlSound(std::filesystem::path assetRoot, int channels) : root_(std::move(assetRoot)) {
  std::string problem;
  {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      problem = std::string("SDL could not start audio (") + SDL_GetError() + ")";
    } else {
      audioSubsystem_ = true;
      if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        problem = std::string("SDL_mixer could not open audio (") + Mix_GetError() + ")";
      } else {
        open_ = true;
      }
    }
  }
  if (!open_) {
    writeStderrLine("no audio device: " + problem + "; the game plays silently");
    return;
  }
  gains_.assign(static_cast<std::size_t>(Mix_AllocateChannels(std::max(1, channels))), 1.0f);
  setVolume(volume_);
}

SdlSound::~SdlSound() {
  if (open_) {
    Mix_HaltChannel(-1);
    chunks_.clear();  // chunks go before the device they play on
    Mix_CloseAudio();
  }
  if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlSound::chunk(std::string_view path) {
  auto it = chunks_.find(path);
  if (it != chunks_.end()) return it->second.get();
  const std::filesystem::path file = root_ / path;
  ChunkPtr loaded(Mix_LoadWAV(file.c_str()));
  if (loaded) {
    fitToSamples(*loaded);
  } else {
    writeStderrLine("cannot load sound " + file.string() + ": " + Mix_GetError() +
                    "; it stays silent");
  }
  Mix_Chunk* raw = loaded.get();
  chunks_.emplace(std::string(path), std::move(loaded));
  return raw;
}

const Mix_Chunk* SdlSound::loaded(std::string_view path) const {
  const auto it = chunks_.find(path);
  return it != chunks_.end() ? it->second.get() : nullptr;
}

void SdlSound::preload(std::string_view path) {
  if (!open_) return;
  if (holding_) {
    queued_.emplace_back(path);
  } else {
    chunk(path);
  }
}

void SdlSound::holdPreloads() { holding_ = true; }

void SdlSound::releasePreloads() {
  holding_ = false;
  for (const std::string& path : queued_) chunk(path);
  queued_.clear();
}

int SdlSound::freeChannel() {
  for (int c = 0; c < channels(); ++c) {
    if (Mix_Playing(c) == 0) return c;
  }
  if (channels() >= kMaxChannels) return -1;
  // Every channel busy: grow, and give the new channels the effects volume, since SDL_mixer
  // starts them at full volume.
  const int before = channels();
  const int now = Mix_AllocateChannels(std::min(kMaxChannels, before * 2));
  gains_.resize(static_cast<std::size_t>(now), 1.0f);
  for (int c = before; c < now; ++c) applyVolume(c);
  return now > before ? before : -1;
}

void SdlSound::play(std::string_view path, bool loop, float /*pitch*/, float pan, float gain) {
  if (!open_) return;
  Mix_Chunk* sound = chunk(path);
  if (!sound) return;
  // Volume and panning are set on the channel before it starts, so no buffer is mixed with
  // what its previous sound had.
  const int channel = freeChannel();
  if (channel < 0) return;
  gains_[static_cast<std::size_t>(channel)] = std::clamp(gain, 0.0f, 1.0f);
  applyVolume(channel);
  pan = std::clamp(pan, -1.0f, 1.0f);
  const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
  const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
  // Full left and right removes the effect, so a centred play undoes an earlier pan.
  Mix_SetPanning(channel, left, right);
  Mix_PlayChannel(channel, sound, loop ? -1 : 0);
}

void SdlSound::applyVolume(int channel) {
  const float v = volume_ * gains_[static_cast<std::size_t>(channel)];
  Mix_Volume(channel, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

void SdlSound::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (!open_) return;
  for (int c = 0; c < channels(); ++c) applyVolume(c);
}

void SdlSound::stopAllMusic() {
  if (open_) Mix_HaltMusic();
}

}  // namespace ro::sdl
