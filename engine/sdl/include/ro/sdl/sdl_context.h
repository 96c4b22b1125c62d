// Keeps SDL, SDL_image (PNG) and SDL_ttf initialised for as long as it lives. Contexts nest:
// each one releases only what it started, so tests may hold several in one process.
#pragma once

#include <optional>
#include <string>

namespace ro::sdl {

struct SdlSubsystems {
  bool video = false;
  // The audio subsystem is a convenience here: a missing device is not an error of the
  // context, SdlSound reports it and the game plays silently.
  bool audio = false;
  // Game controllers: none is no error either; the game then plays with mouse and keyboard.
  bool gamepads = false;
  // Off: a failure is only kept in error(), for the caller to tell once it knows whether an
  // earlier problem (a damaged file found meanwhile) should be told instead.
  bool tellFailure = true;
};

class SdlContext {
 public:
  // Never throws: on failure error() holds the one line also written to stderr (unless asked
  // not to), and what did start is released again by the destructor.
  explicit SdlContext(SdlSubsystems what = {});
  ~SdlContext();
  SdlContext(const SdlContext&) = delete;
  SdlContext& operator=(const SdlContext&) = delete;

  bool ok() const { return !error_.has_value(); }
  const std::optional<std::string>& error() const { return error_; }
  bool hasVideo() const { return video_; }
  bool hasAudio() const { return audio_; }
  bool hasGamepads() const { return gamepads_; }

 private:
  void fail(std::string message);

  std::optional<std::string> error_;
  bool tellFailure_ = true;
  bool video_ = false;
  bool audio_ = false;
  bool gamepads_ = false;
  bool image_ = false;
  bool ttf_ = false;
};

}  // namespace ro::sdl
