// A line of text kept to a width: whole when it fits, else cut after as many characters as fit
// with "..." after them. The cut depends only on the text and the measure, so a name looks the
// same on every frame and at every window size when it is measured on the canvas.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ro::bridge {

inline constexpr std::string_view kCutMark = "...";

// `widthOf` measures a UTF-8 line; the cut never splits a character.
std::string fitToWidth(std::string_view utf8, float width,
                       const std::function<float(std::string_view)>& widthOf);

}  // namespace ro::bridge
