// font-metrics FONT.ttf OUT.metrics: the metrics table of the font at the game's label sizes,
// for platforms without FreeType (engine/text). Run it again whenever the font changes.
#include <fstream>
#include <iostream>

#include "font_metrics/sdl_font_metrics.h"
#include "ro/sdl/sdl_context.h"
#include "ro/stderr_line.h"

int main(int argc, char** argv) {
  ro::setStderrProgramName("font-metrics");
  if (argc != 3) {
    ro::writeStderrLine("usage: font-metrics FONT.ttf OUT.metrics");
    return 2;
  }
  ro::sdl::SdlContext sdl;
  if (!sdl.ok()) return 1;
  const std::filesystem::path font = argv[1];
  const auto metrics = font_metrics::measureFontMetrics(font, font_metrics::kGameLabelSizes,
                                                        font_metrics::kLabelCharacters);
  if (!metrics) return 1;
  std::ofstream out(argv[2], std::ios::binary);
  out << ro::text::formatFontMetrics(*metrics, font.filename().string());
  if (!out.flush()) {
    ro::writeStderrLine(std::string("cannot write ") + argv[2]);
    return 1;
  }
  return 0;
}
