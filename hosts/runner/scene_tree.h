// The running scene as data: what the automation protocol answers for "tree", "find" and
// "find-frame". Reads the scene graph only; call it on the game-loop thread.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace pebblox {

// The node's class as a tester reads it: "Sprite", "Label", "MapScene1" (no namespace).
std::string nodeClass(const px::Node& node);
// The picture a node shows: its sprite frame's name, else the file (relative to the pack) of
// its texture; nullopt for nodes that show no picture (labels' generated text included).
std::optional<std::string> nodeFrame(const px::Node& node);
// The axis-aligned box around the node's transformed content, in design coordinates.
px::Rect worldBox(const px::Node& node);
// Whether the node and every ancestor are visible.
bool isShown(const px::Node& node);

// One node with every field of the protocol; its children (in draw order) when asked.
nlohmann::ordered_json describeNode(const px::Node& node, bool withChildren);

// The node reached from `root` by `tags`, child by child (the root itself for no tags), or
// nullptr with a sentence in `error` naming the tag that was not found.
const px::Node* findByTags(const px::Node& root, const std::vector<int>& tags, std::string& error);
// Every shown node under `root` (root included) whose picture is `frame`, in draw order.
std::vector<const px::Node*> nodesWithFrame(const px::Node& root, const std::string& frame);

}  // namespace pebblox
