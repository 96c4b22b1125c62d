#include "ro/text/metrics_text_measurer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ro/stderr_line.h"

namespace ro::text {

namespace {
// The desktop opens a font at the whole point size nearest the label's.
int pointSize(float size) { return std::max(1, static_cast<int>(std::lround(size))); }

// The whole file, or nothing when it cannot be read. C's streams rather than C++'s: without
// iostreams the browser's wasm is a fifth smaller, which a phone on a slow network waits for
// before the first frame.
std::optional<std::string> readText(const std::filesystem::path& file) {
  const std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"),
                                                              &std::fclose);
  if (!in) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;)
    text.append(chunk, n);
  if (std::ferror(in.get())) return std::nullopt;
  return text;
}
}  // namespace

MetricsTextMeasurer::MetricsTextMeasurer(std::filesystem::path assetRoot)
    : root_(std::move(assetRoot)) {}

MetricsTextMeasurer::MetricsTextMeasurer(std::string fontPath, FontMetrics metrics) {
  tables_.emplace(std::move(fontPath), std::move(metrics));
}

const FontMetrics* MetricsTextMeasurer::tableFor(const std::string& fontPath) {
  auto it = tables_.find(fontPath);
  if (it == tables_.end()) {
    const std::filesystem::path file = root_ / metricsPathOf(fontPath);
    const std::optional<std::string> text = readText(file);
    std::optional<FontMetrics> table;
    if (!text) {
      writeStderrLine("cannot size labels of " + fontPath + ": cannot read " + file.string());
    } else if (auto parsed = parseFontMetrics(*text); parsed.error) {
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
