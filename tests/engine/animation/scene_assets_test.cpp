/*
 * Checks that SceneAssets keeps the atlas and armature files of a scene loaded while the scene's
 * node lives, and drops them afterwards. Tests write small files into a temporary asset folder,
 * let build() load them into an OwningLayer, then destroy the layer and compare the services'
 * counts and loaded flags with what they expect. A Witness child reports from its destructor which
 * files were still loaded, which turns the order of teardown into a string the test can compare.
 * The event vector must outlive the layers built with it, because Witness keeps a bare pointer to
 * it.
 */
#include "engine/animation/scene_assets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/armature.h"
#include "engine/animation/armature_data.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/test_support.h"

namespace px {
namespace {

using testing::LogCapture;
using testing::solidPng;
using testing::TempAssets;

// The single frame is 2x2 at the origin, so it fits inside the 4x4 a.png that SetUp writes. The
// texture is named without a folder and its picture lies beside the plist.
std::string atlas(const std::string& texture, const std::string& frame) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>texture</key><string>" +
           texture + "</string><key>frames</key><dict><key>" + frame +
           "</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
           "<key>w</key><integer>2</integer><key>h</key><integer>2</integer></dict></dict>"
           "</dict></plist>\n";
}

// The strings are pasted in unescaped, so neither may hold a quote or a backslash.
std::string armature(const std::string& name, const std::string& image) {
    return R"({"format": "pebblox-armature", "version": 1, "armatures": [{"name": ")" + name +
           R"(", "box": [0, 0, 2, 2], "bones": [{"name": "b", "parent": "", "image": ")" + image +
           R"(", "x": 0, "y": 0}], "animations": [{"name": "idle", "duration": 1}]}]})";
}

// A child that notes, as it dies, whether the scene's files were still loaded.
struct Witness : Node {
    // Used by the destructor without a null check: set it before the node can die.
    std::vector<std::string>* events = nullptr;
    ~Witness() override {
        bool atlas = services().frames().isAtlasLoaded("res/s/a.plist");
        bool arm = services().armatures().isFileLoaded("res/s/hero.ExportJson");
        events->push_back(std::string("child died, atlas ") + (atlas ? "loaded" : "gone") +
                          ", armature " + (arm ? "loaded" : "gone"));
    }
};

// A layer that owns its assets the way a scene does.
struct OwningLayer : Node {
    // Built with the caches current at that moment, so the director and its services must exist
    // before the layer is made. As a member it is destroyed before the Node base, so plain
    // destruction order would not by itself take the children first; the first test checks that
    // they do go first.
    SceneAssets assets{this, services().frames(), services().armatures()};
};

class SceneAssetsTest : public ::testing::Test {
  protected:
    // Fresh services for each test, reached through the director as the game does.
    Services services_;
    // Constructed from services_, so it must stay declared after it.
    Director director_{services_};
    void SetUp() override {
        files.writeBytes("res/s/a.png", solidPng(4, 4, 1, 2, 3));
        files.write("res/s/a.plist", atlas("a.png", "piece.png"));
        files.writeBytes("res/s/body.png", solidPng(2, 2, 9, 9, 9));
        files.write("res/s/hero.ExportJson", armature("hero", "body.png"));
        files.writeBytes("res/s/kept.png", solidPng(2, 2, 5, 5, 5));
    }
    // Fills a layer as a scene's build does: an atlas, an armature and sprites of both.
    RefPtr<OwningLayer> build(std::vector<std::string>& events) {
        auto layer = make<OwningLayer>();
        // Both files are loaded before any node is made, because the sprite and the armature below
        // are looked up by name in the caches.
        EXPECT_TRUE(layer->assets.addAtlas("res/s/a.plist"));
        EXPECT_TRUE(layer->assets.addArmature("res/s/hero.ExportJson"));
        auto w = make<Witness>();
        w->events = &events;
        w->addChild(spriteFromFrame(px::services().frames(), "piece.png"));
        w->addChild(Armature::create(px::services().armatures(), "hero"));
        layer->addChild(w);
        return layer;
    }
    TempAssets files;
};

TEST_F(SceneAssetsTest, ChildrenGoFirstThenFilesThenUnusedTexturesBackToBaseline) {
    // Something outside the scene keeps a picture: it must survive the scene.
    RefPtr<Texture> outside = services().textures().addImage("res/s/kept.png");
    // Counted with kept.png already loaded, so the baseline includes it and the final equality
    // means that only the scene's own pictures went.
    const size_t textures = services().textures().textureCount();
    const size_t frames = services().frames().frameCount();
    const size_t armatures = services().armatures().armatureCount();

    std::vector<std::string> events;
    {
        auto layer = build(events);
        EXPECT_GT(services().textures().textureCount(), textures);
        EXPECT_EQ(services().frames().frameCount(), frames + 1);
        EXPECT_EQ(services().armatures().armatureCount(), armatures + 1);
    }
    // One element also means the Witness died exactly once.
    EXPECT_EQ(events, std::vector<std::string>{"child died, atlas loaded, armature loaded"});
    EXPECT_FALSE(services().frames().isAtlasLoaded("res/s/a.plist"));
    EXPECT_FALSE(services().armatures().isFileLoaded("res/s/hero.ExportJson"));
    EXPECT_EQ(services().frames().frameCount(), frames);
    EXPECT_EQ(services().armatures().armatureCount(), armatures);
    EXPECT_EQ(services().textures().textureCount(), textures)
        << "the atlas's and the bone's pictures are dropped once nothing uses them";
    EXPECT_TRUE(services().textures().getTextureForKey("res/s/kept.png"));
}

TEST_F(SceneAssetsTest, NextSceneBuiltBeforeTheOldDiesKeepsTheFilesBothHold) {
    std::vector<std::string> events;
    auto old = build(events);
    auto next = build(events);  // the new scene adds the same files while the old one lives
    old.reset();
    EXPECT_TRUE(services().frames().isAtlasLoaded("res/s/a.plist"));
    EXPECT_TRUE(services().armatures().isFileLoaded("res/s/hero.ExportJson"));
    LogCapture log;
    auto late = spriteFromFrame(px::services().frames(), "piece.png");
    EXPECT_FALSE(late->getTexture()->isPlaceholder()) << log.joined();
    EXPECT_EQ(log.count(), 0u) << log.joined();
    // This sprite uses the atlas's picture, so it has to go before the texture count can reach
    // zero.
    late.reset();
    next.reset();
    EXPECT_FALSE(services().frames().isAtlasLoaded("res/s/a.plist"));
    EXPECT_FALSE(services().armatures().isFileLoaded("res/s/hero.ExportJson"));
    // Zero, not a baseline: SetUp writes kept.png, but this test never loads it.
    EXPECT_EQ(services().textures().textureCount(), 0u);
}

TEST_F(SceneAssetsTest, FailedLoadsAreReportedHeldAndReleasedQuietly) {
    // The tags are left open, so the file exists but does not parse; the armature below fails by
    // being absent instead.
    files.write("res/s/broken.plist", "<plist><dict><key>frames</key>");
    LogCapture log;
    {
        auto layer = make<OwningLayer>();
        EXPECT_FALSE(layer->assets.addAtlas("res/s/broken.plist"));
        EXPECT_FALSE(layer->assets.addArmature("res/s/missing.ExportJson"));
        // A failed atlas is still listed as held, so release() has an entry to give back.
        EXPECT_EQ(layer->assets.atlases(), std::vector<std::string>{"res/s/broken.plist"});
        EXPECT_EQ(log.count(), 2u) << log.joined();
        // Released by hand, then by the destructor again: the second does nothing.
        layer->assets.release();
        EXPECT_TRUE(layer->assets.atlases().empty());
    }
    // Still the two lines from loading: neither release added one.
    EXPECT_EQ(log.count(), 2u) << log.joined();
    EXPECT_EQ(services().frames().frameCount(), 0u);
}

}  // namespace
}  // namespace px
