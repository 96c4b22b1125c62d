// The functions of js/ro_web.js the backend calls.
#pragma once

#include <cstdlib>
#include <memory>

namespace ro::web {
// What a call below returns malloc'd, freed once the backend has read it.
using Malloced = std::unique_ptr<char, decltype(&std::free)>;
}  // namespace ro::web

extern "C" {
void ro_web_sound_preload(const char* path);
void ro_web_sound_play(const char* path, int loop, float pitch, float pan, float gain);
void ro_web_sound_volume(float volume);
void ro_web_sound_stop_music();
void ro_web_log(const char* line);

char* ro_web_store_load(const char* prefix);        // "KEY=VALUE\n" lines, malloc'd
int ro_web_store_save(const char* key, int value);  // the whole key, its prefix included
// A file's bytes (malloc'd, *size of them), or null when it is absent, holds more than maxBytes
// or is no byte string.
char* ro_web_shelf_read(const char* key, int maxBytes, int* size);
// Null when kept; else why not (malloc'd).
char* ro_web_shelf_write(const char* key, const char* bytes, int size);
// What follows `prefix` in each stored key that starts with it, one a line (malloc'd), or null.
char* ro_web_shelf_list(const char* prefix);
void ro_web_shelf_remove(const char* key);

// The shared leaderboard's side of the page: crypto.getRandomValues, crypto.subtle.digest and
// fetch(). Each answer comes back later as a call of its own (web_online.cpp); none blocks.
int ro_web_random(unsigned char* bytes, int count);  // 0: the browser has no random source
int ro_web_can_digest();                             // 0: no crypto.subtle (an insecure page)
// Later ro_web_online_digested(request, hex).
void ro_web_sha256(int request, const char* bytes, int size);
// Later ro_web_online_answered(request, status, body); a null body is a GET.
void ro_web_fetch(int request, const char* url, const char* body);
// Later ro_web_online_wake(), once.
void ro_web_wake_after(int milliseconds);

void ro_web_banner(int shown);
void ro_web_submit_score(const char* id, int score);
// `heading` above the rows: the shared board's rows as JSON ([{"rank","name","total","you"} or
// null for the gap]), or null for the page's own local list. `open` 0 only refreshes an overlay
// that is open.
void ro_web_show_leaderboards(const char* id, const char* heading, const char* rows, int open);
void ro_web_bridge_trace(const char* words);

int ro_web_image_texture(const char* path);  // 0 (the white texture) for an image not decoded
int ro_web_max_texture_size();
int ro_web_atlas_page(int size);  // a transparent size × size texture
// The image's texels with their first at (x, y) and a frame of one texel repeating its edge;
// 0 when the page has no such image decoded.
int ro_web_atlas_put(int page, const char* path, int x, int y);
int ro_web_text_texture(const char* text, const char* font, float size, int outline, int width,
                        int height);
void ro_web_release_texture(int texture);
void ro_web_draw(const float* vertices, int vertexCount, const int* runs, int runCount,
                 const float* pictures, int pictureCount, int clearR, int clearG, int clearB);
}
