// Broken armature and particle files: one log line naming the file and the reason, and a
// placeholder or nothing for the caller.
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/armature.h"
#include "engine/animation/particles.h"
#include "engine/director/director.h"
#include "engine/resources/plist.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::TempAssets;

// Both bones name the same picture, which is not written to disk, so one missing file is asked for
// twice. Uncut, the text is valid and also feeds the damaged copies.
const std::string kGoodArmature = R"({"format": "pebblox-armature", "version": 1, "armatures": [
  {"name": "kid", "box": [0, 0, 10, 10],
   "bones": [{"name": "a", "image": "kid/missing.png"}, {"name": "b", "image": "kid/missing.png"}],
   "animations": [{"name": "idle", "duration": 1, "loop": true}]}]})";

// Gives just the texture and a rate of 10; other settings take the parser's defaults, such as a
// life of 1 s. The picture does not exist on disk.
const std::string kGoodParticles =
    "<plist version=\"1.0\"><dict><key>texture</key><string>nostar.png</string>"
    "<key>emissionRate</key><real>10</real></dict></plist>";

// One row of the table. setup writes files before the log is captured, and use makes the call with
// the capture running, so the line count covers use alone.
struct BadFile {
    const char* name;
    std::function<void(const TempAssets&)> setup;
    std::function<void()> use;  // makes the call and checks what the caller got
    // Text the log line must contain: the file's path, but the armature's name when the name is
    // unknown, and the picture's path when a picture is missing.
    const char* path;
    const char* reason;
};

// A refused file leaves nothing registered. The count of 0 holds because the caller starts from
// fresh services.
void expectNoArmatureFile(const char* path) {
    EXPECT_FALSE(services().armatures().addArmatureFileInfo(path));
    EXPECT_FALSE(services().armatures().isFileLoaded(path));
    EXPECT_EQ(services().armatures().armatureCount(), 0u);
}

// create hands back a system even when the file is refused. It must stay empty: at the default
// rate of 20 a second, a working system would hold particles after the one-second step.
void expectIdleParticles(const char* path) {
    RefPtr<ParticleSystem> s =
        ParticleSystem::create(px::services().textures(), px::services().random(), path);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->isActive());
    s->advance(1.0);
    EXPECT_EQ(s->particleCount(), 0u);
    // Set to remove itself, it leaves its parent at its first frame.
    RefPtr<Node> parent = Node::create();
    // The parent is outside a scene, so the frame is stepped by hand. The local reference keeps
    // the system alive once the parent lets go, which makes getParent valid below.
    parent->addChild(s);
    s->setAutoRemoveOnFinish(true);
    s->advance(1.0 / 60);
    EXPECT_EQ(s->getParent(), nullptr);
}

TEST(BadAnimationFiles, EachGivesOneLogLineAndAPlaceholderOrNothing) {
    const BadFile cases[] = {
        {"missing armature file", [](auto&) {}, [] { expectNoArmatureFile("res/none.ExportJson"); },
         "res/none.ExportJson", "file not found"},
        {"empty armature file", [](auto& a) { a.write("res/empty.ExportJson", ""); },
         [] { expectNoArmatureFile("res/empty.ExportJson"); }, "res/empty.ExportJson",
         "empty file"},
        {"truncated armature file",
         [](auto& a) { a.write("res/cut.ExportJson", kGoodArmature.substr(0, 60)); },
         [] { expectNoArmatureFile("res/cut.ExportJson"); }, "res/cut.ExportJson", "parse error"},
        {"malformed armature file",
         [](auto& a) { a.write("res/bad.ExportJson", R"({"format": "other", "version": 1})"); },
         [] { expectNoArmatureFile("res/bad.ExportJson"); }, "res/bad.ExportJson", "format"},
        {"armature file outside the root", [](auto&) {},
         [] { expectNoArmatureFile("../x.ExportJson"); }, "../x.ExportJson",
         "leaves the asset root"},
        {"unknown armature name", [](auto&) {},
         [] {
             RefPtr<Armature> a = Armature::create(px::services().armatures(), "nobody");
             EXPECT_TRUE(a->isPlaceholder());
             // Must be silent, since the case allows a single line and create has used it.
             EXPECT_FALSE(a->playAnimation("idle"));
         },
         "nobody", "not found"},
        {"armature whose bones share a missing picture",
         [](auto& a) { a.write("res/kid.ExportJson", kGoodArmature); },
         [] {
             // A missing picture does not refuse the armature: the bone gets a placeholder texture
             // and the animation still plays. The two bones share one log line.
             ASSERT_TRUE(services().armatures().addArmatureFileInfo("res/kid.ExportJson"));
             RefPtr<Armature> a = Armature::create(px::services().armatures(), "kid");
             EXPECT_FALSE(a->isPlaceholder());
             ASSERT_NE(a->boneTexture("a"), nullptr);
             EXPECT_TRUE(a->boneTexture("a")->isPlaceholder());
             EXPECT_TRUE(a->playAnimation("idle"));
         },
         "res/kid/missing.png", "file not found"},
        {"missing particle file", [](auto&) {}, [] { expectIdleParticles("res/none.plist"); },
         "res/none.plist", "file not found"},
        {"empty particle file", [](auto& a) { a.write("res/empty.plist", ""); },
         [] { expectIdleParticles("res/empty.plist"); }, "res/empty.plist", "empty file"},
        {"truncated particle file",
         [](auto& a) { a.write("res/cut.plist", kGoodParticles.substr(0, 50)); },
         [] { expectIdleParticles("res/cut.plist"); }, "res/cut.plist", "line 1"},
        {"malformed particle file",
         [](auto& a) {
             a.write("res/bad.plist",
                     "<plist version=\"1.0\"><dict><key>texture</key><string>"
                     "s.png</string><key>life</key><string>long</string>"
                     "</dict></plist>");
         },
         [] { expectIdleParticles("res/bad.plist"); }, "res/bad.plist", "'life'"},
        {"particle file outside the root", [](auto&) {}, [] { expectIdleParticles("/p.plist"); },
         "/p.plist", "absolute"},
        {"particle file with a missing picture",
         [](auto& a) { a.write("res/fx.plist", kGoodParticles); },
         [] {
             RefPtr<ParticleSystem> s = ParticleSystem::create(
                 px::services().textures(), px::services().random(), "res/fx.plist");
             ASSERT_NE(s->texture(), nullptr);
             EXPECT_TRUE(s->texture()->isPlaceholder());
             EXPECT_TRUE(s->isActive());
             // Half a second at 10 a second is 5 particles; the default life of 1 s keeps the
             // first one alive.
             s->advance(0.5);
             EXPECT_EQ(s->particleCount(), 5u);
         },
         "res/nostar.png", "file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Services fresh;  // each case starts from empty caches
        // services() is reached through this director, so it has to exist before setup and use
        // run. It is declared after the services it refers to and so is destroyed before them.
        Director director(fresh);
        TempAssets assets;
        c.setup(assets);
        // Starts after setup so that writing files cannot add lines.
        LogCapture log;
        c.use();
        ASSERT_EQ(log.count(), 1u) << log.joined();
        EXPECT_NE(log.lines()[0].find(c.path), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
    }
}

TEST(BadAnimationFiles, DamagedCopiesLoadOrFailCleanly) {
    TextureCache textures;  // the armatures' pictures
    testing::TempAssets assets;
    std::vector<uint8_t> armature(kGoodArmature.begin(), kGoodArmature.end());
    int parsed = 0;
    for (const auto& copy : testing::damagedCopies(armature, 300, 21)) {
        ArmatureFile f =
            parseArmatureFile(std::string(copy.begin(), copy.end()), "res/k.ExportJson");
        if (!f.ok()) {
            // rfind with position 0 can match only at the start, so this checks that the error
            // begins with the path.
            ASSERT_EQ(f.error.rfind("res/k.ExportJson: ", 0), 0u) << f.error;
            // A refused file hands back no armatures, not even those read before the fault.
            ASSERT_TRUE(f.armatures.empty());
            continue;
        }
        ++parsed;
        // What reads must be safe to pose and play.
        for (const auto& data : f.armatures) {
            ASSERT_EQ(data->parentsFirst.size(), data->bones.size());
            ASSERT_EQ(data->drawOrder.size(), data->bones.size());
            RefPtr<Armature> a = make<Armature>(data, data->name, textures);
            for (const auto& anim : data->animations) {
                a->playAnimation(anim.name);
                // An undamaged idle lasts 1 s and loops, so 0.3 s stays inside it and 5 s more
                // crosses its end several times in a single step.
                a->advance(0.3);
                a->advance(5.0);
            }
        }
    }
    // Both bounds matter: with no copy accepted the playing part would not run, and with 300
    // accepted the error part would not.
    EXPECT_GT(parsed, 0);
    EXPECT_LT(parsed, 300);

    std::vector<uint8_t> particles(kGoodParticles.begin(), kGoodParticles.end());
    for (const auto& copy : testing::damagedCopies(particles, 300, 22)) {
        PlistResult p = parsePlist(std::string(copy.begin(), copy.end()), "res/p.plist");
        if (!p.ok()) continue;
        ParticleConfigResult c = parseParticleConfig(p.value, "res/p.plist");
        if (!c.ok()) continue;
        // The lower bound also matters for the size_t cast below, where a negative maximum would
        // turn into a huge limit.
        ASSERT_GE(c.config.maxParticles, 0);
        ASSERT_LE(c.config.maxParticles, kMaxParticlesLimit);
        ASSERT_GE(c.config.emissionRate, 0);
        ParticleSystem s(c.config, nullptr, 1);
        s.advance(0.5);
        ASSERT_LE(s.particleCount(), size_t(c.config.maxParticles));
    }
}

}  // namespace
}  // namespace px
