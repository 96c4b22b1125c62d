#include "ro/headless/trace.h"

#include <algorithm>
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

namespace {
bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

// \n and \r keep the short form the trace has always used; other control bytes are \xNN.
void writeEscaped(std::ostream& out, char c) {
  if (c == '\n') {
    out << "\\n";
  } else if (c == '\r') {
    out << "\\r";
  } else {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
    out << escaped;
  }
}
}  // namespace

void Trace::line(std::string_view words) {
  out_ << (stage_ != nullptr ? stage_->tickIndex() : 0) << ' ';
  // Runs of ordinary bytes go out whole: the trace of a long run is mostly such lines.
  for (auto at = std::find_if(words.begin(), words.end(), isControl); at != words.end();
       at = std::find_if(words.begin(), words.end(), isControl)) {
    out_ << words.substr(0, static_cast<std::size_t>(at - words.begin()));
    writeEscaped(out_, *at);
    words.remove_prefix(static_cast<std::size_t>(at - words.begin()) + 1);
  }
  out_ << words << '\n';
}

}  // namespace ro::headless
