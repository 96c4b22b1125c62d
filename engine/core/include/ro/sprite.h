// A node that draws one image, sized to it.
#pragma once

#include <memory>
#include <string_view>

#include "ro/image.h"
#include "ro/node.h"

namespace ro {

class Sprite : public Node {
 public:
  Sprite(Engine& engine, ImageRef image);
  static std::shared_ptr<Sprite> create(Engine& engine, std::string_view imagePath);
  const char* typeName() const override { return "Sprite"; }

  const ImageRef& image() const { return image_; }
  // Changes the picture and takes its size as the content size.
  void setImage(ImageRef image);
  void appendQuad(DrawList& out, const Affine& world, float alphaScale) const override;

 private:
  ImageRef image_;
};

}  // namespace ro
