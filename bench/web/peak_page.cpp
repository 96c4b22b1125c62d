// The game of the browser's drawing benchmark (peak.html, draw_bench.mjs): level 10 at the
// shower's peak over its whole course (bench/level/peak_moment.h, the moment the desktop's
// level_draw_bench draws), held there, and drawn on demand through the browser's real renderer.
// A frame is what a frame of the game is: the stage's draw list built, then presented through
// WebGL (engine/web). The page (web/page/game.js, as the game's page) has put the assets in the
// module's file system before this runs.
#include <emscripten.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "headless_game.h"
#include "level_inspector.h"
#include "peak_moment.h"
#include "ro/draw_list.h"
#include "ro/web/web_renderer.h"

namespace {

struct PeakPage {
  ro::bench::HeadlessGame game{10};
  ro::web::WebRenderer renderer{game.engine().text()};
  ro::DrawList frame;
  std::string described;
};

std::unique_ptr<PeakPage> peak;

// What a draw of this frame needs, with no engine: every quad's texture (an image's path, or a
// label's text and style at the size the game measures it), corners, tint, opacity and flip.
std::string describe(const ro::DrawList& list, ro::TextMeasurer& text) {
  using nlohmann::json;
  json quads = json::array();
  for (const ro::DrawQuad& q : list.quads) {
    json one;
    switch (q.source) {
      case ro::DrawQuad::Source::Image:
        if (q.image && q.image->valid) one["image"] = q.image->path;
        break;
      case ro::DrawQuad::Source::Text:
        if (q.text) {
          const ro::Size size = text.measure(*q.text);
          one["text"] = {{"text", q.text->text},     {"font", q.text->fontPath},
                         {"size", q.text->fontSize}, {"outline", q.text->outlineWidth},
                         {"width", size.w},          {"height", size.h}};
        }
        break;
      case ro::DrawQuad::Source::Solid:
        break;
    }
    json corners = json::array();
    for (const ro::Vec2& c : q.corners) corners.insert(corners.end(), {c.x, c.y});
    one["corners"] = std::move(corners);
    one["color"] = {q.color.r, q.color.g, q.color.b, q.alpha};
    one["flipY"] = q.flipY;
    quads.push_back(std::move(one));
  }
  return json{{"clear", {list.clearColor.r, list.clearColor.g, list.clearColor.b}},
              {"pictures", list.pictures.size()},
              {"quads", std::move(quads)}}
      .dump();
}

}  // namespace

extern "C" {

// One frame of the game at the peak: the draw list built and presented. Nothing ticks, so every
// frame draws the same picture.
EMSCRIPTEN_KEEPALIVE void ro_bench_frame() {
  peak->game.stage().buildDrawList(peak->frame);
  peak->renderer.present(peak->frame);
}

EMSCRIPTEN_KEEPALIVE int ro_bench_quads() { return static_cast<int>(peak->frame.quads.size()); }
EMSCRIPTEN_KEEPALIVE int ro_bench_draw_calls() {
  return static_cast<int>(peak->renderer.lastRuns());
}
EMSCRIPTEN_KEEPALIVE int ro_bench_flakes() {
  return static_cast<int>(game::LevelLayerInspector::flakes(peak->game.layer()));
}
EMSCRIPTEN_KEEPALIVE int ro_bench_course_pieces() {
  return static_cast<int>(game::LevelLayerInspector::coursePieces(peak->game.layer()));
}

// The frame for the plain WebGL page (plain.js), as JSON.
EMSCRIPTEN_KEEPALIVE const char* ro_bench_frame_json() {
  peak->described = describe(peak->frame, peak->game.engine().text());
  return peak->described.c_str();
}

// What game.js asks of any game it loads: the canvas in points, and somewhere for the page's
// input to go (here, nowhere: the moment is held as it is).
EMSCRIPTEN_KEEPALIVE void ro_web_touch(int, int, float, float) {}
EMSCRIPTEN_KEEPALIVE void ro_web_key(int) {}
EMSCRIPTEN_KEEPALIVE void ro_web_key_down(int, int) {}
EMSCRIPTEN_KEEPALIVE void ro_web_visibility(int, double) {}
EMSCRIPTEN_KEEPALIVE int ro_web_design_width() {
  return static_cast<int>(peak->game.engine().displaySettings().designSize.w);
}
EMSCRIPTEN_KEEPALIVE int ro_web_design_height() {
  return static_cast<int>(peak->game.engine().displaySettings().designSize.h);
}
}

int main() {
  peak = std::make_unique<PeakPage>();
  ro::bench::reachCoursePeak(peak->game);
  ro_bench_frame();  // textures made and labels drawn before any frame is timed
  return 0;
}
