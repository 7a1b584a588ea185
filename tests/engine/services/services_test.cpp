// The services object: every service is there whatever the booter gives, the game reaches them
// through the director, and each harness starts from fresh ones.
#include "engine/services/services.h"

#include <gtest/gtest.h>

#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/harness/harness.h"
#include "engine/resources/sprite_loader.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::solidPng;
using testing::TempAssets;

constexpr const char* kAtlas =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
    "<key>texture</key><string>sheet.png</string><key>frames</key><dict>"
    "<key>piece.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
    "<key>w</key><integer>4</integer><key>h</key><integer>4</integer></dict>"
    "</dict></dict></plist>\n";

constexpr const char* kArmature =
    R"({"format": "pebblox-armature", "version": 1, "armatures": [{"name": "hero",
        "box": [0, 0, 4, 4], "bones": [{"name": "body", "parent": "", "x": 0, "y": 0, "z": 0}],
        "animations": []}]})";

// What a scene leaves behind in each service it touched.
struct Leftovers {
    size_t textures, frames, armatures, audioCalls, hostCalls;
    bool storeHasKey;
};
Leftovers leftoversOf(Harness& h) {
    Services& s = h.services();
    return {s.textures().textureCount(), s.frames().frameCount(), s.armatures().armatureCount(),
            h.audio().calls().size(),    h.host().calls().size(), s.store().has("visited")};
}

TEST(HarnessServices, ASecondHarnessStartsWithNothingTheFirstLoaded) {
    TempAssets assets;
    assets.writeBytes("res/a.png", solidPng(6, 5, 9, 9, 9));
    assets.writeBytes("res/sheet.png", solidPng(8, 8, 1, 2, 3));
    assets.write("res/sheet.plist", kAtlas);
    assets.write("res/hero.ExportJson", kArmature);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Harness h;
        Leftovers fresh = leftoversOf(h);
        EXPECT_EQ(fresh.textures, 0u);
        EXPECT_EQ(fresh.frames, 0u);
        EXPECT_EQ(fresh.armatures, 0u);
        EXPECT_EQ(fresh.audioCalls, 0u);
        EXPECT_EQ(fresh.hostCalls, 0u);
        EXPECT_FALSE(fresh.storeHasKey);
        EXPECT_EQ(h.services().gameClock().totalTime(), 0.0);

        // What a scene's build does, through the director as the game reaches it.
        Services& s = services();
        ASSERT_EQ(&s, &h.services());
        RefPtr<Sprite> picture = loadSprite(s.textures(), "res/a.png");
        ASSERT_TRUE(s.frames().addSpriteFramesWithFile("res/sheet.plist"));
        RefPtr<Sprite> piece = spriteFromFrame(s.frames(), "piece.png");
        ASSERT_TRUE(s.armatures().addArmatureFileInfo("res/hero.ExportJson"));
        s.audio().playEffect("click.mp3");
        s.audio2().play2d("gate.mp3");
        s.host().callStaticVoid("com/vellomir/pebblox/AppActivity", "umCountEvent",
                                "(Ljava/lang/String;)V", {"start"});
        EXPECT_TRUE(s.store().setBool("visited", true));
        h.frames(2);

        Leftovers used = leftoversOf(h);
        EXPECT_EQ(s.textures().getTextureForKey("res/a.png").get(), picture->getTexture());
        EXPECT_EQ(s.textures().getTextureForKey("res/sheet.png").get(), piece->getTexture());
        EXPECT_EQ(used.textures, 2u);
        EXPECT_EQ(used.frames, 1u);
        EXPECT_EQ(used.armatures, 1u);
        EXPECT_EQ(used.audioCalls, 2u);
        EXPECT_EQ(used.hostCalls, 1u);
        EXPECT_TRUE(used.storeHasKey);
        EXPECT_NEAR(s.gameClock().totalTime(), 2 * Harness::kFrame, 1e-6);
        EXPECT_EQ(s.gameClock().frameSerial(), 2u);
    }
}

TEST(Services, EveryServiceIsThereWhenTheBooterGivesNone) {
    Services s;
    // The store keeps values for the session and says that none is durable.
    EXPECT_FALSE(s.store().isPersistent());
    EXPECT_FALSE(s.store().setInt("stars", 3));
    EXPECT_EQ(s.store().getInt("stars"), 3);
    EXPECT_EQ(s.store().pendingWrites(), 1u);
    // One recording object plays both players' sounds.
    auto* recording = dynamic_cast<RecordingAudio*>(&s.audio());
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(dynamic_cast<RecordingAudio*>(&s.audio2()), recording);
    s.audio2().play2d("gate.mp3");
    EXPECT_EQ(recording->calls().size(), 1u);
    // The in-process host has no methods and says so.
    auto* host = dynamic_cast<InProcessHost*>(&s.host());
    ASSERT_NE(host, nullptr);
    EXPECT_FALSE(s.host().callStaticVoid("a/B", "m", "()V", {}));
    EXPECT_EQ(host->calls().size(), 1u);
    // The device clock is the system's unless fixed; the random source follows its seed.
    EXPECT_FALSE(s.clock().fixedValue());
    ServicesOptions seeded;
    seeded.seed = 7;
    seeded.fixedClock = 1503043061;
    Services t(seeded);
    EXPECT_EQ(t.clock().now(), 1503043061);
    EXPECT_EQ(t.random().next(), Random(7).next());
}

TEST(Services, TheDirectorKeepsTheGameClockThatTheSoundPlayersRead) {
    Services s;
    Director d(s);
    EXPECT_EQ(&services(), &s);
    EXPECT_EQ(&d.services(), &s);
    auto scene = Scene::create();
    d.runWithScene(scene.get());
    for (int i = 0; i < 3; ++i) d.step(0.5f);
    EXPECT_DOUBLE_EQ(s.gameClock().totalTime(), 1.5);
    EXPECT_EQ(d.getTotalTime(), 1.5);
    EXPECT_EQ(s.gameClock().frameSerial(), 3u);
    // Effects are marked with the frame they start in; outside a scene change a stop of all
    // effects spares none.
    EXPECT_EQ(s.audio().effectMark(), 3u);
    EXPECT_FALSE(s.audio().sparedByStopAll(s.audio().effectMark()));
}

}  // namespace
}  // namespace px
