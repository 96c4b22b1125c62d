/*
 * Turns the running scene, its node tree and a transition under way into JSON for the `dump`
 * command. dumpStage writes the stage's own facts and calls dumpNode on each top-level node, which
 * calls itself for the children; toLine then makes one line of the result. Missing things are
 * written as null, so a reader finds the same keys on every stage.
 */
#include "ro/headless/scene_dump.h"

#include "decimal_text.h"
#include "ro/label.h"
#include "ro/sprite.h"

namespace ro::headless {

namespace {

// Through the float's own shortest decimal, so the double nlohmann prints is that decimal.
double shortest(float f) { return shortestDecimal(f); }

// Both numbers go through shortest, so 0.1f prints as 0.1 and not as the 0.10000000149011612 that
// plain widening to double would give.
Json pair(float a, float b) { return Json::array({shortest(a), shortest(b)}); }

}  // namespace

Json dumpNode(const Node& node) {
  Json j;
  j["type"] = node.typeName();
  // Only sprites have an "image" key and only labels a "text" key; a sprite without an image still
  // gets the key, as null.
  if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
    j["image"] = sprite->image() ? Json(sprite->image()->path) : Json(nullptr);
  } else if (const auto* label = dynamic_cast<const Label*>(&node)) {
    j["text"] = label->text();
  }
  j["tag"] = node.tag() == Node::kNoTag ? Json(nullptr) : Json(node.tag());
  j["z"] = node.zOrder();
  j["x"] = shortest(node.position().x);
  j["y"] = shortest(node.position().y);
  j["anchor"] = pair(node.anchor().x, node.anchor().y);
  j["size"] = pair(node.contentSize().w, node.contentSize().h);
  j["scale"] = pair(node.scaleX(), node.scaleY());
  j["rotation"] = shortest(node.rotation());
  j["visible"] = node.visible();
  j["opacity"] = node.opacity();
  const Color3 c = node.color();
  j["color"] = Json::array({c.r, c.g, c.b});
  j["flipY"] = node.flipY();
  const Rect box = node.boundingBox();
  j["box"] =
      Json::array({shortest(box.minX), shortest(box.minY), shortest(box.maxX), shortest(box.maxY)});
  Json children = Json::array();
  // Depth first, in the order children() gives; the recursion goes as deep as the tree.
  for (const auto& child : node.children()) children.push_back(dumpNode(*child));
  j["children"] = std::move(children);
  return j;
}

Json dumpStage(const Stage& stage) {
  Json j;
  const auto& scene = stage.runningScene();
  j["scene"] = scene ? Json(scene->name()) : Json(nullptr);
  if (const auto& t = stage.transition()) {
    Json tj;
    tj["kind"] = transitionName(t->kind);
    tj["seconds"] = t->seconds;
    tj["from"] = t->from ? Json(t->from->name()) : Json(nullptr);
    j["transition"] = std::move(tj);
  } else {
    j["transition"] = nullptr;
  }
  // Without a running scene this stays an empty array, not null.
  Json nodes = Json::array();
  if (scene) {
    for (const auto& child : scene->children()) nodes.push_back(dumpNode(*child));
  }
  j["nodes"] = std::move(nodes);
  return j;
}

std::string toLine(const Json& json) {
  // Indent -1 keeps everything on one line. The replace handler puts U+FFFD where a string holds
  // invalid UTF-8, where nlohmann's default would throw and end the run.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace ro::headless
