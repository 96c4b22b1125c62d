#include "ro/headless/trace.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace ro::headless {

void Trace::attach(Stage& stage) {
  stage_ = &stage;
  stage.onSceneChange = [this](const Scene& scene, TransitionKind kind, double seconds) {
    char secs[32];
    std::snprintf(secs, sizeof secs, "%.1f", seconds);
    line("scene " + scene.name() + " " + transitionName(kind) + " " + secs);
  };
  stage.onEnd = [this] { line("quit"); };
}

void Trace::line(std::string_view words) {
  out_ << (stage_ != nullptr ? stage_->tickIndex() : 0) << ' ';
  for (std::size_t at = words.find_first_of("\r\n"); at != std::string_view::npos;
       at = words.find_first_of("\r\n")) {
    out_ << words.substr(0, at) << (words[at] == '\n' ? "\\n" : "\\r");
    words.remove_prefix(at + 1);
  }
  out_ << words << '\n';
}

}  // namespace ro::headless
