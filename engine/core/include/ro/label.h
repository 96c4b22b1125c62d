// A line of text in a TrueType font with an outline, sized to the rendered text.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ro/node.h"
#include "ro/services.h"

namespace ro {

class Label : public Node {
 public:
  Label(Engine& engine, TextStyle style);
  static std::shared_ptr<Label> create(Engine& engine, std::string_view text,
                                       std::string_view fontPath, float fontSize);
  const char* typeName() const override { return "Label"; }

  const std::string& text() const { return style_.text; }
  void setText(std::string_view text);
  // Black outline of the given width, in points (0 = none).
  void setOutlineWidth(int width);
  const TextStyle& style() const { return style_; }
  void appendQuad(DrawList& out, const Affine& world, float alphaScale) const override;

 private:
  void remeasure();
  TextStyle style_;
};

}  // namespace ro
