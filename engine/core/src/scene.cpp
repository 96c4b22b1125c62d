/*
 * Builds layers and scenes as nodes sized to the design canvas. The size is read once, in the
 * constructor, so a later change of the display settings does not reach existing ones.
 */
#include "ro/scene.h"

#include "ro/engine.h"

namespace ro {

namespace {
// Screens cover the design canvas from its bottom-left corner.
void coverCanvas(Node& node) {
  node.setAnchor({0, 0});
  node.setContentSize(node.engine().displaySettings().designSize);
}
}  // namespace

Layer::Layer(Engine& engine) : Node(engine) { coverCanvas(*this); }

std::shared_ptr<Layer> Layer::create(Engine& engine) { return std::make_shared<Layer>(engine); }

Scene::Scene(Engine& engine, std::string name) : Node(engine), name_(std::move(name)) {
  coverCanvas(*this);
}

std::shared_ptr<Scene> Scene::create(Engine& engine, std::string_view name) {
  return std::make_shared<Scene>(engine, std::string(name));
}

}  // namespace ro
