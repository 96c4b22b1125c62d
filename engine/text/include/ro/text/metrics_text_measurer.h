// Sizes labels from the metrics tables beside the fonts (font_metrics.h): the same sizes the
// desktop gets from its fonts, outline included, without a font engine.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "ro/services.h"
#include "ro/text/font_metrics.h"

namespace ro::text {

class MetricsTextMeasurer final : public TextMeasurer {
 public:
  explicit MetricsTextMeasurer(std::filesystem::path assetRoot);
  // A table given directly, for one font path.
  MetricsTextMeasurer(std::string fontPath, FontMetrics metrics);

  // Text the table cannot size (no table, a point size or character it lacks) measures zero
  // and is told once on stderr, as a font that does not load is on the desktop.
  Size measure(const TextStyle& style) override;

 private:
  const FontMetrics* tableFor(const std::string& fontPath);

  std::filesystem::path root_;
  std::map<std::string, std::optional<FontMetrics>, std::less<>> tables_;
  std::set<std::string> told_;
};

}  // namespace ro::text
