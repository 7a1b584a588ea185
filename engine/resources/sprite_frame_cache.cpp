/*
 * Loads atlas files into named sprite frames and hands the frames out by name. An atlas path is
 * cleaned, its property list read, parseAtlas turns that into plain data, and the picture is
 * fetched from the texture cache before frames are made. Two maps must stay in step: one holds
 * frames with the atlas that owns them, the other the names each loaded atlas added, which also
 * marks it as loaded. Paths are cleaned before they serve as keys, so different spellings of one
 * path meet in the same entry.
 */
#include "engine/resources/sprite_frame_cache.h"

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/resources/image.h"
#include "engine/resources/plist.h"
#include "engine/resources/texture_cache.h"

namespace px {

namespace {

// Reads an integer key; `required` keys must be present. Returns false with `why` set.
bool readInt(const ValueMap& d, const char* key, bool required, int fallback, int& out,
             std::string& why) {
    const Value* v = d.find(key);
    if (!v) {
        if (required) {
            why = std::string("missing ") + key;
            return false;
        }
        out = fallback;
        return true;
    }
    auto i = v->toInteger();
    // Both ends are allowed, -16384 and 16384, which keeps the casts to int and later to float
    // exact. Negative values pass here because offsets may be negative; parseAtlas refuses them
    // for the other fields.
    if (!i || *i < -kMaxImageSide || *i > kMaxImageSide) {
        why = std::string("bad ") + key;
        return false;
    }
    out = int(*i);
    return true;
}

}  // namespace

// Has two levels of failure: a fault in the root, texture or frames entry sets `error` and ends
// the reading, while a fault in one frame adds to `problems` and the next frame is read. Touches
// no cache and does not log.
AtlasData parseAtlas(const Value& root, const std::string& atlasPath) {
    AtlasData data;
    if (!root.isDict()) {
        data.error = std::string("expected <dict> at root, found <") + root.typeName() + ">";
        return data;
    }
    const ValueMap& dict = root.asDict();
    const Value& texture = dict.at("texture");
    if (!texture.isString() || texture.asString().empty()) {
        data.error = "missing 'texture'";
        return data;
    }
    // The picture is named relative to the atlas: "ui/a.plist" with texture "a.png" gives
    // "ui/a.png".
    ResolvedPath picture =
        FileSystem::check(FileSystem::siblingPath(atlasPath, texture.asString()));
    if (!picture.ok()) {
        data.error = "texture '" + texture.asString() + "': " + picture.error;
        return data;
    }
    data.texturePath = picture.relative;
    const Value& frames = dict.at("frames");
    if (!frames.isDict()) {
        data.error = frames.isNull() ? "missing 'frames'" : "'frames' is not a <dict>";
        return data;
    }
    for (const auto& [name, value] : frames.asDict()) {
        if (!value.isDict()) {
            data.problems.push_back("'" + name + "': not a <dict>");
            continue;
        }
        const ValueMap& f = value.asDict();
        int x, y, w, h, sw, sh, ox, oy;
        std::string why;
        // The order matters: w and h are read before sourceW and sourceH, which fall back to them,
        // so a frame with w = 40 and no sourceW gets a source width of 40. The chain stops at the
        // first bad key, leaving `why` naming it and the later numbers unset.
        bool good =
            readInt(f, "x", true, 0, x, why) && readInt(f, "y", true, 0, y, why) &&
            readInt(f, "w", true, 0, w, why) && readInt(f, "h", true, 0, h, why) &&
            readInt(f, "sourceW", false, w, sw, why) && readInt(f, "sourceH", false, h, sh, why) &&
            readInt(f, "offsetX", false, 0, ox, why) && readInt(f, "offsetY", false, 0, oy, why);
        // Testing `good` first keeps unset numbers from being read and the first reason from being
        // overwritten.
        if (good && (x < 0 || y < 0)) why = "negative x or y", good = false;
        if (good && (w <= 0 || h <= 0)) why = "empty rectangle", good = false;
        if (good && (sw <= 0 || sh <= 0)) why = "empty source size", good = false;
        if (!good) {
            data.problems.push_back("'" + name + "': " + why);
            continue;
        }
        data.frames.push_back({name, Rect(float(x), float(y), float(w), float(h)),
                               Size(float(sw), float(sh)), Vec2(float(ox), float(oy))});
    }
    return data;
}

SpriteFrameCache::SpriteFrameCache(TextureCache& textures) : textures_(textures) {}

SpriteFrameCache::~SpriteFrameCache() = default;

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasPath) {
    ResolvedPath where = FileSystem::check(atlasPath);
    if (!where.ok()) {
        log("atlas not loaded: '%s': %s", atlasPath.c_str(), where.error.c_str());
        return false;
    }
    // An atlas that shows a placeholder counts as loaded too; it has to be removed before another
    // call will try its picture again.
    if (atlases_.count(where.relative)) return true;

    PlistResult plist = loadPlist(where.relative);
    if (!plist.ok()) {
        // The plist error already starts with the path.
        log("atlas not loaded: %s", plist.error.c_str());
        return false;
    }
    AtlasData data = parseAtlas(plist.value, where.relative);
    if (!data.ok()) {
        log("atlas not loaded: '%s': %s", where.relative.c_str(), data.error.c_str());
        return false;
    }

    std::string pictureError;
    RefPtr<Texture> texture = textures_.load(data.texturePath, pictureError);
    if (texture) {
        // Frames that reach outside the picture would sample beyond it: skip them.
        std::vector<AtlasFrame> inside;
        for (auto& f : data.frames) {
            // Checked here because parseAtlas does not know the picture's size. An edge exactly on
            // the border is fine: in a picture 100 wide, a right edge at 100 is kept and one at
            // 101 is skipped.
            if (f.rect.maxX() > float(texture->width()) || f.rect.maxY() > float(texture->height()))
                data.problems.push_back("'" + f.name + "': rectangle outside the picture");
            else
                inside.push_back(f);
        }
        data.frames = std::move(inside);
    } else {
        texture = TextureCache::makePlaceholder(data.texturePath);
    }

    // Creates the entry that marks the atlas as loaded, even if no frame is left. It comes after
    // the failure returns so that a failed atlas can be tried again.
    auto& names = atlases_[where.relative];
    for (auto& f : data.frames) {
        // The atlas rectangle has no meaning in a placeholder, so the whole placeholder is shown;
        // source size and offset still come from the atlas.
        Rect rect = texture->isPlaceholder()
                        ? Rect(0, 0, texture->size().width, texture->size().height)
                        : f.rect;
        auto frame = make<SpriteFrame>(texture, rect, f.sourceSize, f.offset, f.name);
        // Replaces a frame of the same name and takes over its ownership. The earlier atlas still
        // lists the name, which removeSpriteFramesFromFile allows for.
        frames_[f.name] = Entry{frame, where.relative};
        names.push_back(f.name);
    }

    // Writes at most one line: a missing picture is reported in place of the skipped frames.
    if (!pictureError.empty()) {
        log("atlas '%s': picture '%s' not loaded: %s; its frames show a placeholder",
            where.relative.c_str(), data.texturePath.c_str(), pictureError.c_str());
    } else if (!data.problems.empty()) {
        std::string list;
        for (auto& p : data.problems) list += (list.empty() ? "" : "; ") + p;
        log("atlas '%s': %zu frame(s) skipped: %s", where.relative.c_str(), data.problems.size(),
            list.c_str());
    }
    return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& atlasPath) {
    ResolvedPath where = FileSystem::check(atlasPath);
    if (!where.ok()) return;
    auto it = atlases_.find(where.relative);
    if (it == atlases_.end()) return;
    for (auto& name : it->second) {
        auto f = frames_.find(name);
        // If atlases A and B both added "hero", B last, removing A leaves B's frame alone.
        // Removing B erases it and does not bring A's back. The name may also be gone already
        // through removeSpriteFrameByName.
        if (f != frames_.end() && f->second.atlas == where.relative) frames_.erase(f);
    }
    atlases_.erase(it);
}

bool SpriteFrameCache::isAtlasLoaded(const std::string& atlasPath) const {
    ResolvedPath where = FileSystem::check(atlasPath);
    return where.ok() && atlases_.count(where.relative) > 0;
}

// Besides looking up, this calls want() on the frame's texture; hasFrame tests for a name without
// doing so.
RefPtr<SpriteFrame> SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) return nullptr;
    // A frame looked up is about to be shown: a picture whose decoding was put off starts now.
    if (Texture* t = it->second.frame->texture()) t->want();
    return it->second.frame;
}

// The placeholder frame is not stored, so each lookup of a missing name logs again, and a frame
// added later under that name is found normally.
RefPtr<SpriteFrame> SpriteFrameCache::findFrame(const std::string& name) const {
    if (auto f = getSpriteFrameByName(name)) return f;
    log("sprite frame not found: '%s' (no loaded atlas holds it)", name.c_str());
    RefPtr<Texture> t = TextureCache::makePlaceholder(name);
    return make<SpriteFrame>(t, Rect(0, 0, t->size().width, t->size().height), t->size(), Vec2{},
                             name);
}

void SpriteFrameCache::addSpriteFrame(RefPtr<SpriteFrame> frame, const std::string& name) {
    if (!frame) return;
    // The empty owner matches no loaded atlas, so removing an atlas leaves this frame in place,
    // even when it replaced one of that atlas's frames.
    frames_[name] = Entry{std::move(frame), {}};
}

// The atlas that added the frame still counts as loaded, so adding that atlas again does not
// restore it.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

// Both maps must be cleared together: an atlas left marked as loaded could not add its frames
// again.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    atlases_.clear();
}

}  // namespace px
