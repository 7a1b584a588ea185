/*
 * Checks armature data from JSON text to lookup by name: parsing, sampling a track at a given
 * time, and registering files by path. The parsing tests for good and damaged files start from one
 * shared in-memory document, used as it is or spoiled in one place, and the registry test writes
 * variants of it to a temporary asset folder. Parse failures are expected as text in the result,
 * beginning with the file's path, and never together with partial data. Sampling is tested on a
 * track built by hand, so it doesn't depend on the parser.
 */
#include "engine/animation/armature_data.h"
#include "engine/resources/texture_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using json = nlohmann::json;

// Each call parses a new copy that a test may change freely. The bones are listed child first on
// purpose: hand hangs on arm, which comes later, and arm on body. Other tests address entries by
// position, such as bones[1] for body, bones[3] for hat and animations[0] for walk, so reordering
// them breaks the expected error texts.
json baseDocument() {
    return json::parse(R"({
      "format": "pebblox-armature", "version": 1,
      "armatures": [{
        "name": "hero", "box": [-50, 0, 100, 200],
        "bones": [
          {"name": "hand", "parent": "arm", "image": "", "x": 30, "y": 0, "z": 2},
          {"name": "body", "parent": "", "image": "hero/body.png", "x": 0, "y": 100, "z": 1},
          {"name": "arm", "parent": "body", "image": "hero/arm.png", "x": 20, "y": 10, "z": 2,
           "anchor": [0, 0.5], "rotation": 15, "scaleX": 2, "scaleY": 0.5, "opacity": 200},
          {"name": "hat", "parent": "body", "image": "../shared/hat.png", "x": 0, "y": 60}
        ],
        "animations": [
          {"name": "walk", "duration": 1.0, "loop": true, "tracks": [
            {"bone": "body", "keys": [{"t": 0, "x": 5}, {"t": 0.4, "y": 120, "image": "hero/b2.png"},
                                      {"t": 1.0, "x": 100, "opacity": 10}]}]},
          {"name": "still", "duration": 0}
        ]
      }]
    })");
}

// Picture paths are resolved against this file's folder, res/hero. So hero/arm.png becomes
// res/hero/hero/arm.png, and ../shared/hat.png becomes res/shared/hat.png. The folder's depth
// matters to the cases below that climb out of the root.
constexpr const char* kPath = "res/hero/hero.ExportJson";

TEST(ArmatureParse, ReadsBonesHierarchyAndDrawOrder) {
    ArmatureFile f = parseArmatureFile(baseDocument().dump(), kPath);
    ASSERT_TRUE(f.ok()) << f.error;
    ASSERT_EQ(f.armatures.size(), 1u);
    const ArmatureData& a = *f.armatures[0];
    EXPECT_EQ(a.name, "hero");
    EXPECT_EQ(a.file, kPath);
    EXPECT_EQ(a.box, Rect(-50, 0, 100, 200));
    ASSERT_EQ(a.bones.size(), 4u);

    const BoneData& arm = a.bones[size_t(a.findBone("arm"))];
    // The parent is stored as an index into bones in file order, not as a position in parentsFirst
    // or drawOrder.
    EXPECT_EQ(arm.parentIndex, a.findBone("body"));
    EXPECT_EQ(arm.anchor, Vec2(0, 0.5f));
    EXPECT_EQ(arm.rest.image, "res/hero/hero/arm.png");
    EXPECT_FLOAT_EQ(arm.rest.rotation, 15);
    EXPECT_FLOAT_EQ(arm.rest.scaleX, 2);
    EXPECT_FLOAT_EQ(arm.rest.scaleY, 0.5f);
    EXPECT_FLOAT_EQ(arm.rest.opacity, 200);
    const BoneData& hat = a.bones[size_t(a.findBone("hat"))];
    EXPECT_EQ(hat.rest.image, "res/shared/hat.png");
    // The hat gives neither anchor nor opacity, so this and the next check pin the defaults: the
    // centre of the picture and fully opaque.
    EXPECT_EQ(hat.anchor, Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(hat.rest.opacity, 255);
    // An empty image must stay empty and not be joined to the folder, which would turn a bone
    // without a picture into one with a bad path.
    EXPECT_TRUE(a.bones[size_t(a.findBone("hand"))].rest.image.empty());

    // Parents before children, whatever the file order.
    std::vector<int> placed(a.bones.size(), -1);
    // Inverts the list: parentsFirst gives the bone at each position, placed gives the position of
    // each bone. A bone missing from the list keeps -1 and fails the check below.
    for (size_t i = 0; i < a.parentsFirst.size(); ++i) placed[size_t(a.parentsFirst[i])] = int(i);
    for (size_t i = 0; i < a.bones.size(); ++i) {
        ASSERT_GE(placed[i], 0) << a.bones[i].name;
        if (a.bones[i].parentIndex >= 0) {
            EXPECT_LT(placed[size_t(a.bones[i].parentIndex)], placed[i]);
        }
    }
    // By z, equal z in file order: hat (0), body (1), hand (2, first in file), arm (2).
    std::vector<std::string> order;
    for (int i : a.drawOrder) order.push_back(a.bones[size_t(i)].name);
    EXPECT_EQ(order, (std::vector<std::string>{"hat", "body", "hand", "arm"}));
}

// Gaps in a key are filled while parsing, so a reader of the keys finds whole poses. The first key
// starts from the bone's rest pose and each later one from the key before it. Body rests at y 100,
// so the key at 0 has y 100, the key at 0.4 sets 120, and the key at 1.0 still has 120.
TEST(ArmatureParse, KeysCarryLeftOutPropertiesForward) {
    ArmatureFile f = parseArmatureFile(baseDocument().dump(), kPath);
    ASSERT_TRUE(f.ok()) << f.error;
    const AnimationData* walk = f.armatures[0]->findAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->duration, 1.0f);
    EXPECT_TRUE(walk->loop);
    ASSERT_EQ(walk->tracks.size(), 1u);
    const auto& keys = walk->tracks[0].keys;
    ASSERT_EQ(keys.size(), 3u);
    struct Expect {
        float t, x, y, opacity;
        const char* image;
    } expected[] = {
        {0, 5, 100, 255, "res/hero/hero/body.png"},    // y and image from the rest pose
        {0.4f, 5, 120, 255, "res/hero/hero/b2.png"},   // x from the key before
        {1.0f, 100, 120, 10, "res/hero/hero/b2.png"},  // y and image from the key before
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        // A tolerance is needed because the expected time is a float, and 0.4f is not exactly the
        // 0.4 of the document.
        EXPECT_NEAR(keys[i].t, expected[i].t, 1e-6);
        EXPECT_FLOAT_EQ(keys[i].pose.x, expected[i].x);
        EXPECT_FLOAT_EQ(keys[i].pose.y, expected[i].y);
        EXPECT_FLOAT_EQ(keys[i].pose.opacity, expected[i].opacity);
        EXPECT_FLOAT_EQ(keys[i].pose.scaleX, 1);
        EXPECT_EQ(keys[i].pose.image, expected[i].image);
    }
    // This animation leaves out both loop and tracks, which must read as false and empty. Its
    // duration of 0 is accepted; only a negative one is an error.
    const AnimationData* still = f.armatures[0]->findAnimation("still");
    ASSERT_NE(still, nullptr);
    EXPECT_FALSE(still->loop);
    EXPECT_TRUE(still->tracks.empty());
}

TEST(ArmatureParse, SamplesTracksBetweenKeys) {
    TrackData track;
    auto key = [](double t, float x, float rotation, const char* image) {
        TrackKey k;
        k.t = t;
        k.pose.x = x;
        k.pose.rotation = rotation;
        k.pose.image = image;
        return k;
    };
    // Two keys share the time 0.4 to make a jump. Up to that moment x heads for the first one's
    // 80, so 0.39 gives 78; at 0.4 exactly the later key wins and x is 10.
    track.keys = {key(0, 0, 0, "a"), key(0.4, 80, -40, "b"), key(0.4, 10, 0, "c"),
                  key(1.0, 100, 60, "d")};
    // Numbers are blended linearly, but the image is held from the key already reached. At 0.7,
    // halfway from 0.4 to 1.0, x is 10 + 0.5 * 90 = 55 and the picture is still c. Times before
    // the first key or after the last take that key's pose unchanged.
    struct Case {
        double t;
        float x, rotation;
        const char* image;
    } cases[] = {
        {-1, 0, 0, "a"},   {0, 0, 0, "a"},     {0.2, 40, -20, "a"}, {0.39, 78, -39, "a"},
        {0.4, 10, 0, "c"}, {0.7, 55, 30, "c"}, {1.0, 100, 60, "d"}, {5.0, 100, 60, "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        BonePose p = sampleTrack(track, c.t);
        EXPECT_NEAR(p.x, c.x, 1e-3);
        EXPECT_NEAR(p.rotation, c.rotation, 1e-3);
        EXPECT_EQ(p.image, c.image);
    }
}

struct BadFile {
    const char* name;
    // A std::function and not a plain pointer, because many of the cases capture the arm helper.
    std::function<void(json&)> damage;
    const char* what;
};

TEST(ArmatureParse, MalformedFilesNameTheFileAndTheFault) {
    // The return type must be spelled out as a reference. Without it the lambda would return a
    // copy, and the damage would never reach the document.
    auto arm = [](json& d) -> json& { return d["armatures"][0]; };
    const BadFile cases[] = {
        {"format", [](json& d) { d["format"] = "other"; }, "format: expected"},
        {"version", [](json& d) { d["version"] = 2; }, "version 2 not supported"},
        {"no armatures", [](json& d) { d["armatures"] = json::array(); },
         "armatures: expected a non-empty array"},
        {"armature not an object", [](json& d) { d["armatures"][0] = 3; },
         "armatures[0]: expected an object"},
        {"twice the same armature", [](json& d) { d["armatures"].push_back(d["armatures"][0]); },
         "second armature named 'hero'"},
        {"no box", [&](json& d) { arm(d).erase("box"); }, "armatures[0].box: missing"},
        {"short box",
         [&](json& d) {
             // The braces make a JSON array of three numbers, one short of the four a box needs.
             arm(d)["box"] = {1, 2, 3};
         },
         "expected [x, y, width, height]"},
        {"negative box",
         [&](json& d) {
             arm(d)["box"] = {0, 0, -1, 2};
         },
         "negative size"},
        {"bones not an array", [&](json& d) { arm(d)["bones"] = json::object(); },
         "bones: expected an array"},
        {"bone without name", [&](json& d) { arm(d)["bones"][1].erase("name"); },
         "bones[1].name: missing or empty"},
        {"twice the same bone", [&](json& d) { arm(d)["bones"][3]["name"] = "body"; },
         "bones[3].name: second bone named 'body'"},
        {"unknown parent", [&](json& d) { arm(d)["bones"][3]["parent"] = "ghost"; },
         "bones[3].parent: no bone named 'ghost'"},
        {"bones in a loop", [&](json& d) { arm(d)["bones"][1]["parent"] = "hand"; },
         "is its own ancestor"},
        {"bone number is text", [&](json& d) { arm(d)["bones"][1]["x"] = "10"; },
         "bones[1].x: expected a number"},
        {"bone opacity too high", [&](json& d) { arm(d)["bones"][1]["opacity"] = 300; },
         "bones[1].opacity: outside 0 to 255"},
        {"bad anchor", [&](json& d) { arm(d)["bones"][1]["anchor"] = {0.5}; },
         "bones[1].anchor: expected [x, y]"},
        {"picture outside the root",
         [&](json& d) { arm(d)["bones"][1]["image"] = "../../../x.png"; },
         "bones[1].image: '../../../x.png': path leaves the asset root"},
        {"absolute picture", [&](json& d) { arm(d)["bones"][1]["image"] = "/x.png"; },
         "absolute path"},
        {"no duration", [&](json& d) { arm(d)["animations"][0].erase("duration"); },
         "animations[0].duration: missing"},
        {"negative duration", [&](json& d) { arm(d)["animations"][0]["duration"] = -1; },
         "animations[0].duration: negative"},
        {"loop is a number", [&](json& d) { arm(d)["animations"][0]["loop"] = 1; },
         "animations[0].loop: expected true or false"},
        {"twice the same animation", [&](json& d) { arm(d)["animations"][1]["name"] = "walk"; },
         "animations[1].name: second animation named 'walk'"},
        {"track for an unknown bone",
         [&](json& d) { arm(d)["animations"][0]["tracks"][0]["bone"] = "tail"; },
         "tracks[0].bone: no bone named 'tail'"},
        {"two tracks for one bone",
         [&](json& d) {
             // The copy lands at index 1, which is why the expected error names tracks[1] and not
             // the original.
             auto& t = arm(d)["animations"][0]["tracks"];
             t.push_back(t[0]);
         },
         "tracks[1].bone: second track for bone 'body'"},
        {"no keys", [&](json& d) { arm(d)["animations"][0]["tracks"][0]["keys"] = json::array(); },
         "keys: expected a non-empty array"},
        {"key without time",
         [&](json& d) { arm(d)["animations"][0]["tracks"][0]["keys"][1].erase("t"); },
         "keys[1].t: expected a number"},
        {"keys out of order",
         [&](json& d) { arm(d)["animations"][0]["tracks"][0]["keys"][2]["t"] = 0.1; },
         "keys[2].t: keys out of time order"},
        {"key picture outside the root",
         [&](json& d) {
             // From res/hero, two steps up reach the asset root and the third leaves it. Pictures
             // in keys need the same check as those in bones.
             arm(d)["animations"][0]["tracks"][0]["keys"][1]["image"] = "../../../y.png";
         },
         "keys[1].image"},
    };
    // Shows first that the undamaged document parses. Otherwise a case could fail for a reason
    // that has nothing to do with its damage.
    ASSERT_TRUE(parseArmatureFile(baseDocument().dump(), kPath).ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps one case's damage out of the next.
        json d = baseDocument();
        c.damage(d);
        ArmatureFile f = parseArmatureFile(d.dump(), kPath);
        ASSERT_FALSE(f.ok());
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // error begins with the path.
        EXPECT_EQ(f.error.rfind(std::string(kPath) + ": ", 0), 0u) << f.error;
        EXPECT_NE(f.error.find(c.what), std::string::npos) << f.error;
        // One fault rejects the whole file: even when the first armature is sound and only its
        // duplicate is wrong, none may be returned.
        EXPECT_TRUE(f.armatures.empty());
    }
}

// Covers text that fails before any armature is read. The cut-off document ends on its third line,
// so the error must point there. The last one has a version given as text, which is refused and
// not converted, and the version is what must be named although armatures is absent too.
TEST(ArmatureParse, BrokenJsonSaysWhere) {
    struct Case {
        const char* document;
        const char* what;
    } cases[] = {
        {"", "parse error at line 1"},
        {"{\"format\": \"pebblox-armature\",\n \"version\": 1,\n \"armatures\": [", "line 3"},
        {"[1, 2]", "expected a JSON object at the top"},
        {"{\"format\": \"pebblox-armature\", \"version\": \"1\"}", "version: expected an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        ArmatureFile f = parseArmatureFile(c.document, kPath);
        ASSERT_FALSE(f.ok());
        EXPECT_EQ(f.error.rfind(std::string(kPath) + ": ", 0), 0u) << f.error;
        EXPECT_NE(f.error.find(c.what), std::string::npos) << f.error;
    }
}

TEST(ArmatureRegistry, RegistersAndForgetsFilesByPath) {
    testing::TempAssets assets;
    TextureCache textures;
    // The manager is given the texture cache, so the cache is declared first and outlives it.
    ArmatureDataManager m(textures);
    json one = baseDocument();
    json two = baseDocument();
    // The smaller box is the mark that tells the second file's hero from the first one's in the
    // checks below.
    two["armatures"][0]["box"] = {0, 0, 10, 10};
    json otherName = two["armatures"][0];
    otherName["name"] = "villain";
    two["armatures"].push_back(otherName);
    // Only the two JSON files are written, none of the pictures they name, so registering must
    // succeed without those pictures.
    assets.write("res/one.ExportJson", one.dump());
    assets.write("res/two.ExportJson", two.dump());

    ASSERT_TRUE(m.addArmatureFileInfo("res/one.ExportJson"));
    auto first = m.getArmatureData("hero");
    ASSERT_TRUE(first);
    // A different spelling of the same path must find the same entry, so lookups can't compare the
    // raw text.
    EXPECT_TRUE(m.isFileLoaded("res/./one.ExportJson"));
    // Registering again keeps what is there.
    ASSERT_TRUE(m.addArmatureFileInfo("res/one.ExportJson"));
    // Compares the handles and not the contents: a file parsed again would give equal data in a
    // new object and fail here.
    EXPECT_EQ(m.getArmatureData("hero"), first);

    // A later file's armature of the same name replaces it; forgetting the first file then
    // leaves the replacement alone.
    ASSERT_TRUE(m.addArmatureFileInfo("res/two.ExportJson"));
    // Two files with three armatures between them leave two names, since both define hero.
    EXPECT_EQ(m.armatureCount(), 2u);
    EXPECT_EQ(m.getArmatureData("hero")->box, Rect(0, 0, 10, 10));
    // The name hero now belongs to the second file, so removal has to look at which file supplied
    // the data and not just at the names the first file once registered.
    m.removeArmatureFileInfo("res/one.ExportJson");
    EXPECT_EQ(m.getArmatureData("hero")->box, Rect(0, 0, 10, 10));
    m.removeArmatureFileInfo("res/two.ExportJson");
    EXPECT_FALSE(m.getArmatureData("hero"));
    EXPECT_FALSE(m.getArmatureData("villain"));
    EXPECT_FALSE(m.isFileLoaded("res/two.ExportJson"));
    EXPECT_EQ(m.armatureCount(), 0u);
    // Data already handed out stays valid.
    EXPECT_EQ(first->name, "hero");
}

}  // namespace
}  // namespace px
