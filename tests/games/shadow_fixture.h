// The shadow game on the generated asset pack, driven through the harness: finds pieces and
// shadows in the scene graph and drags them with the finger. Skips when the build has not
// generated the pack.
#pragma once
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "cards/card_store.h"
#include "engine/resources/file_system.h"
#include "games/shadow_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {

// The pack the build generated (PEBBLOX_BUILD_DIR/assets).
inline std::filesystem::path generatedPack() {
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    return (build ? std::filesystem::path(build) : std::filesystem::current_path()) / "assets";
}

class ShadowTest : public GameTest {
  protected:
    // Seconds of the reward sequence from the last drop to the video's start: the wait of
    // the game (2.0), the flash (0.9), the wait before capture (0.1), capture's wait (0.5)
    // and the photo (2.0).
    static constexpr double kToFlash = 2.0;
    static constexpr double kToVideo = 2.0 + 0.9 + 0.1 + 0.5 + 2.0;

    void SetUp() override {
        GameTest::SetUp();
        if (!std::filesystem::exists(generatedPack() / "res/game_shadow")) {
            GTEST_SKIP() << "no generated asset pack in " << generatedPack();
        }
        usePackRoot();
    }

    virtual void usePackRoot() { px::FileSystem::setAssetRoot(generatedPack().string()); }

    // Boots (once) and shows theme t; returns its layer.
    ShadowScene* open(int t, int width = 1920, int height = 1280) {
        if (!h) {
            px::HarnessOptions o;
            o.frameWidth = width;
            o.frameHeight = height;
            boot(o);
            start(ShadowScene::createScene(t));
        } else {
            h->director().replaceScene(ShadowScene::createScene(t));
            h->frames(1);
        }
        game = layerAs<ShadowScene>();
        return game;
    }

    // Waits until the intro scroll lets the child pick.
    void waitReady() {
        for (int i = 0; i < 300 && !game->isTouchReady; ++i) h->frames(1);
        ASSERT_TRUE(game->isTouchReady);
    }

    static px::Vec2 worldOf(const px::Node* n) {
        return n->getParent() ? n->getParent()->convertToWorldSpace(n->getPosition())
                              : n->getPosition();
    }
    px::Sprite* shadow(int n) const {
        return dynamic_cast<px::Sprite*>(game->gameLayer->getChildByTag(n));
    }
    px::Node* dragCopy(int n) const {
        return game->gameLayer->getChildByTag(n + ShadowScene::kDragTagOffset);
    }
    // The world point of a game-layer point.
    px::Vec2 inWorld(px::Vec2 gamePoint) const {
        return game->gameLayer->convertToWorldSpace(gamePoint);
    }

    // Scrolls the strip so that piece n shows, and gives a whole-unit world point on it.
    px::Vec2 reachPiece(int n) {
        px::Sprite* piece = game->stripPieces.at(n);
        px::WidgetScrollView* strip = game->pieceStrip;
        const float view = strip->getViewSize().height;
        strip->stopScrolling();
        strip->setContentOffset({0, view / 2 - piece->getPositionY()});
        px::Vec2 w = worldOf(piece);
        return {std::round(w.x), std::round(w.y)};
    }

    // Presses on piece n, pulls it out to the left and moves it to `to` (world), without
    // lifting the finger.
    void pull(int n, px::Vec2 to) {
        const px::Vec2 from = reachPiece(n);
        h->press(from);
        h->frames(1);
        h->move({from.x - 150, from.y});
        h->frames(1);
        h->move(to);
        h->frames(1);
    }
    // Drags piece n so that the copy's centre lands at `offset` (game-layer units) from its
    // shadow's centre, and lifts the finger there.
    void dropAt(int n, px::Vec2 offset) {
        const px::Vec2 target = shadow(n)->getPosition() + offset;
        const px::Vec2 to = inWorld(target);
        pull(n, to);
        h->release(to);
        h->frames(1);
    }
    // Places every piece still in the strip on its shadow, in order.
    void placeAll() {
        std::vector<int> left;
        for (auto& [n, piece] : game->stripPieces) left.push_back(n);
        for (int n : left) {
            if (n != left.front()) h->advance(0.35);  // the big picture's pulse
            dropAt(n, {0, 0});
        }
    }

    ShadowScene* game = nullptr;
};

}  // namespace pebblox_test
