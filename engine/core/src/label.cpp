/*
 * Draws a string as one quad. Each real change of the text or outline width measures the style
 * again and stores the result as the content size, so the node's transform follows the text.
 */
#include "ro/label.h"

#include "content_quad.h"
#include "ro/engine.h"

namespace ro {

Label::Label(Engine& engine, TextStyle style) : Node(engine), style_(std::move(style)) {
  remeasure();
}

std::shared_ptr<Label> Label::create(Engine& engine, std::string_view text,
                                     std::string_view fontPath, float fontSize) {
  return std::make_shared<Label>(
      engine, TextStyle{std::string(fontPath), fontSize, 0, std::string(text)});
}

void Label::setText(std::string_view text) {
  if (text == style_.text) return;
  style_.text = std::string(text);
  remeasure();
}

void Label::setOutlineWidth(int width) {
  if (width == style_.outlineWidth) return;
  style_.outlineWidth = width;
  remeasure();
}

void Label::remeasure() { setContentSize(engine().text().measure(style_)); }

void Label::appendQuad(DrawList& out, const Affine& world, float alphaScale) const {
  if (style_.text.empty()) return;
  DrawQuad q = contentQuad(*this, world, alphaScale);
  q.source = DrawQuad::Source::Text;
  // The quad borrows this label's style, so the label must stay alive and unchanged while the list
  // is in use.
  q.text = &style_;
  out.quads.push_back(q);
}

}  // namespace ro
