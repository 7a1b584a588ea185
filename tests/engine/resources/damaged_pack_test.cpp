// Seeded damaged copies of files from the generated pack, each loaded through the loader the
// game uses: no crash, no huge allocation, a refused file is named in exactly one log line, and
// what is accepted is sane (placeholders, frames inside their picture, finite numbers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/resources/plist.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/allocation_probe.h"
#include "tests/engine/resources/damage.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::TempAssets;

// A missing environment variable or pack file throws, so the test that asked for it fails instead
// of passing with nothing to check. Binary mode keeps the bytes as they are on disk, and the
// stream buffer iterators copy white space too, which formatted reads would skip.
std::vector<uint8_t> packFile(const std::string& rel) {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    if (!build) throw std::runtime_error("PEBBLOX_BUILD_DIR is not set");
    std::ifstream in(std::string(build) + "/assets/" + rel, std::ios::binary);
    if (!in) throw std::runtime_error("pack file missing: " + rel);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string packText(const std::string& rel) {
    std::vector<uint8_t> b = packFile(rel);
    return {b.begin(), b.end()};
}

// Every number in the tree reads as a finite float, and every value converts without harm.
void expectSaneValues(const Value& v, int depth = 0) {
    // An ASSERT here leaves only this one call, not the test, so the caller has to look at
    // HasFatalFailure() afterwards.
    ASSERT_LT(depth, 1000);
    // Float and double are tested apart because a number such as 1e300 is finite as a double but
    // infinite once narrowed to a float.
    EXPECT_TRUE(std::isfinite(v.asFloat(0))) << v.asString();
    EXPECT_TRUE(std::isfinite(v.asDouble(0))) << v.asString();
    (void)v.asInt(0);
    (void)v.asBool(false);
    (void)v.asString();
    // Both loops run whatever type the value has, so a scalar is also asked for its array and its
    // dictionary and must survive that.
    for (const Value& item : v.asArray()) expectSaneValues(item, depth + 1);
    for (const auto& [key, item] : v.asDict()) expectSaneValues(item, depth + 1);
}

// The count is asserted first because lines()[0] does not exist when nothing was logged. As in any
// helper, that ASSERT returns from here and the calling test carries on.
void expectOneLineNaming(const LogCapture& log, const std::string& path, const std::string& how) {
    ASSERT_EQ(log.count(), 1u) << how << "\n" << log.joined();
    EXPECT_NE(log.lines()[0].find(path), std::string::npos) << how << ": " << log.lines()[0];
}

class DamagedPackFiles : public ::testing::Test {
  protected:
    // Fresh services for each test, reached through the director as the game does.
    Services services_;
    // Members are built in the order they are declared, so services_ must stay above director_,
    // whose initialiser uses it.
    Director director_{services_};
};

// A logged line is taken as the sign of a refusal, and a refused list must then give an empty map:
// no half-read entries may come back.
TEST_F(DamagedPackFiles, PropertyListsReadWhollyOrNotAtAll) {
    const std::string original = packText("res/game_popcorn/image/xing.plist");
    TempAssets assets;
    int refused = 0;
    for (const auto& copy : damage::plistCopies(original, 300, 61)) {
        assets.writeBytes("res/ids.plist", copy.bytes);
        // A new capture for each copy, so that the lines counted belong to this copy alone.
        LogCapture log;
        ValueMap read = readPlistDict("res/ids.plist");
        if (log.count()) {
            ++refused;
            expectOneLineNaming(log, "res/ids.plist", copy.how);
            EXPECT_TRUE(read.empty()) << copy.how;
        }
        // The map is moved away here, so the check for emptiness has to come before. A refused
        // copy passes through as an empty dictionary.
        expectSaneValues(Value(std::move(read)));
        if (HasFatalFailure()) return;
    }
    // Both bounds guard the test itself. Few refusals would mean that the damage hardly reaches
    // the parser; 300 would mean that no copy was accepted and only empty maps had been checked.
    EXPECT_GT(refused, 100);
    EXPECT_LT(refused, 300);
}

// The document is well formed and only about 1.5 MB long, so its depth is the one reason to refuse
// it. A parser that recursed 100000 levels without a limit could run out of stack.
TEST_F(DamagedPackFiles, AVeryDeepPropertyListIsRefused) {
    std::string deep = "<plist version=\"1.0\">";
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    for (int i = 0; i < 100000; ++i) deep += "</array>";
    TempAssets assets;
    assets.write("res/deep.plist", deep + "</plist>");
    LogCapture log;
    EXPECT_TRUE(readPlistArray("res/deep.plist").empty());
    expectOneLineNaming(log, "res/deep.plist", "nesting");
    EXPECT_NE(log.lines()[0].find("nesting too deep"), std::string::npos) << log.lines()[0];
}

// Only the property list is damaged; the picture is written once and stays whole, so a refusal
// comes from the list.
TEST_F(DamagedPackFiles, AtlasesLoadSaneFramesOrAreRefused) {
    const std::string dir = "res/game_popcorn/image/";
    const std::string original = packText(dir + "popcornList.plist");
    TempAssets assets;
    assets.writeBytes("res/p/popcornList.png", packFile(dir + "popcornList.png"));
    int refused = 0;
    for (const auto& copy : damage::plistCopies(original, 300, 62)) {
        // Frames left from the copy before would spoil the count of zero below and could answer
        // the lookups by name.
        services().frames().removeAll();
        assets.writeBytes("res/p/popcornList.plist", copy.bytes);
        LogCapture log;
        bool added = services().frames().addSpriteFramesWithFile("res/p/popcornList.plist");
        if (!added) {
            ++refused;
            expectOneLineNaming(log, "res/p/popcornList.plist", copy.how);
            // Refusal is all or nothing: no frame read before the bad entry may stay in the cache.
            EXPECT_EQ(services().frames().frameCount(), 0u) << copy.how;
            continue;
        }
        // An accepted atlas may still log one line, but no more, and that line has to name the
        // file.
        ASSERT_LE(log.count(), 1u) << copy.how << "\n" << log.joined();
        if (log.count()) expectOneLineNaming(log, "res/p/popcornList.plist", copy.how);
        // The same bytes are parsed again only to learn which frame names to look up. The loader
        // has accepted them, so this parse must succeed too.
        PlistResult parsed = parsePlist(copy.text(), "x");
        ASSERT_TRUE(parsed.ok()) << copy.how;
        for (const auto& [name, entry] : parsed.value.asDict().getDict("frames")) {
            RefPtr<SpriteFrame> f = services().frames().getSpriteFrameByName(name);
            // A name in the list need not have become a frame; what is tested is that the frames
            // which do exist are sane.
            if (!f) continue;
            const Texture* t = f->texture();
            ASSERT_NE(t, nullptr);
            // A NaN fails these checks as well, since no ordered comparison with NaN is true.
            EXPECT_GT(f->rect().size.width, 0) << copy.how;
            EXPECT_GT(f->rect().size.height, 0) << copy.how;
            EXPECT_GE(f->rect().minX(), 0) << copy.how;
            EXPECT_GE(f->rect().minY(), 0) << copy.how;
            EXPECT_LE(f->rect().maxX(), float(t->width())) << copy.how;
            EXPECT_LE(f->rect().maxY(), float(t->height())) << copy.how;
            EXPECT_GT(f->originalSize().width, 0) << copy.how;
            EXPECT_GT(f->originalSize().height, 0) << copy.how;
            RefPtr<Sprite> s = spriteFromFrame(px::services().frames(), name);
            EXPECT_TRUE(std::isfinite(s->getContentSize().width)) << copy.how;
        }
        // Stops at the first bad copy, so that one fault is not reported again for the copies
        // after it.
        if (HasFailure()) return;
    }
    EXPECT_GT(refused, 50);
    EXPECT_LT(refused, 300);
}

// A refused picture still yields a sprite with a texture, so isPlaceholder() is what tells refusal
// from success here.
TEST_F(DamagedPackFiles, PicturesShowThePlaceholderAndNameTheFile) {
    const std::vector<uint8_t> original = packFile("res/game_popcorn/image/particle_star.png");
    TempAssets assets;
    testing::AllocationProbe probe;
    int refused = 0;
    for (const auto& copy : damage::pngCopies(original, 300, 63)) {
        // All copies share one path, so a texture still cached from the last round would be
        // returned in place of the new bytes.
        services().textures().removeAllTextures();
        assets.writeBytes("res/star.png", copy.bytes);
        LogCapture log;
        RefPtr<Sprite> s = loadSprite(px::services().textures(), "res/star.png");
        ASSERT_TRUE(s && s->getTexture()) << copy.how;
        const Texture* t = s->getTexture();
        if (t->isPlaceholder()) {
            ++refused;
            expectOneLineNaming(log, "res/star.png", copy.how);
        } else {
            EXPECT_EQ(log.count(), 0u) << copy.how << "\n" << log.joined();
            EXPECT_GT(t->width(), 0) << copy.how;
            EXPECT_GT(t->height(), 0) << copy.how;
            // Four bytes a pixel with no row padding. The sides are widened to size_t before
            // multiplying, so the product cannot overflow int.
            EXPECT_EQ(t->pixels().size(), size_t(t->width()) * size_t(t->height()) * 4) << copy.how;
        }
        // A picture of a thousand bytes never needs a block of more than a few megabytes.
        ASSERT_LT(probe.largest(), size_t(16) << 20) << copy.how;
        if (HasFailure()) return;
    }
    // More than half must be refused, yet at least one copy has to decode for the checks on real
    // pictures to have run.
    EXPECT_GT(refused, 150);
    EXPECT_LT(refused, 300);
}

}  // namespace
}  // namespace px
