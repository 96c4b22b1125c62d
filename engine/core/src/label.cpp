#include "ro/label.h"

#include "ro/draw_list.h"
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
  const Size s = contentSize();
  DrawQuad q;
  q.source = DrawQuad::Source::Text;
  q.text = &style_;
  q.corners[0] = world.apply({0, 0});
  q.corners[1] = world.apply({s.w, 0});
  q.corners[2] = world.apply({s.w, s.h});
  q.corners[3] = world.apply({0, s.h});
  q.color = color();
  q.alpha = static_cast<std::uint8_t>(static_cast<float>(opacity()) * alphaScale + 0.5f);
  out.quads.push_back(q);
}

}  // namespace ro
