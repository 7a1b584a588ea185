/*
 * Plays armatures built from a small JSON file and checks the poses, transforms and quads that
 * come out. The fixture writes the JSON and its pictures to a temporary asset tree, registers the
 * file and starts a scene; a test then creates the armature, plays an animation and steps the
 * harness clock by hand. Registration has to come before creation: armatures are looked up by name
 * in the registered data, and an unknown name yields a placeholder.
 */
#include "engine/animation/armature.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/harness/harness.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/animation/anim_support.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::RecordingRenderer;
using testing::solidPng;
using testing::TempAssets;

// body carries arm carries hand; hat sits on body. "walk" loops over 1 s, "wave" plays once.
const char* kHero = R"({
  "format": "pebblox-armature", "version": 1,
  "armatures": [{
    "name": "hero", "box": [-50, 0, 100, 200],
    "bones": [
      {"name": "body", "parent": "", "image": "hero/body.png", "x": 0, "y": 100, "z": 1},
      {"name": "arm", "parent": "body", "image": "hero/arm.png", "x": 20, "y": 10, "z": 2,
       "anchor": [0, 0.5]},
      {"name": "hat", "parent": "body", "image": "hero/hat.png", "x": 0, "y": 60, "z": 0,
       "opacity": 128},
      {"name": "hand", "parent": "arm", "image": "", "x": 30, "y": 0, "z": 3}
    ],
    "animations": [
      {"name": "walk", "duration": 1.0, "loop": true, "tracks": [
        {"bone": "body", "keys": [{"t": 0, "x": 0}, {"t": 0.4, "x": 80}, {"t": 1.0, "x": 100}]},
        {"bone": "arm", "keys": [{"t": 0, "rotation": 0}, {"t": 0.5, "rotation": 90},
                                 {"t": 1.0, "rotation": 0}]}]},
      {"name": "wave", "duration": 0.5, "loop": false, "tracks": [
        {"bone": "hat", "keys": [{"t": 0, "y": 60, "opacity": 255},
                                 {"t": 0.25, "y": 80, "image": "hero/hat2.png"},
                                 {"t": 0.4, "y": 70, "scaleX": 2}]}]}
    ]
  }]
})";

// Picture paths in the JSON are relative to the file's folder: hero/body.png in
// res/hero.ExportJson is res/hero/body.png, so the tree written here has to match. Members are
// destroyed in reverse order, so the scene reference goes first and the asset tree last.
class ArmatureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        assets.write("res/hero.ExportJson", kHero);
        // The sizes matter: the drawing test derives quad corners from body being 10 x 20 and arm
        // 8 x 4.
        assets.writeBytes("res/hero/body.png", solidPng(10, 20, 1, 1, 1));
        assets.writeBytes("res/hero/arm.png", solidPng(8, 4, 2, 2, 2));
        assets.writeBytes("res/hero/hat.png", solidPng(6, 6, 3, 3, 3));
        assets.writeBytes("res/hero/hat2.png", solidPng(12, 6, 4, 4, 4));
        ASSERT_TRUE(services().armatures().addArmatureFileInfo("res/hero.ExportJson"));
        scene = Scene::create();
        h.director().runWithScene(scene);
        h.frames(1);
    }

    // An armature on the running scene at (500, 300).
    RefPtr<Armature> hero() {
        RefPtr<Armature> a = Armature::create(px::services().armatures(), "hero");
        a->setPosition(500, 300);
        scene->addChild(a);
        return a;
    }

    TempAssets assets;
    Harness h;
    RefPtr<Scene> scene;
};

// Values are linear between keys and time wraps at the 1 s duration. At 0.7 s body is halfway from
// 80 to 100, so 90, and arm is 0.3 / 0.5 of the way back from 90, so 54. At 2.5 s the time has
// wrapped to 0.5, giving 80 + 20 * 0.1 / 0.6 = 83.333.
TEST_F(ArmatureTest, LoopingAnimationFollowsTheSteppedClock) {
    RefPtr<Armature> a = hero();
    ASSERT_FALSE(a->isPlaceholder());
    ASSERT_TRUE(a->getAnimation()->play("walk"));
    EXPECT_EQ(a->currentAnimation(), "walk");
    struct Sample {
        double at;  // game seconds since play
        float bodyX, armRotation;
    } samples[] = {
        {0.0, 0, 0},   {0.2, 40, 36},      {0.4, 80, 72},      {0.7, 90, 54},
        {1.2, 40, 36}, {2.5, 83.333f, 90}, {3.9, 96.667f, 18},
    };
    double now = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.at);
        // advance takes a step, so now holds the previous sample's time; from 0.7 to 1.2 the step
        // is 0.5 and crosses the loop end.
        h.advance(s.at - now);
        now = s.at;
        EXPECT_TRUE(a->isPlaying());
        EXPECT_NEAR(a->bonePose("body")->x, s.bodyX, 1e-2);
        EXPECT_NEAR(a->bonePose("arm")->rotation, s.armRotation, 1e-2);
        // Bones without a track keep their rest pose.
        EXPECT_FLOAT_EQ(a->bonePose("hat")->y, 60);
        EXPECT_FLOAT_EQ(a->bonePose("hat")->opacity, 128);
    }
}

TEST_F(ArmatureTest, BoneTransformsChainThroughParents) {
    RefPtr<Armature> a = hero();
    a->playAnimation("walk");
    h.advance(0.5);
    // body at (83.33, 100); arm 20 right and 10 up, turned 90 degrees clockwise, so the
    // hand's 30 along the arm points straight down.
    struct Case {
        const char* bone;
        Vec2 origin;
    } cases[] = {{"body", {83.333f, 100}},
                 {"arm", {103.333f, 110}},
                 {"hand", {103.333f, 80}},
                 {"hat", {83.333f, 160}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bone);
        // Mapping the bone's own origin gives its place in armature space. The node's (500, 300)
        // is not part of it: body comes out at x 83.333, not 583.333.
        Vec2 p = a->boneTransform(c.bone).apply({0, 0});
        EXPECT_NEAR(p.x, c.origin.x, 1e-2);
        EXPECT_NEAR(p.y, c.origin.y, 1e-2);
    }
}

// At 0.3 s hat is 0.05 / 0.15 of the way from y 80 to 70, so 76.667, and scaleX has gone the same
// third from 1 to 2. Opacity stays at the first key's 255 where later keys leave it out, not at
// the rest value of 128. The picture switches at its key, and hat2 stays on after the 0.4 key,
// which names none.
TEST_F(ArmatureTest, OneShotAnimationStopsOnItsLastPose) {
    RefPtr<Armature> a = hero();
    int completions = 0;
    std::string completed;
    a->getAnimation()->setCompletionCallback([&](Armature& who, const std::string& name) {
        EXPECT_EQ(&who, a.get());
        ++completions;
        completed = name;
    });
    ASSERT_TRUE(a->playAnimation("wave"));
    struct Sample {
        double at;
        bool playing;
        float y, scaleX, opacity;
        const char* image;
    } samples[] = {
        {0.1, true, 68, 1, 255, "res/hero/hat.png"},
        {0.3, true, 76.667f, 1.333f, 255, "res/hero/hat2.png"},
        {0.6, false, 70, 2, 255, "res/hero/hat2.png"},
        {2.0, false, 70, 2, 255, "res/hero/hat2.png"},
    };
    double now = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.at);
        h.advance(s.at - now);
        now = s.at;
        EXPECT_EQ(a->isPlaying(), s.playing);
        const BonePose* hat = a->bonePose("hat");
        EXPECT_NEAR(hat->y, s.y, 1e-2);
        EXPECT_NEAR(hat->scaleX, s.scaleX, 1e-2);
        EXPECT_NEAR(hat->opacity, s.opacity, 1e-2);
        ASSERT_NE(a->boneTexture("hat"), nullptr);
        EXPECT_EQ(a->boneTexture("hat")->name(), s.image);
        // One completion at 0.6 s and still one at 2.0 s: a stopped animation does not report its
        // end again.
        EXPECT_EQ(completions, s.playing ? 0 : 1);
    }
    EXPECT_EQ(completed, "wave");
    EXPECT_EQ(a->currentAnimation(), "wave");
    // Two seconds have passed, yet the animation's time is held at its 0.5 s duration.
    EXPECT_NEAR(a->getAnimation()->time(), 0.5, 1e-9);

    // Playing it again starts over and completes once more.
    a->playAnimation("wave");
    // No frame has run since the call, so playing must apply the pose at time 0 itself.
    EXPECT_NEAR(a->bonePose("hat")->y, 60, 1e-3);
    h.advance(1.0);
    EXPECT_EQ(completions, 2);
}

// The callback fires during advance and replaces the animation from inside it. Whatever runs after
// the callback must not overwrite the new state, or walk would be left stopped here.
TEST_F(ArmatureTest, CompletionMayStartAnotherAnimation) {
    RefPtr<Armature> a = hero();
    a->getAnimation()->setCompletionCallback(
        [](Armature& who, const std::string&) { who.playAnimation("walk"); });
    a->playAnimation("wave");
    h.advance(0.6);
    EXPECT_EQ(a->currentAnimation(), "walk");
    EXPECT_TRUE(a->isPlaying());
    // The one-shot's bone is back at rest under the new animation.
    EXPECT_FLOAT_EQ(a->bonePose("hat")->y, 60);
}

// Time adds up only while the node is in the running scene and not paused: 0.8 s are stepped but
// just 0.4 s count, which puts body on its key at x 80.
TEST_F(ArmatureTest, TimeOnlyPassesWhileTheNodeRuns) {
    RefPtr<Armature> a = Armature::create(px::services().armatures(), "hero");
    a->playAnimation("walk");
    h.advance(0.2);  // not in the scene yet
    EXPECT_FLOAT_EQ(a->bonePose("body")->x, 0);
    scene->addChild(a);
    h.advance(0.2);
    EXPECT_NEAR(a->bonePose("body")->x, 40, 1e-2);
    a->pause();
    h.advance(0.2);
    EXPECT_NEAR(a->bonePose("body")->x, 40, 1e-2);
    a->resume();
    h.advance(0.2);
    EXPECT_NEAR(a->bonePose("body")->x, 80, 1e-2);
}

// The box [-50, 0, 100, 200] is scaled and turned about the node's position. Turned 90 degrees
// clockwise, (x, y) becomes (y, -x), so x runs from 0 to 200 and y from -50 to 50, which gives
// (500, 250) and size 200 x 100. Mirroring changes nothing because the box is symmetric in x.
TEST_F(ArmatureTest, BoundingBoxIsTheFileBoxUnderTheNodeTransform) {
    struct Case {
        const char* name;
        float scaleX, scaleY, rotation;
        Rect expected;
    } cases[] = {
        {"plain", 1, 1, 0, Rect(450, 300, 100, 200)},
        {"scaled", 2, 2, 0, Rect(400, 300, 200, 400)},
        {"mirrored", -1, 1, 0, Rect(450, 300, 100, 200)},
        {"turned clockwise", 1, 1, 90, Rect(500, 250, 200, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Armature> a = hero();
        a->setScale(c.scaleX, c.scaleY);
        a->setRotation(c.rotation);
        Rect box = a->getBoundingBox();
        EXPECT_NEAR(box.minX(), c.expected.minX(), 1e-3);
        EXPECT_NEAR(box.minY(), c.expected.minY(), 1e-3);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3);
        a->removeFromParent();
    }
}

TEST_F(ArmatureTest, BonesAreDrawnAsSpritesInZOrder) {
    RefPtr<Armature> a = hero();
    a->playAnimation("walk");
    RecordingRenderer r;
    // Nothing has been advanced, so this draws walk at time 0: body at x 0 and arm unturned, which
    // keeps the expected corners axis-aligned.
    h.director().render(r, 1920, 1280);
    // hat (z 0), body (z 1), arm (z 2); the hand has no picture.
    ASSERT_EQ(r.quads.size(), 3u);
    std::vector<std::string> drawn;
    for (auto& q : r.quads) drawn.push_back(q.texture ? q.texture->name() : "none");
    EXPECT_EQ(drawn, (std::vector<std::string>{"res/hero/hat.png", "res/hero/body.png",
                                               "res/hero/arm.png"}));
    // The body's 10 x 20 picture is centred on (0, 100) in armature space, the armature's
    // origin is the node's position.
    const Quad& body = r.quads[1];
    EXPECT_NEAR(body.pos[0].x, 495, 1e-3);
    EXPECT_NEAR(body.pos[0].y, 390, 1e-3);
    EXPECT_NEAR(body.pos[3].x, 505, 1e-3);
    EXPECT_NEAR(body.pos[3].y, 410, 1e-3);
    // The arm's anchor is its left middle, at (20, 110).
    const Quad& arm = r.quads[2];
    EXPECT_NEAR(arm.pos[0].x, 520, 1e-3);
    EXPECT_NEAR(arm.pos[0].y, 408, 1e-3);
    // Bone opacity times node opacity.
    EXPECT_EQ(r.quads[0].color.a, 128);
    EXPECT_EQ(body.color.a, 255);
    // body and arm refer into r.quads, which the next render refills, so the checks after it index
    // the list again. Hat becomes 128 * 128 / 255 = 64.
    a->setOpacity(128);
    h.director().render(r, 1920, 1280);
    ASSERT_EQ(r.quads.size(), 3u);
    EXPECT_EQ(r.quads[0].color.a, 64);
    EXPECT_EQ(r.quads[1].color.a, 128);
}

// A refused play must not disturb the running one: walk continues from 0.2 to 0.4 s and reaches x
// 80.
TEST_F(ArmatureTest, UnknownAnimationLogsAndKeepsTheCurrentOne) {
    RefPtr<Armature> a = hero();
    a->playAnimation("walk");
    h.advance(0.2);
    h.clearLog();
    EXPECT_FALSE(a->playAnimation("fly"));
    ASSERT_EQ(h.logLines().size(), 1u);
    EXPECT_NE(h.logLines()[0].find("'fly'"), std::string::npos) << h.logLines()[0];
    EXPECT_NE(h.logLines()[0].find("res/hero.ExportJson"), std::string::npos);
    EXPECT_EQ(a->currentAnimation(), "walk");
    h.advance(0.2);
    EXPECT_NEAR(a->bonePose("body")->x, 80, 1e-2);
}

// Removing the file affects later lookups by name. The armature made earlier still has its
// animation data and keeps moving, while a new create falls back to a placeholder and logs the
// name.
TEST_F(ArmatureTest, ArmaturesOutliveTheirFilesRegistration) {
    RefPtr<Armature> a = hero();
    a->playAnimation("walk");
    services().armatures().removeArmatureFileInfo("res/hero.ExportJson");
    h.advance(0.2);
    EXPECT_NEAR(a->bonePose("body")->x, 40, 1e-2);
    h.clearLog();
    RefPtr<Armature> gone = Armature::create(px::services().armatures(), "hero");
    EXPECT_TRUE(gone->isPlaceholder());
    ASSERT_EQ(h.logLines().size(), 1u);
    EXPECT_NE(h.logLines()[0].find("'hero'"), std::string::npos);
    // The placeholder is a small visible checker; its animations do nothing, quietly.
    EXPECT_FALSE(gone->playAnimation("walk"));
    EXPECT_FALSE(gone->isPlaying());
    EXPECT_EQ(h.logLines().size(), 1u);
    scene->addChild(gone);
    RecordingRenderer r;
    h.director().render(r, 1920, 1280);
    bool sawPlaceholder = false;
    for (auto& q : r.quads) sawPlaceholder |= q.texture && q.texture->isPlaceholder();
    EXPECT_TRUE(sawPlaceholder);
    EXPECT_GT(gone->getContentSize().width, 0);
}

}  // namespace
}  // namespace px
