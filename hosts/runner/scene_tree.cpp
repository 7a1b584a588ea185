/*
 * Turns scene nodes into ordered JSON and finds nodes by tag path or by picture name. describeNode
 * and nodesWithFrame first ask isShown, which walks up the parents once; the recursions then carry
 * visibility downwards, so the walk is not repeated for each node. The node pointers returned are
 * borrowed from the scene graph and must not be kept beyond the life of their nodes.
 */
#include "hosts/runner/scene_tree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/sprite.h"
#include "engine/text/label.h"

namespace pebblox {

using json = nlohmann::ordered_json;

std::string nodeClass(const px::Node& node) {
    std::string name = node.typeName();
    // Cuts after the last "::": in "px::Sprite" it is found at 2, so four characters go and
    // "Sprite" is left.
    if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

std::optional<std::string> nodeFrame(const px::Node& node) {
    // A label's texture is its rendered text, not a picture of the pack.
    if (dynamic_cast<const px::Label*>(&node)) return std::nullopt;
    auto* sprite = dynamic_cast<const px::Sprite*>(&node);
    if (!sprite) return std::nullopt;
    // An empty name counts as no name: a nameless frame falls through to the texture, and a
    // nameless texture to nullopt, so a returned name is never empty.
    if (px::SpriteFrame* f = sprite->getSpriteFrame(); f && !f->name().empty()) return f->name();
    if (px::Texture* t = sprite->getTexture(); t && !t->name().empty()) return t->name();
    return std::nullopt;
}

px::Rect worldBox(const px::Node& node) {
    px::Size s = node.getContentSize();
    // The rectangle starts at the corner (0, 0) of the node's own space, so the anchor point plays
    // no part here.
    return node.nodeToWorldTransform().applyRect(px::Rect(0, 0, s.width, s.height));
}

bool isShown(const px::Node& node) {
    for (const px::Node* n = &node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

namespace {

// A float as JSON: a NaN or an infinity (a broken transform) would otherwise dump as null in
// one field and be silently dropped by clients; it is given as null on purpose here.
json number(float v) {
    return std::isfinite(v) ? json(double(v)) : json(nullptr);
}

void describeInto(const px::Node& node, bool shownAbove, bool withChildren, json& out) {
    // Differs from "visible" below a hidden parent: a visible child there has visible true and
    // shown false.
    bool shown = shownAbove && node.isVisible();
    px::Vec2 anchor = node.getAnchorPoint();
    px::Size size = node.getContentSize();
    // The world position of the anchor point, not of the corner: anchor (0.5, 0.5) on a 100 by 40
    // node transforms the local point (50, 20).
    px::Vec2 world =
        node.nodeToWorldTransform().apply({anchor.x * size.width, anchor.y * size.height});
    px::Rect box = worldBox(node);
    out["class"] = nodeClass(node);
    out["tag"] = node.getTag();
    out["z"] = node.getLocalZOrder();
    out["visible"] = node.isVisible();
    out["shown"] = shown;
    out["opacity"] = int(node.getOpacity());
    out["x"] = number(node.getPositionX());
    out["y"] = number(node.getPositionY());
    out["world"] = json::array({number(world.x), number(world.y)});
    out["box"] = json::array({number(box.origin.x), number(box.origin.y), number(box.size.width),
                              number(box.size.height)});
    out["scale"] = json::array({number(node.getScaleX()), number(node.getScaleY())});
    out["rotation"] = number(node.getRotation());
    auto frame = nodeFrame(node);
    out["frame"] = frame ? json(*frame) : json(nullptr);
    auto* label = dynamic_cast<const px::Label*>(&node);
    // Null means that the node is not a label; a label without text gives an empty string.
    out["text"] = label ? json(label->getString()) : json(nullptr);
    out["actions"] = node.getNumberOfRunningActions();
    // Leaves the "children" key out altogether, whereas a node described with children but having
    // none gets an empty array.
    if (!withChildren) return;
    json children = json::array();
    for (const auto& child : node.getChildren()) {
        json c = json::object();
        describeInto(*child, shown, true, c);
        children.push_back(std::move(c));
    }
    out["children"] = std::move(children);
}

void collectFrames(const px::Node& node, const std::string& frame,
                   std::vector<const px::Node*>& out) {
    if (!node.isVisible()) return;  // nothing under a hidden node is shown
    // A node without a picture gives nullopt, which equals no string, so even an empty `frame`
    // matches nothing. A parent is added before its children.
    if (nodeFrame(node) == frame) out.push_back(&node);
    for (const auto& child : node.getChildren()) collectFrames(*child, frame, out);
}

}  // namespace

json describeNode(const px::Node& node, bool withChildren) {
    json out = json::object();
    describeInto(node, isShown(node), withChildren, out);
    return out;
}

const px::Node* findByTags(const px::Node& root, const std::vector<int>& tags, std::string& error) {
    const px::Node* at = &root;
    std::string path;
    for (int tag : tags) {
        const px::Node* next = at->getChildByTag(tag);
        if (!next) {
            // For tags 3, 7 where 7 is missing, this reads "No child with tag 7 under tags [3].";
            // `path` holds only the tags already passed. On success `error` is left untouched.
            error = "No child with tag " + std::to_string(tag) + " under " +
                    (path.empty() ? std::string("the running scene") : "tags [" + path + "]") + ".";
            return nullptr;
        }
        path += (path.empty() ? "" : ", ") + std::to_string(tag);
        at = next;
    }
    return at;
}

std::vector<const px::Node*> nodesWithFrame(const px::Node& root, const std::string& frame) {
    std::vector<const px::Node*> out;
    // collectFrames looks only at the node and downwards, so a hidden ancestor of `root` has to be
    // ruled out here.
    if (isShown(root)) collectFrames(root, frame, out);
    return out;
}

}  // namespace pebblox
