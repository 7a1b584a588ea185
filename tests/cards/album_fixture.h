// The card album against the generated asset pack: a headless harness, an opener of each kind
// and helpers that find the album's nodes and tap its cards.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/global.h"
#include "cards/card_list_scene.h"
#include "cards/card_store.h"
#include "engine/animation/armature_data.h"
#include "engine/animation/scene_assets.h"
#include "engine/director/director.h"
#include "engine/harness/harness.h"
#include "engine/resources/file_system.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "engine/text/label.h"
#include "engine/widgets/widget_scroll_view.h"
#include "maps/map_layer.h"

namespace cards_test {

inline std::filesystem::path packDir() {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    return (build ? std::filesystem::path(build) : std::filesystem::current_path()) / "assets";
}

inline const std::string kCardAudio = "res/game_card/audio/";

// A town map as the album sees it: a layer with a scroll view and a touch-ready flag, holding
// both card atlases as the maps do.
class TestMap : public MapLayer {
  public:
    TestMap() {
        auto view = px::ScrollView::create({1920, 1280});
        addChild(view.get());
        scrollView = view.get();
        atlases.addAtlas(cards::kBrightAtlas);
        atlases.addAtlas(cards::kDarkAtlas);
    }
    std::string typeName() const override { return "TestMap"; }
    px::SceneAssets atlases{this, px::services().frames(), px::services().armatures()};
};

class AlbumTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Global::resetForNewProcess();
        previousRoot_ = px::FileSystem::assetRoot();
        ASSERT_TRUE(std::filesystem::exists(packDir() / "res/game_card/image/cardList.plist"))
            << "the build generates the asset pack into " << packDir();
        px::FileSystem::setAssetRoot(packDir().string());
    }

    void TearDown() override {
        if (h) {
            // Effects are one-shot: no loop, pitch 1, pan 0, gain 1.
            for (const px::AudioCall& call : h->audio().calls()) {
                if (call.op == "playEffect") {
                    EXPECT_EQ(call.args, (std::vector<float>{0, 1, 0, 1})) << call.path;
                }
            }
        }
        scene_.reset();
        h.reset();
        px::FileSystem::setAssetRoot(previousRoot_);
        Global::resetForNewProcess();
    }

    px::Harness& boot(int frameWidth = 1920, int frameHeight = 1280,
                      std::filesystem::path storeFile = {}) {
        px::HarnessOptions o;
        o.frameWidth = frameWidth;
        o.frameHeight = frameHeight;
        o.storeFile = std::move(storeFile);
        h = std::make_unique<px::Harness>(o);
        return *h;
    }

    // Runs a scene holding `opener` and lets one frame pass.
    void run(px::Node* opener) {
        scene_ = px::Scene::create();
        scene_->addChild(opener);
        h->director().runWithScene(scene_.get());
        h->frames(1);
    }

    // Opens the album over a test map as a map's card button does.
    CardListScene* openOverMap(int mode = 1) {
        auto map = px::make<TestMap>();
        run(map.get());
        map_ = map.get();
        map_->scrollView->setTouchEnabled(false);
        map_->isTouchReady = false;
        return addAlbum(map_, mode);
    }

    CardListScene* addAlbum(px::Node* opener, int mode) {
        auto album = CardListScene::createLayer(mode);
        EXPECT_NE(album, nullptr);
        if (!album) return nullptr;
        opener->addChild(album.get(), CardListScene::kZ, CardListScene::kTag);
        h->frames(1);
        return album.get();
    }

    static px::Node* card(CardListScene* album, int n) {
        return album->cardScroll->getInnerContainer()->getChildByTag(n);
    }
    // Whether card n shows its bright frame.
    static bool bright(CardListScene* album, int n) {
        auto* s = dynamic_cast<px::Sprite*>(card(album, n));
        return s && s->getSpriteFrame() &&
               s->getSpriteFrame() ==
                   px::services().frames().getSpriteFrameByName(cards::brightFrameName(n)).get();
    }
    static bool dark(CardListScene* album, int n) {
        auto* s = dynamic_cast<px::Sprite*>(card(album, n));
        return s && s->getSpriteFrame() &&
               s->getSpriteFrame() ==
                   px::services().frames().getSpriteFrameByName(cards::darkFrameName(n)).get();
    }
    // Scrolls the grid so that card n is in view and returns its centre in world space.
    static px::Vec2 bringIntoView(CardListScene* album, int n) {
        px::Node* c = card(album, n);
        album->cardScroll->setContentOffset({0, 640 - c->getPositionY()});
        return album->cardScroll->getInnerContainer()->convertToWorldSpace(c->getPosition());
    }
    void tapCard(CardListScene* album, int n) {
        h->tap(bringIntoView(album, n));
        h->frames(1);
    }

    std::vector<std::string> effects() const { return h->audio().effectPaths(); }
    size_t effectCount(const std::string& path) const {
        auto all = effects();
        return size_t(std::count(all.begin(), all.end(), path));
    }
    // The labels of the enlarged card.
    static std::vector<px::Label*> labels(CardListScene* album) {
        std::vector<px::Label*> out;
        if (!album->cardOverlay) return out;
        for (auto& child : album->cardOverlay->getChildren())
            if (auto* l = dynamic_cast<px::Label*>(child.get())) out.push_back(l);
        return out;
    }
    // Log lines that start with the album's own prefix.
    std::vector<std::string> cardLines() const {
        std::vector<std::string> out;
        for (const std::string& l : h->logLines())
            if (l.starts_with("cards: ")) out.push_back(l);
        return out;
    }

    std::unique_ptr<px::Harness> h;
    TestMap* map_ = nullptr;

  private:
    px::RefPtr<px::Scene> scene_;
    std::string previousRoot_;
};

}  // namespace cards_test
