// The running scene as JSON, for the `dump` command: what is on screen, node by node.
//
// Floats are written as the shortest decimal that reads back as the same float (240.2f prints
// as 240.2, not 240.1999969482422); whole values keep a ".0" (400.0). Keys keep the order
// below, so a dump reads the same way every time.
#pragma once

#include <nlohmann/json.hpp>

#include "ro/node.h"
#include "ro/stage.h"

namespace ro::headless {

using Json = nlohmann::ordered_json;

// {"type", "image" | "text", "tag", "z", "x", "y", "anchor", "size", "scale", "rotation",
//  "visible", "opacity", "color", "flipY", "box", "children"}; tag is null when the node has
// none, box is in the parent's space, children are in drawing order.
Json dumpNode(const Node& node);

// {"scene": NAME | null, "transition": null | {"kind", "seconds", "from"}, "nodes": [...]}:
// during a transition the scene is the incoming one.
Json dumpStage(const Stage& stage);

// One line, invalid UTF-8 in label texts replaced rather than thrown on.
std::string toLine(const Json& json);

}  // namespace ro::headless
