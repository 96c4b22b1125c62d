// Sizes labels without a font: 0.6 × the font size per character plus the outline on both
// sides, the font size plus the outline high. Close enough to lay a screen out.
#pragma once

#include "ro/services.h"

namespace ro::null {

class EstimatedTextMeasurer final : public TextMeasurer {
 public:
  Size measure(const TextStyle& style) override;
};

}  // namespace ro::null
