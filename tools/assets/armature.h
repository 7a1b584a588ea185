// Builds skeletal-animation exports in the format of docs/formats.md ("pebblox-armature").
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace assets::arm {

// One bone with its rest pose. The parent is given by name, and the defaults mean centred anchor,
// no rotation and natural size.
struct Bone {
    std::string name, parent, image;
    double x = 0, y = 0;
    int z = 0;
    double anchorX = 0.5, anchorY = 0.5;
    double rotation = 0, scaleX = 1, scaleY = 1;
};

// One moment on a track. An unset field is left out of the JSON, which differs from a field set to
// 0: that one is written.
struct Key {
    double t;
    std::optional<double> x, y, rotation, scaleX, scaleY, opacity;
    std::optional<std::string> image;
};

struct Track {
    std::string bone;
    std::vector<Key> keys;
};

struct Animation {
    std::string name;
    // The duration and the loop flag have no defaults, so whoever builds an animation must set
    // both.
    double duration;
    bool loop;
    std::vector<Track> tracks;
};

struct Armature {
    std::string name;
    double box[4];  // x, y, width, height (y up, origin at the node)
    std::vector<Bone> bones;
    std::vector<Animation> animations;
};

// Rounds to 1/1000 so the text is short and stable.
inline double r3(double v) {
    // The cast cuts towards zero, so half a unit is added away from zero first: 1.2346 becomes
    // 1234.6, then 1235.1, then 1235, giving 1.235. The value times 1000 must fit in a long long.
    double r = static_cast<double>(static_cast<long long>(v * 1000 + (v < 0 ? -0.5 : 0.5))) / 1000;
    return r == 0 ? 0 : r;
}

// Builds the whole document in memory, from the keys outwards to the armatures. ordered_json keeps
// the order of insertion, so the order of these statements is the order in the text, and equal
// input gives equal text.
inline std::string toJson(const std::vector<Armature>& list) {
    using J = nlohmann::ordered_json;
    J doc;
    doc["format"] = "pebblox-armature";
    doc["version"] = 1;
    // Starting from an explicit array writes an empty list as [] and not as null; the inner lists
    // do the same.
    J arms = J::array();
    for (const Armature& a : list) {
        J ja;
        ja["name"] = a.name;
        ja["box"] = {r3(a.box[0]), r3(a.box[1]), r3(a.box[2]), r3(a.box[3])};
        J bones = J::array();
        for (const Bone& b : a.bones) {
            J jb;
            jb["name"] = b.name;
            jb["parent"] = b.parent;
            jb["image"] = b.image;
            jb["x"] = r3(b.x);
            jb["y"] = r3(b.y);
            jb["z"] = b.z;
            jb["anchor"] = {r3(b.anchorX), r3(b.anchorY)};
            // Rotation and scale are written only when they differ from the Bone defaults, so a
            // reader must assume 0 and 1 for absent fields.
            if (b.rotation != 0) jb["rotation"] = r3(b.rotation);
            if (b.scaleX != 1) jb["scaleX"] = r3(b.scaleX);
            if (b.scaleY != 1) jb["scaleY"] = r3(b.scaleY);
            bones.push_back(jb);
        }
        ja["bones"] = bones;
        J anims = J::array();
        for (const Animation& an : a.animations) {
            J jan;
            jan["name"] = an.name;
            jan["duration"] = r3(an.duration);
            jan["loop"] = an.loop;
            J tracks = J::array();
            for (const Track& t : an.tracks) {
                J jt;
                jt["bone"] = t.bone;
                J keys = J::array();
                for (const Key& k : t.keys) {
                    J jk;
                    jk["t"] = r3(k.t);
                    // This tests whether a value is present, not whether it is non-zero, so a key
                    // that moves x to 0 is kept.
                    if (k.x) jk["x"] = r3(*k.x);
                    if (k.y) jk["y"] = r3(*k.y);
                    if (k.rotation) jk["rotation"] = r3(*k.rotation);
                    if (k.scaleX) jk["scaleX"] = r3(*k.scaleX);
                    if (k.scaleY) jk["scaleY"] = r3(*k.scaleY);
                    if (k.opacity) jk["opacity"] = r3(*k.opacity);
                    if (k.image) jk["image"] = *k.image;
                    keys.push_back(jk);
                }
                jt["keys"] = keys;
                tracks.push_back(jt);
            }
            jan["tracks"] = tracks;
            anims.push_back(jan);
        }
        ja["animations"] = anims;
        arms.push_back(ja);
    }
    doc["armatures"] = arms;
    // Indents by one space a level. dump() throws if a name is not valid UTF-8.
    return doc.dump(1) + "\n";
}

}  // namespace assets::arm
