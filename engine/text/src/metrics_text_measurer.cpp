/*
 * Sizes a label from a table of its font's metrics, without drawing it. tableFor() loads a font's
 * table from under the asset root at the first request and keeps it in tables_; measure() picks
 * the entry for the rounded point size, lays the text out with it and adds the outline. A label
 * that cannot be sized gets a default Size.
 */
#include "ro/text/metrics_text_measurer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "ro/stderr_line.h"

namespace ro::text {

namespace {
// The desktop opens a font at the whole point size nearest the label's.
int pointSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }
}  // namespace

MetricsTextMeasurer::MetricsTextMeasurer(std::filesystem::path assetRoot)
    : root_(std::move(assetRoot)) {}

MetricsTextMeasurer::MetricsTextMeasurer(std::string fontPath, FontMetrics metrics) {
  tables_.emplace(std::move(fontPath), std::move(metrics));
}

const FontMetrics* MetricsTextMeasurer::tableFor(const std::string& fontPath) {
  auto it = tables_.find(fontPath);
  // A failed load is stored too, as an empty optional, so a font's file is tried and complained of
  // once.
  if (it == tables_.end()) {
    const std::filesystem::path file = root_ / metricsPathOf(fontPath);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::optional<FontMetrics> table;
    if (!in) {
      writeStderrLine("cannot size labels of " + fontPath + ": cannot read " + file.string());
    } else if (auto parsed = parseFontMetrics(text.str()); parsed.error) {
      writeStderrLine("cannot size labels of " + fontPath + ": " + file.string() + " " +
                      *parsed.error);
    } else {
      table = std::move(parsed.metrics);
    }
    it = tables_.emplace(fontPath, std::move(table)).first;
  }
  return it->second ? &*it->second : nullptr;
}

Size MetricsTextMeasurer::measure(const TextStyle& style) {
  if (style.text.empty()) return {};
  const FontMetrics* table = tableFor(style.fontPath);
  if (!table) return {};
  // 12.4 looks up 12 and 12.5 looks up 13; a table without that very size gives no line, as no
  // neighbouring size is tried.
  const int points = pointSize(style.fontSize);
  const auto size = table->sizes.find(points);
  std::optional<Size> line;
  if (size != table->sizes.end()) line = layoutLine(size->second, style.text);
  if (!line) {
    const std::string what = style.fontPath + " at " + std::to_string(points) + " points";
    // Keyed by font and size, so only the first label that fails there is named.
    if (told_.insert(what).second) {
      writeStderrLine("no metrics for \"" + style.text + "\" in " + what +
                      ": the label measures nothing");
    }
    return {};
  }
  // The outline grows every glyph by its width on each side.
  const float grow = 2.0f * static_cast<float>(std::max(0, style.outlineWidth));
  // An outline of 2 adds 4 to both width and height; a negative one adds nothing.
  return {line->w + grow, line->h + grow};
}

}  // namespace ro::text
