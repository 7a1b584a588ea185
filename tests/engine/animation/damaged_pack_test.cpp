// Seeded damaged copies of the pack's armature and particle files, loaded, played and drawn the
// way the game does: no crash, a refused file is named in exactly one log line, and what is
// accepted plays and draws with finite numbers only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/animation/armature.h"
#include "engine/animation/particles.h"
#include "engine/director/director.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/animation/anim_support.h"
#include "tests/engine/resources/damage.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::RecordingRenderer;
using testing::TempAssets;

// Folder of the pack under the build directory. Throws when the variable is unset, so gtest
// reports a failure and the tests cannot pass without data.
std::filesystem::path pack() {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    if (!build) throw std::runtime_error("PEBBLOX_BUILD_DIR is not set");
    return std::filesystem::path(build) / "assets";
}

std::string packText(const std::string& rel) {
    // Binary mode keeps the bytes as stored, so line endings are not translated before the damage
    // is applied.
    std::ifstream in(pack() / rel, std::ios::binary);
    if (!in) throw std::runtime_error("pack file missing: " + rel);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool finite(Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// ASSERT leaves just this helper, not the test that called it, so callers look at HasFailure() to
// stop. The same holds for expectOneLineNaming.
void expectFiniteQuads(const RecordingRenderer& r, const std::string& how) {
    for (const Quad& q : r.quads)
        for (const Vec2& p : q.pos) ASSERT_TRUE(finite(p)) << how;
}

void expectOneLineNaming(const LogCapture& log, const std::string& path, const std::string& how) {
    ASSERT_EQ(log.count(), 1u) << how << "\n" << log.joined();
    EXPECT_NE(log.lines()[0].find(path), std::string::npos) << how << ": " << log.lines()[0];
}

class DamagedAnimationFiles : public ::testing::Test {
  protected:
    // Fresh services for each test, reached through the director as the game does.
    Services services_;
    // Refers to services_ and so must be declared after it: members are built in that order and
    // destroyed in reverse.
    Director director_{services_};
    void SetUp() override {
        const std::string dir = "res/game_popcorn/image/";
        // The pack's image folder is copied whole, so pictures named relative to the damaged files
        // are found beside them, and the tests' writes stay off the pack itself.
        std::filesystem::create_directories(assets_.root() / "res/a");
        std::filesystem::copy(pack() / dir, assets_.root() / "res/a",
                              std::filesystem::copy_options::recursive);
    }
    TempAssets assets_;
};

TEST_F(DamagedAnimationFiles, ArmaturesPlayAndDrawOrAreRefused) {
    const std::string path = "res/a/xiaoshoutishi.ExportJson";
    // Read from the pack, not from path, which the loop overwrites; each copy is damaged from the
    // intact text.
    const std::string original = packText("res/game_popcorn/image/xiaoshoutishi.ExportJson");
    int refused = 0;
    for (const auto& copy : damage::jsonCopies(original, 300, 71)) {
        ArmatureDataManager armatures(services().textures());  // each copy registered afresh
        assets_.writeBytes(path, copy.bytes);
        LogCapture log;
        // Refused and accepted copies have opposite rules: one line naming the file and nothing
        // registered, or no line at all from registration.
        if (!armatures.addArmatureFileInfo(path)) {
            ++refused;
            expectOneLineNaming(log, path, copy.how);
            EXPECT_EQ(armatures.armatureCount(), 0u) << copy.how;
            if (HasFailure()) return;
            continue;
        }
        EXPECT_EQ(log.count(), 0u) << copy.how << "\n" << log.joined();
        // Parsed again to look at the bone data directly; both reads of the same bytes must accept
        // them.
        ArmatureFile file = parseArmatureFile(copy.text(), path);
        ASSERT_TRUE(file.ok()) << copy.how;
        for (const auto& data : file.armatures) {
            for (const BoneData& b : data->bones) {
                ASSERT_TRUE(finite(b.anchor)) << copy.how;
                ASSERT_TRUE(std::isfinite(b.rest.scaleX) && std::isfinite(b.rest.x)) << copy.how;
            }
            RefPtr<Armature> a = Armature::create(armatures, data->name);
            ASSERT_FALSE(a->isPlaceholder()) << copy.how;
            ASSERT_TRUE(finite(a->getAnchorPoint())) << copy.how;
            RecordingRenderer r;
            for (const AnimationData& anim : data->animations) {
                ASSERT_TRUE(std::isfinite(anim.duration)) << copy.how;
                a->playAnimation(anim.name);
                // The steps add up: poses are drawn at 0, 0.1, 0.47 and 2.47 s, so a short
                // animation is also drawn after its end or a loop.
                for (double dt : {0.0, 0.1, 0.37, 2.0}) {
                    a->advance(dt);
                    a->visit(r, Affine::identity(), 255);
                    expectFiniteQuads(r, copy.how);
                }
            }
        }
        if (HasFailure()) return;
    }
    // Of 300 copies, more than 100 must be refused and at least one accepted, so that both
    // branches have run.
    EXPECT_GT(refused, 100);
    EXPECT_LT(refused, 300);
}

TEST_F(DamagedAnimationFiles, AVeryDeepArmatureFileIsRefused) {
    const std::string path = "res/a/deep.ExportJson";
    // With 100000 nested arrays, a parser that recursed once a level without a limit could run out
    // of stack, so the file has to be refused with a log line.
    assets_.write(path, R"({"format": "pebblox-armature", "version": 1, "armatures": )" +
                            std::string(100000, '[') + std::string(100000, ']') + "}");
    LogCapture log;
    EXPECT_FALSE(services().armatures().addArmatureFileInfo(path));
    expectOneLineNaming(log, path, "deep");
}

TEST_F(DamagedAnimationFiles, ParticleSystemsRunAndDrawOrEmitNothing) {
    const std::string path = "res/a/xing.plist";
    const std::string original = packText("res/game_popcorn/image/xing.plist");
    int refused = 0;
    for (const auto& copy : damage::plistCopies(original, 300, 72)) {
        assets_.writeBytes(path, copy.bytes);
        LogCapture log;
        RefPtr<ParticleSystem> s =
            ParticleSystem::create(px::services().textures(), px::services().random(), path);
        ASSERT_TRUE(s) << copy.how;
        // create returns a system either way, so a refusal is recognised by how the first log line
        // begins. Other lines, such as one for a missing picture, do not count as a refusal.
        bool refusedCopy = log.count() && log.lines()[0].find("particle file not loaded") == 0;
        if (refusedCopy) {
            ++refused;
            expectOneLineNaming(log, path, copy.how);
            EXPECT_FALSE(s->isActive()) << copy.how;
        }
        const ParticleConfig& c = s->config();
        for (float v :
             {c.emissionRate, c.duration, c.life, c.lifeVariance, c.angle, c.angleVariance, c.speed,
              c.speedVariance, c.gravity.x, c.gravity.y, c.positionVariance.x, c.positionVariance.y,
              c.startSize, c.startSizeVariance, c.endSize})
            ASSERT_TRUE(std::isfinite(v)) << copy.how;
        RecordingRenderer r;
        // create was given the shared random source; a fixed seed gives each copy the same
        // starting point for its draws.
        s->setSeed(7);
        for (int frame = 0; frame < 40; ++frame) {
            s->advance(1.0 / 20);
            // max keeps a negative limit from turning into a huge size_t, which would let the
            // check pass whatever the count.
            ASSERT_LE(s->particleCount(), size_t(std::max(c.maxParticles, 0))) << copy.how;
        }
        s->visit(r, Affine::identity(), 255);
        expectFiniteQuads(r, copy.how);
        if (refusedCopy) {
            EXPECT_EQ(s->particleCount(), 0u) << copy.how;
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(refused, 100);
    EXPECT_LT(refused, 300);
}

}  // namespace
}  // namespace px
