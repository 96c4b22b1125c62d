/*
 * Forwards each sound and log call straight to the page's JavaScript and keeps no state here; a
 * string_view is copied into a std::string first, because those functions take null-terminated
 * text.
 */
#include "ro/web/web_services.h"

#include <string>

#include "js_calls.h"

namespace ro::web {

void WebSound::preload(std::string_view path) { ro_web_sound_preload(std::string(path).c_str()); }

void WebSound::play(std::string_view path, bool loop, float pitch, float pan, float gain) {
  ro_web_sound_play(std::string(path).c_str(), loop ? 1 : 0, pitch, pan, gain);
}

void WebSound::setVolume(float volume) { ro_web_sound_volume(volume); }

void WebSound::stopAllMusic() { ro_web_sound_stop_music(); }

void ConsoleLog::write(std::string_view line) { ro_web_log(std::string(line).c_str()); }

}  // namespace ro::web
