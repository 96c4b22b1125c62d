/*
 * Sizes a label by arithmetic alone: ten characters at size 20 with outline 2 give 124 × 24.
 */
#include "ro/null/estimated_text_measurer.h"

namespace ro::null {

Size EstimatedTextMeasurer::measure(const TextStyle& s) {
  // Otherwise empty text would still get a height.
  if (s.text.empty()) return {0, 0};
  return {0.6f * s.fontSize * static_cast<float>(s.text.size()) + 2.0f * s.outlineWidth,
          s.fontSize + 2.0f * s.outlineWidth};
}

}  // namespace ro::null
