#include "ro/sprite.h"

#include "ro/draw_list.h"
#include "ro/engine.h"

namespace ro {

Sprite::Sprite(Engine& engine, ImageRef image) : Node(engine) { setImage(std::move(image)); }

std::shared_ptr<Sprite> Sprite::create(Engine& engine, std::string_view imagePath) {
  return std::make_shared<Sprite>(engine, engine.images().get(imagePath));
}

void Sprite::setImage(ImageRef image) {
  image_ = std::move(image);
  const Size size = image_ ? image_->size : Size{};
  if (size.w != contentSize().w || size.h != contentSize().h) setContentSize(size);
}

void Sprite::appendQuad(DrawList& out, const Affine& world, float alphaScale) const {
  if (!image_ || !image_->valid) return;
  const Size s = contentSize();
  DrawQuad q;
  q.source = DrawQuad::Source::Image;
  q.image = image_.get();
  q.corners[0] = world.apply({0, 0});
  q.corners[1] = world.apply({s.w, 0});
  q.corners[2] = world.apply({s.w, s.h});
  q.corners[3] = world.apply({0, s.h});
  q.color = color();
  q.alpha = static_cast<std::uint8_t>(static_cast<float>(opacity()) * alphaScale + 0.5f);
  q.flipY = flipY();
  out.quads.push_back(q);
}

}  // namespace ro
