/*
 * Checks particle files from text to drawn quads: first the parsed configuration, then live
 * systems stepped on the harness clock. The parser tests build plist text from small fragments and
 * read the config or its error. The system tests write the same kind of text to a temporary asset
 * tree, create a system from it, add it to a running scene and advance time, then look at the live
 * particles or at recorded quads. Expected counts and positions follow from the rate, life, speed
 * and size given in each file.
 */
#include "engine/animation/particles.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/harness/harness.h"
#include "engine/resources/plist.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/animation/anim_support.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::RecordingRenderer;
using testing::solidPng;
using testing::TempAssets;

// A particle file from key/value XML fragments.
std::string particleFile(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>"
           "<key>texture</key><string>star.png</string>" +
           entries + "</dict>\n</plist>\n";
}

// std::to_string writes six decimals, so 2 becomes 2.000000 and finer fractions are rounded off.
std::string real(const char* key, double v) {
    return std::string("<key>") + key + "</key><real>" + std::to_string(v) + "</real>";
}

// The document must be a readable plist, so an error in the result comes from the config parser.
// The texture is resolved against the folder of path: star.png beside res/fx/p.plist is
// res/fx/star.png. The check is non-fatal because ASSERT cannot be used in a function that returns
// a value.
ParticleConfigResult parse(const std::string& document,
                           const std::string& path = "res/fx/p.plist") {
    PlistResult p = parsePlist(document, path);
    EXPECT_TRUE(p.ok()) << p.error;
    return parseParticleConfig(p.value, path);
}

TEST(ParticleConfigParse, DefaultsForKeysLeftOut) {
    ParticleConfigResult r = parse(particleFile(""));
    ASSERT_TRUE(r.ok()) << r.error;
    const ParticleConfig& c = r.config;
    EXPECT_EQ(c.texture, "res/fx/star.png");
    EXPECT_EQ(c.maxParticles, 100);
    EXPECT_FLOAT_EQ(c.emissionRate, 20);
    // A negative duration means emitting without end.
    EXPECT_FLOAT_EQ(c.duration, -1);
    EXPECT_FLOAT_EQ(c.life, 1);
    EXPECT_FLOAT_EQ(c.lifeVariance, 0);
    EXPECT_FLOAT_EQ(c.angle, 90);
    EXPECT_FLOAT_EQ(c.speed, 100);
    EXPECT_EQ(c.gravity, Vec2(0, 0));
    EXPECT_FLOAT_EQ(c.startSize, 32);
    EXPECT_FLOAT_EQ(c.endSize, 32);
    EXPECT_EQ(c.startColor, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(c.endColor, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_FALSE(c.additive);
}

// Where the test above pins a number, colour or flag, the value here differs from it, so a key
// that was ignored would show up. Arrays may mix real and integer tags, as in the end colour's
// alpha.
TEST(ParticleConfigParse, ReadsEveryKey) {
    ParticleConfigResult r = parse(particleFile(
        "<key>maxParticles</key><integer>7</integer>" + real("emissionRate", 3.5) +
        real("duration", 0.25) + real("life", 2) + real("lifeVariance", 0.5) + real("angle", 45) +
        real("angleVariance", 10) + real("speed", 50) + real("speedVariance", 5) +
        real("gravityX", 1) + real("gravityY", -2) + real("positionVarianceX", 3) +
        real("positionVarianceY", 4) + real("startSize", 8) + real("startSizeVariance", 1) +
        real("endSize", 16) +
        "<key>startColor</key><array><real>1</real><real>0.5</real><real>0</real><real>1</real>"
        "</array><key>endColor</key><array><real>0</real><real>0</real><real>1</real>"
        "<integer>0</integer></array><key>additive</key><true/>"));
    ASSERT_TRUE(r.ok()) << r.error;
    const ParticleConfig& c = r.config;
    EXPECT_EQ(c.maxParticles, 7);
    EXPECT_FLOAT_EQ(c.emissionRate, 3.5f);
    EXPECT_FLOAT_EQ(c.duration, 0.25f);
    EXPECT_FLOAT_EQ(c.life, 2);
    EXPECT_FLOAT_EQ(c.lifeVariance, 0.5f);
    EXPECT_FLOAT_EQ(c.angle, 45);
    EXPECT_FLOAT_EQ(c.angleVariance, 10);
    EXPECT_FLOAT_EQ(c.speed, 50);
    EXPECT_FLOAT_EQ(c.speedVariance, 5);
    EXPECT_EQ(c.gravity, Vec2(1, -2));
    EXPECT_EQ(c.positionVariance, Vec2(3, 4));
    EXPECT_FLOAT_EQ(c.startSize, 8);
    EXPECT_FLOAT_EQ(c.startSizeVariance, 1);
    EXPECT_FLOAT_EQ(c.endSize, 16);
    EXPECT_EQ(c.startColor, (std::array<float, 4>{1, 0.5f, 0, 1}));
    EXPECT_EQ(c.endColor, (std::array<float, 4>{0, 0, 1, 0}));
    EXPECT_TRUE(c.additive);
}

// The documents are well-formed plists with wrong content, and what is the part of the error that
// must appear. The texture case climbs three folders from res/fx, which is two deep, so it ends up
// outside the root.
TEST(ParticleConfigParse, MalformedValuesAreRefusedByName) {
    struct Case {
        const char* name;
        std::string document;
        const char* what;
    } cases[] = {
        {"root is an array", "<plist version=\"1.0\"><array/></plist>", "expected <dict> at root"},
        {"no texture", "<plist version=\"1.0\"><dict/></plist>", "missing 'texture'"},
        {"texture outside the root",
         "<plist "
         "version=\"1.0\"><dict><key>texture</key><string>../../../x.png</string></dict></plist>",
         "leaves the asset root"},
        {"rate is text", particleFile("<key>emissionRate</key><string>fast</string>"),
         "'emissionRate': expected a number"},
        {"life is a dict", particleFile("<key>life</key><dict/>"), "'life': expected a number"},
        {"negative maximum", particleFile("<key>maxParticles</key><integer>-1</integer>"),
         "'maxParticles'"},
        {"huge maximum", particleFile("<key>maxParticles</key><integer>100000000</integer>"),
         "'maxParticles'"},
        {"short colour",
         particleFile(
             "<key>startColor</key><array><real>1</real><real>1</real><real>1</real></array>"),
         "'startColor': expected an array of 4 numbers"},
        {"colour of text",
         particleFile("<key>endColor</key><array><real>1</real><real>1</real><real>1</real>"
                      "<string>x</string></array>"),
         "'endColor'"},
        {"additive is text", particleFile("<key>additive</key><string>maybe</string>"),
         "'additive': expected true or false"},
        {"negative rate", particleFile(real("emissionRate", -1)), "'emissionRate' is negative"},
        {"negative life", particleFile(real("life", -1)), "'life' is negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleConfigResult r = parse(c.document);
        EXPECT_FALSE(r.ok());
        EXPECT_NE(r.error.find(c.what), std::string::npos) << r.error;
    }
    // Numbers written as strings and colour channels out of range are accepted.
    ParticleConfigResult lenient = parse(
        particleFile("<key>life</key><string>2.5</string><key>startColor</key><array><real>2</real>"
                     "<real>-1</real><real>0.5</real><real>1</real></array>"));
    // Channels are clamped to 0..1: 2 becomes 1, -1 becomes 0 and 0.5 stays.
    ASSERT_TRUE(lenient.ok()) << lenient.error;
    EXPECT_FLOAT_EQ(lenient.config.life, 2.5f);
    EXPECT_EQ(lenient.config.startColor, (std::array<float, 4>{1, 0, 0.5f, 1}));
}

// Members are destroyed in reverse order of declaration, so the scene reference is dropped before
// the harness, and the asset tree goes last.
class ParticleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        assets.writeBytes("res/fx/star.png", solidPng(4, 4, 255, 255, 255));
        scene = Scene::create();
        h.director().runWithScene(scene);
        h.frames(1);
    }

    // Writes a file and creates a system from it, which must log nothing. Cases in one test reuse
    // the same name with new content, so create has to read the file each time. Adding the system
    // to the scene is left to the caller.
    RefPtr<ParticleSystem> system(const std::string& entries, const char* name = "res/fx/p.plist") {
        assets.write(name, particleFile(entries));
        h.clearLog();
        RefPtr<ParticleSystem> s =
            ParticleSystem::create(px::services().textures(), px::services().random(), name);
        EXPECT_TRUE(h.logLines().empty()) << h.logLines().front();
        return s;
    }

    TempAssets assets;
    Harness h;
    RefPtr<Scene> scene;
};

// A life of 10 s outlasts the last sample, so the particles alive equal those emitted. At 100 a
// second, 0.05 s gives 5, and by 0.5 s the maximum of 7 holds. A duration of 0 emits nothing, and
// after a duration of 1 s the count stays at 10.
TEST_F(ParticleTest, EmitsAtTheFileRateForItsDuration) {
    struct Case {
        const char* name;
        double rate, duration;
        int maxParticles;
        std::vector<std::pair<double, size_t>> counts;  // (seconds, particles alive)
    } cases[] = {
        {"ten a second for one second", 10, 1, 100, {{0.5, 5}, {1.0, 10}, {3.0, 10}}},
        {"capped by the maximum", 100, 1, 7, {{0.05, 5}, {0.5, 7}, {1.0, 7}}},
        {"for ever", 20, -1, 1000, {{1.0, 20}, {4.0, 80}}},
        {"no time to emit", 50, 0, 100, {{1.0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<ParticleSystem> s = system(
            real("emissionRate", c.rate) + real("duration", c.duration) + real("life", 10) +
            "<key>maxParticles</key><integer>" + std::to_string(c.maxParticles) + "</integer>");
        scene->addChild(s);
        double now = 0;
        for (auto [at, count] : c.counts) {
            SCOPED_TRACE(at);
            h.advance(at - now);
            now = at;
            EXPECT_EQ(s->particleCount(), count);
        }
        // By the last sample the durations of 0 and 1 s are over, so only the negative one still
        // emits.
        EXPECT_EQ(s->isActive(), c.duration < 0);
        s->removeFromParent();
    }
}

TEST_F(ParticleTest, ParticlesMoveUnderGravityAndDieAtTheEndOfTheirLife) {
    // One particle a frame at most, launched along +x at 100 units/s, pulled down at 100.
    RefPtr<ParticleSystem> s =
        system(real("emissionRate", 60) + "<key>maxParticles</key><integer>1</integer>" +
               real("angle", 0) + real("speed", 100) + real("gravityY", -100) + real("life", 1));
    s->setPosition(300, 200);
    scene->addChild(s);
    h.frames(1);
    ASSERT_EQ(s->particleCount(), 1u);
    // A new particle is not moved in the frame that emits it.
    EXPECT_EQ(s->particles()[0].position, Vec2(0, 0));
    h.advance(0.5);
    ASSERT_EQ(s->particleCount(), 1u);
    const auto& p = s->particles()[0];
    EXPECT_NEAR(p.position.x, 50, 1e-2);
    // The exact fall is 100 * 0.25 / 2 = 12.5. With steps of 1/60 s, updating velocity before
    // position overshoots by 100 * 0.5 / 120 = 0.42, inside the tolerance of 0.5.
    EXPECT_NEAR(p.position.y, -12.5, 0.5);  // half g t squared, up to the frame step
    EXPECT_NEAR(p.velocity.y, -50, 1e-2);
    EXPECT_NEAR(p.age, 0.5, 1e-4);
    // Particles live in the node's space: drawn around the node's position.
    RecordingRenderer r;
    h.director().render(r, 1920, 1280);
    ASSERT_EQ(r.quads.size(), 1u);
    EXPECT_NEAR((r.quads[0].pos[0].x + r.quads[0].pos[3].x) / 2, 350, 1e-2);
    // Its life ends after one second; the next one takes its place.
    h.advance(0.55);
    ASSERT_EQ(s->particleCount(), 1u);
    // At 1.05 s the first particle is past its life. With a maximum of 1 its slot must be freed
    // before another can be emitted, so a small age proves a new one.
    EXPECT_LT(s->particles()[0].age, 0.1);
}

TEST_F(ParticleTest, RandomDrawsAreSeeded) {
    std::string spread = real("emissionRate", 30) + real("angleVariance", 180) +
                         real("speedVariance", 50) + real("lifeVariance", 0.5) +
                         real("positionVarianceX", 20) + real("startSizeVariance", 8);
    // Runs a new system with the given seed for 0.5 s and flattens four floats for each live
    // particle. The seed is set before the first advance, so it governs the draws from the start.
    auto run = [&](uint64_t seed) {
        RefPtr<ParticleSystem> s = system(spread);
        s->setSeed(seed);
        scene->addChild(s);
        h.advance(0.5);
        std::vector<float> out;
        for (auto& p : s->particles())
            out.insert(out.end(), {p.position.x, p.position.y, p.life, p.startSize});
        s->removeFromParent();
        return out;
    };
    std::vector<float> a = run(7), b = run(7), c = run(8);
    // Two empty lists would compare equal, so the first must hold something.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The variances are used: not every particle the same.
    EXPECT_NE(a[0], a[4]);
}

// Emission stops at 0.5 s and the last particle lives 1 s more, so the system is empty at about
// 1.5 s, between the samples at 1.4 and 1.6.
TEST_F(ParticleTest, RemovesItselfAfterDurationAndLife) {
    struct Case {
        bool autoRemove;
        double stillThereAt, goneBy;
    } cases[] = {{true, 1.4, 1.6}, {false, 1.4, 1.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoRemove);
        RefPtr<ParticleSystem> s =
            system(real("emissionRate", 10) + real("duration", 0.5) + real("life", 1));
        s->setAutoRemoveOnFinish(c.autoRemove);
        scene->addChild(s, 10);
        h.advance(0.6);
        // Inactive means that emission has ended; live particles still run out their life, and the
        // node must stay until the last is gone.
        EXPECT_FALSE(s->isActive());
        EXPECT_GT(s->particleCount(), 0u);
        h.advance(c.stillThereAt - 0.6);
        EXPECT_EQ(s->getParent(), scene.get());
        EXPECT_GT(s->particleCount(), 0u);
        h.advance(c.goneBy - c.stillThereAt);
        EXPECT_EQ(s->particleCount(), 0u);
        EXPECT_EQ(s->getParent() == nullptr, c.autoRemove);
        if (!c.autoRemove) s->removeFromParent();
        // Nothing more happens to a finished system.
        h.advance(0.5);
        EXPECT_EQ(scene->getChildrenCount(), 0u);
    }
}

// Halfway through its life the particle is halfway between start and end: size 10 + 20 * 0.5 = 20,
// and red, blue and alpha are 0.5 * 255, about 128. A maximum of 1 leaves a single quad to check.
TEST_F(ParticleTest, DrawnAsTexturedQuadsBetweenStartAndEnd) {
    RefPtr<ParticleSystem> s = system(
        real("emissionRate", 60) + "<key>maxParticles</key><integer>1</integer>" +
        real("speed", 0) + real("life", 1) + real("startSize", 10) + real("endSize", 30) +
        "<key>startColor</key><array><real>1</real><real>0</real><real>0</real><real>1</real>"
        "</array><key>endColor</key><array><real>0</real><real>0</real><real>1</real>"
        "<real>0</real></array><key>additive</key><true/>");
    scene->addChild(s);
    h.frames(1);
    h.advance(0.5);
    RecordingRenderer r;
    h.director().render(r, 1920, 1280);
    ASSERT_EQ(r.quads.size(), 1u);
    const Quad& q = r.quads[0];
    EXPECT_NEAR(q.pos[3].x - q.pos[0].x, 20, 0.1);
    EXPECT_NEAR(q.pos[3].y - q.pos[0].y, 20, 0.1);
    EXPECT_NEAR(q.color.r, 128, 1);
    EXPECT_EQ(q.color.g, 0);
    EXPECT_NEAR(q.color.b, 128, 1);
    EXPECT_NEAR(q.color.a, 128, 1);
    EXPECT_EQ(q.blend, BlendMode::Additive);
    ASSERT_NE(q.texture, nullptr);
    EXPECT_EQ(q.texture->name(), "res/fx/star.png");
    // The lower left corner takes v = 1 and the upper right v = 0: v runs down the picture while y
    // runs up.
    EXPECT_EQ(q.uv[0], Vec2(0, 1));
    EXPECT_EQ(q.uv[3], Vec2(1, 0));
    // Node opacity fades the quads too.
    s->setOpacity(0);
    h.director().render(r, 1920, 1280);
    // At opacity 0 the quads are left out, not drawn transparent. q referred into this list and
    // must not be used from here on.
    EXPECT_TRUE(r.quads.empty());
}

}  // namespace
}  // namespace px
