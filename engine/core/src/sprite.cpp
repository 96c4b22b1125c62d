/*
 * Draws one image as a quad and keeps the content size equal to the image's; without an image the
 * size is zero and nothing is drawn.
 */
#include "ro/sprite.h"

#include "content_quad.h"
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
  DrawQuad q = contentQuad(*this, world, alphaScale);
  q.source = DrawQuad::Source::Image;
  // Borrowed from image_, which has to hold it while the list is in use.
  q.image = image_.get();
  out.quads.push_back(q);
}

}  // namespace ro
