/*
 * Turns an armature file's JSON text into ArmatureData and keeps the results registered by name.
 * addArmatureFileInfo checks the path, reads the text and calls parseArmatureFile, which checks
 * the header fields and hands the armature entries to Reader. Reader fills the bones, then links
 * them, then reads the animations, because tracks refer to bones by index. One fault makes the
 * whole file unusable, so the registry changes only after a complete parse. Its two maps must stay
 * in step: files_ lists the names a file brought, armatures_ holds the data. sampleTrack works on
 * finished tracks and relies on the key order Reader enforces.
 */
#include "engine/animation/armature_data.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/platform/log.h"
#include "engine/resources/file_system.h"

namespace px {

namespace {

using json = nlohmann::json;

constexpr const char* kFormat = "pebblox-armature";
// Compared for equality, so a file of version 0 or 2 is refused.
constexpr int kVersion = 1;

// Walks the document, stopping at the first fault with a message that says where it is
// ("armatures[0].bones[2].x: expected a number").
struct Reader {
    std::string path;
    // Empty until the first fault. It holds no file path; parseArmatureFile puts that in front.
    std::string error;

    // Returns false so that a caller can record a fault and leave in one statement. The first
    // message is kept, so a later call cannot replace it with a vaguer one.
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where.empty() ? what : where + ": " + what;
        return false;
    }

    // A number that fits a float (a larger one would turn infinite, or be undefined).
    static bool asFloat(const json& v, float& out) {
        if (!v.is_number()) return false;
        double d = v.get<double>();
        // Tested while the value is still a double: 1e39 is finite here but beyond FLT_MAX, about
        // 3.4e38.
        if (!std::isfinite(d) || std::fabs(d) > double(FLT_MAX)) return false;
        out = float(d);
        return true;
    }

    // A missing key is a success that leaves `out` alone, so the caller's value stands: the struct
    // default for a bone, the previous key's value for a track key.
    bool number(const json& obj, const char* key, const std::string& where, float& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_number()) return fail(where + "." + key, "expected a number");
        if (!asFloat(*it, out)) return fail(where + "." + key, "not a finite number");
        return true;
    }

    // Treats a missing key as number() does, so callers that require a name test for an empty
    // string afterwards.
    bool string(const json& obj, const char* key, const std::string& where, std::string& out) {
        auto it = obj.find(key);
        if (it == obj.end()) return true;
        if (!it->is_string()) return fail(where + "." + key, "expected a string");
        out = it->get<std::string>();
        return true;
    }

    // A picture named by the file, placed beside it; it may not leave the asset root.
    bool image(const json& obj, const std::string& where, std::string& out) {
        std::string name;
        if (!obj.contains("image")) return true;
        if (!string(obj, "image", where, name)) return false;
        // An explicit "" is not the same as a missing key: it clears the picture carried over from
        // the previous key, so a key can hide the bone's picture partway through an animation.
        if (name.empty()) {
            out.clear();
            return true;
        }
        ResolvedPath r = FileSystem::check(FileSystem::siblingPath(path, name));
        if (!r.ok()) return fail(where + ".image", "'" + name + "': " + r.error);
        out = r.relative;
        return true;
    }

    // Overwrites just the properties present in `obj`, so the caller must put the fallback values
    // in `p` first. Bones use it for the rest pose, which sits directly in the bone object, and
    // tracks use it for their keys.
    bool pose(const json& obj, const std::string& where, BonePose& p) {
        if (!number(obj, "x", where, p.x) || !number(obj, "y", where, p.y) ||
            !number(obj, "rotation", where, p.rotation) ||
            !number(obj, "scaleX", where, p.scaleX) || !number(obj, "scaleY", where, p.scaleY) ||
            !number(obj, "opacity", where, p.opacity) || !image(obj, where, p.image))
            return false;
        if (p.opacity < 0 || p.opacity > 255) return fail(where + ".opacity", "outside 0 to 255");
        return true;
    }

    // The parent stays a name here because it may appear later in the file; hierarchy() turns it
    // into an index once the bones are complete.
    bool bone(const json& b, const std::string& where, BoneData& out) {
        if (!b.is_object()) return fail(where, "expected an object");
        if (!string(b, "name", where, out.name)) return false;
        if (out.name.empty()) return fail(where + ".name", "missing or empty");
        if (!string(b, "parent", where, out.parent) || !number(b, "z", where, out.z) ||
            !pose(b, where, out.rest))
            return false;
        auto anchor = b.find("anchor");
        if (anchor != b.end()) {
            // The size test must come before the elements are read. Without an anchor the default
            // of 0.5, 0.5 stays.
            if (!anchor->is_array() || anchor->size() != 2 ||
                !asFloat((*anchor)[0], out.anchor.x) || !asFloat((*anchor)[1], out.anchor.y))
                return fail(where + ".anchor", "expected [x, y] of finite numbers");
        }
        return true;
    }

    bool track(const json& t, const std::string& where, const ArmatureData& arm, TrackData& out) {
        if (!t.is_object()) return fail(where, "expected an object");
        std::string boneName;
        if (!string(t, "bone", where, boneName)) return false;
        out.bone = arm.findBone(boneName);
        // A missing "bone" key also ends here: the name is then empty, and bone() has refused
        // empty names.
        if (out.bone < 0) return fail(where + ".bone", "no bone named '" + boneName + "'");
        auto keys = t.find("keys");
        if (keys == t.end() || !keys->is_array() || keys->empty())
            return fail(where + ".keys", "expected a non-empty array");
        // Starts the fill-in chain. With a rest pose of x = 5, a first key that sets y = 10 is
        // stored as (5, 10), and a second that sets x = 8 as (8, 10).
        BonePose carried = arm.bones[size_t(out.bone)].rest;
        double previous = 0;
        for (size_t i = 0; i < keys->size(); ++i) {
            const json& k = (*keys)[i];
            std::string at = where + ".keys[" + std::to_string(i) + "]";
            if (!k.is_object()) return fail(at, "expected an object");
            auto tt = k.find("t");
            if (tt == k.end() || !tt->is_number()) return fail(at + ".t", "expected a number");
            TrackKey key;
            key.t = tt->get<double>();
            if (!std::isfinite(key.t) || key.t < 0)
                return fail(at + ".t", "negative or not finite");
            // Equal times pass and give a sudden change: with keys at 1, 2, 2 and 4 the pose jumps
            // at 2. Descending times would break the binary search in sampleTrack.
            if (i > 0 && key.t < previous) return fail(at + ".t", "keys out of time order");
            previous = key.t;
            // Properties the key leaves out keep the previous key's values.
            key.pose = carried;
            if (!pose(k, at, key.pose)) return false;
            carried = key.pose;
            out.keys.push_back(std::move(key));
        }
        return true;
    }

    // Name and duration are required. A duration of 0 passes, a missing "loop" leaves it false,
    // and key times are not compared with the duration.
    bool animation(const json& a, const std::string& where, const ArmatureData& arm,
                   AnimationData& out) {
        if (!a.is_object()) return fail(where, "expected an object");
        if (!string(a, "name", where, out.name)) return false;
        if (out.name.empty()) return fail(where + ".name", "missing or empty");
        if (!a.contains("duration")) return fail(where + ".duration", "missing");
        if (!number(a, "duration", where, out.duration)) return false;
        if (out.duration < 0) return fail(where + ".duration", "negative");
        auto loop = a.find("loop");
        if (loop != a.end()) {
            if (!loop->is_boolean()) return fail(where + ".loop", "expected true or false");
            out.loop = loop->get<bool>();
        }
        auto tracks = a.find("tracks");
        if (tracks == a.end()) return true;
        if (!tracks->is_array()) return fail(where + ".tracks", "expected an array");
        std::set<int> seen;
        for (size_t i = 0; i < tracks->size(); ++i) {
            TrackData t;
            std::string at = where + ".tracks[" + std::to_string(i) + "]";
            if (!track((*tracks)[i], at, arm, t)) return false;
            // One track per bone, so a bone's pose at a given time has a single source.
            if (!seen.insert(t.bone).second)
                return fail(at + ".bone",
                            "second track for bone '" + arm.bones[size_t(t.bone)].name + "'");
            out.tracks.push_back(std::move(t));
        }
        return true;
    }

    // Links parents, refuses unknown parents and cycles, and works out both orders.
    bool hierarchy(ArmatureData& arm, const std::string& where) {
        for (size_t i = 0; i < arm.bones.size(); ++i) {
            BoneData& b = arm.bones[i];
            // A root keeps the default parentIndex of -1, which ends the climb below.
            if (b.parent.empty()) continue;
            b.parentIndex = arm.findBone(b.parent);
            if (b.parentIndex < 0)
                return fail(where + ".bones[" + std::to_string(i) + "].parent",
                            "no bone named '" + b.parent + "'");
        }
        std::vector<int> state(arm.bones.size(), 0);  // 0 new, 1 being placed, 2 placed
        for (size_t i = 0; i < arm.bones.size(); ++i) {
            // Climb to the first placed ancestor, then place the chain top-down.
            std::vector<int> chain;
            for (int b = int(i); b >= 0 && state[size_t(b)] != 2;
                 b = arm.bones[size_t(b)].parentIndex) {
                // State 1 can only come from the present climb, since finished chains are set to
                // 2. If A and B name each other as parent, the climb from A marks both and then
                // meets A again.
                if (state[size_t(b)] == 1)
                    return fail(where,
                                "bone '" + arm.bones[size_t(b)].name + "' is its own ancestor");
                state[size_t(b)] = 1;
                chain.push_back(b);
            }
            // The chain runs from bone to ancestor, so it is read backwards. With hand, arm and
            // body in file order, each the child of the next, the climb from hand collects 0, 1, 2
            // and parentsFirst becomes 2, 1, 0.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                state[size_t(*it)] = 2;
                arm.parentsFirst.push_back(*it);
            }
        }
        arm.drawOrder.resize(arm.bones.size());
        for (size_t i = 0; i < arm.bones.size(); ++i) arm.drawOrder[i] = int(i);
        // A stable sort keeps file order for equal z: z values of 2, 0, 2 give the order 1, 0, 2.
        std::stable_sort(arm.drawOrder.begin(), arm.drawOrder.end(), [&](int a, int b) {
            return arm.bones[size_t(a)].z < arm.bones[size_t(b)].z;
        });
        return true;
    }

    // On failure `out` is left partly filled, and the caller must drop it.
    bool armature(const json& a, const std::string& where, ArmatureData& out) {
        if (!a.is_object()) return fail(where, "expected an object");
        // removeArmatureFileInfo compares this with the path being removed to tell which file a
        // registered armature belongs to.
        out.file = path;
        if (!string(a, "name", where, out.name)) return false;
        if (out.name.empty()) return fail(where + ".name", "missing or empty");
        auto box = a.find("box");
        if (box == a.end()) return fail(where + ".box", "missing");
        // Types are tested before ranges so that a string in the box and a number too large for a
        // float get different messages.
        if (!box->is_array() || box->size() != 4 ||
            !std::all_of(box->begin(), box->end(), [](const json& v) { return v.is_number(); }))
            return fail(where + ".box", "expected [x, y, width, height]");
        if (!asFloat((*box)[0], out.box.origin.x) || !asFloat((*box)[1], out.box.origin.y) ||
            !asFloat((*box)[2], out.box.size.width) || !asFloat((*box)[3], out.box.size.height))
            return fail(where + ".box", "not finite");
        if (out.box.size.width < 0 || out.box.size.height < 0)
            return fail(where + ".box", "negative size");
        auto bones = a.find("bones");
        if (bones == a.end() || !bones->is_array())
            return fail(where + ".bones", "expected an array");
        for (size_t i = 0; i < bones->size(); ++i) {
            BoneData b;
            std::string at = where + ".bones[" + std::to_string(i) + "]";
            if (!bone((*bones)[i], at, b)) return false;
            // Tested before the bone is added, or it would find itself. Parents and tracks refer
            // to bones by name, so names must be unique.
            if (out.findBone(b.name) >= 0)
                return fail(at + ".name", "second bone named '" + b.name + "'");
            out.bones.push_back(std::move(b));
        }
        if (!hierarchy(out, where)) return false;
        auto animations = a.find("animations");
        if (animations == a.end()) return true;
        if (!animations->is_array()) return fail(where + ".animations", "expected an array");
        for (size_t i = 0; i < animations->size(); ++i) {
            AnimationData anim;
            std::string at = where + ".animations[" + std::to_string(i) + "]";
            if (!animation((*animations)[i], at, out, anim)) return false;
            // findAnimation returns the first match, so a second animation of the same name could
            // not be reached.
            if (out.findAnimation(anim.name))
                return fail(at + ".name", "second animation named '" + anim.name + "'");
            out.animations.push_back(std::move(anim));
        }
        return true;
    }
};

// Rotation goes through this too, with no wrap at 360: halfway from 350 to 10 degrees is 180. A
// short turn across 0 has to be written as 350 to 370.
float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}

}  // namespace

// Gives the index used by parentIndex, TrackData::bone and the order lists. Callers must test for
// -1 before using it as a size_t.
int ArmatureData::findBone(const std::string& n) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n) return int(i);
    return -1;
}

// The pointer leads into `animations`, so it is good only while this ArmatureData lives and that
// vector is unchanged.
const AnimationData* ArmatureData::findAnimation(const std::string& n) const {
    for (auto& a : animations)
        if (a.name == n) return &a;
    return nullptr;
}

BonePose sampleTrack(const TrackData& track, double t) {
    const auto& keys = track.keys;
    // Gives the default pose: scale 1, opacity 255, no picture. Tracks read from a file have at
    // least one key.
    if (keys.empty()) return {};
    // These two returns cover the ends, so below them one key lies at or before t and another
    // after it, and both `next` and `next - 1` are valid.
    if (t <= keys.front().t) return keys.front().pose;
    if (t >= keys.back().t) return keys.back().pose;
    // The last key at or before t (keys at equal times: the later one wins).
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](double time, const TrackKey& k) { return time < k.t; });
    const TrackKey& b = *next;
    const TrackKey& a = *(next - 1);
    // b.t is greater than t and a.t is not, so the divisor is positive even with keys at equal
    // times. For keys at 1 and 3 seconds and t = 1.5, f is 0.25, and x going from 10 to 30 gives
    // 15.
    float f = float((t - a.t) / (b.t - a.t));
    BonePose p;
    p.x = lerp(a.pose.x, b.pose.x, f);
    p.y = lerp(a.pose.y, b.pose.y, f);
    p.rotation = lerp(a.pose.rotation, b.pose.rotation, f);
    p.scaleX = lerp(a.pose.scaleX, b.pose.scaleX, f);
    p.scaleY = lerp(a.pose.scaleY, b.pose.scaleY, f);
    p.opacity = lerp(a.pose.opacity, b.pose.opacity, f);
    p.image = a.pose.image;
    return p;
}

ArmatureFile parseArmatureFile(std::string_view document, const std::string& path) {
    ArmatureFile result;
    json doc;
    try {
        doc = json::parse(document.begin(), document.end());
    } catch (const json::exception& e) {
        // e.what() reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
        // (or, for a number too large for a double, "[json.exception.out_of_range.406] number
        // overflow parsing '1e999'").
        std::string what = e.what();
        // Drops the library's bracketed tag; without the marker the message is used whole.
        size_t at = what.find("] ");
        result.error = path + ": " + (at == std::string::npos ? what : what.substr(at + 2));
        return result;
    }
    Reader reader{path, {}};
    // Armatures read before the fault are dropped too, so a result holds either the whole file or
    // an error.
    auto fail = [&](const std::string& what) {
        result.armatures.clear();
        result.error = path + ": " + what;
        return result;
    };
    if (!doc.is_object()) return fail("expected a JSON object at the top");
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || format->get<std::string>() != kFormat)
        return fail(std::string("format: expected \"") + kFormat + "\"");
    auto version = doc.find("version");
    // The number must be written as an integer: the JSON library reads 1.0 as a float, which is
    // refused.
    if (version == doc.end() || !version->is_number_integer())
        return fail("version: expected an integer");
    if (version->get<int64_t>() != kVersion)
        return fail("version " + std::to_string(version->get<int64_t>()) + " not supported");
    auto armatures = doc.find("armatures");
    if (armatures == doc.end() || !armatures->is_array() || armatures->empty())
        return fail("armatures: expected a non-empty array");
    // A repeated name is a fault within one file, while between files the later one replaces the
    // earlier.
    std::set<std::string> names;
    for (size_t i = 0; i < armatures->size(); ++i) {
        auto data = std::make_shared<ArmatureData>();
        std::string where = "armatures[" + std::to_string(i) + "]";
        if (!reader.armature((*armatures)[i], where, *data)) return fail(reader.error);
        if (!names.insert(data->name).second)
            return fail(where + ".name: second armature named '" + data->name + "'");
        result.armatures.push_back(std::move(data));
    }
    return result;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& path) {
    ResolvedPath where = FileSystem::check(path);
    if (!where.ok()) {
        log("armature file not loaded: '%s': %s", path.c_str(), where.error.c_str());
        return false;
    }
    // Keyed by the cleaned path, so another spelling that cleans to the same path counts as
    // registered. To read a changed file again, remove it first.
    if (files_.count(where.relative)) return true;
    std::string text, error;
    if (!FileSystem::readText(where.relative, text, error)) {
        log("armature file not loaded: '%s': %s", where.relative.c_str(), error.c_str());
        return false;
    }
    if (text.empty()) {
        log("armature file not loaded: '%s': empty file", where.relative.c_str());
        return false;
    }
    ArmatureFile file = parseArmatureFile(text, where.relative);
    if (!file.ok()) {
        log("armature file not loaded: %s", file.error.c_str());
        return false;
    }
    // The steps that can fail are done, so a refused file leaves both maps as they were.
    auto& names = files_[where.relative];
    for (auto& a : file.armatures) {
        names.push_back(a->name);
        armatures_[a->name] = a;
    }
    return true;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& path) {
    ResolvedPath where = FileSystem::check(path);
    if (!where.ok()) return;
    auto it = files_.find(where.relative);
    if (it == files_.end()) return;
    for (auto& name : it->second) {
        auto a = armatures_.find(name);
        // The name may now belong to another file. If a.json and b.json both hold "hero" and
        // b.json was added last, removing a.json leaves the "hero" of b.json in place.
        if (a != armatures_.end() && a->second->file == where.relative) armatures_.erase(a);
    }
    // Erased after the loop, which reads the name list inside this entry.
    files_.erase(it);
}

bool ArmatureDataManager::isFileLoaded(const std::string& path) const {
    ResolvedPath where = FileSystem::check(path);
    return where.ok() && files_.count(where.relative) > 0;
}

// The caller gets a share in the data and may keep it after the file is removed. An unknown name
// gives null.
std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(
    const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

}  // namespace px
