// The share prompt on town map 1, from the generated asset pack: the popcorn place opens it
// while the share lock holds; passing the gate asks the host to share, and the host's
// completion lifts the lock for good, across a restart of the program.
#include "app/app_work_api.h"
#include "app/map1_share.h"
#include "cards/card_store.h"
#include "engine/director/director.h"
#include "parents/share_layer.h"
#include "tests/maps/map_fixture.h"

namespace pebblox_test {
namespace {

const px::Vec2 kCinema{1795, 415};  // the popcorn place, in the map's content

class ShareOnMapTest : public MapTest {
  protected:
    // Map 1 after its entrance, with the lock's moment passed; the store in `storeFile`.
    MapScene1* readyMap1() {
        px::HarnessOptions o;
        o.clock = kAfterLock;
        o.storeFile = storeFile;
        boot(o);
        h->host().registerMethod(kHostActivityClass, "showShare", "()V", [](auto&) {});
        Global::getInstance()->setMapEnterType(ENTER_NEW);
        start(MapScene1::createScene());
        h->advance(kMap1Entrance);
        return dynamic_cast<MapScene1*>(h->layer());
    }
    // Taps the popcorn place and lets its scene play out.
    void tapCinema() {
        tapContent(kCinema);
        h->advance(2.05);
    }
    ShareLayer* prompt(MapScene1* m) {
        return dynamic_cast<ShareLayer*>(m->getChildByTag(ShareLayer::kTag));
    }
    px::Vec2 buttonOf(MapScene1* m, int tag) {
        return centreOf(m->getChildByTag(ShareLayer::kTag)
                            ->getChildByTag(ShareLayer::kDimTag)
                            ->getChildren()
                            .front()
                            ->getChildren()
                            .front()
                            ->getChildByTag(tag));
    }
    void passGate() {
        auto* gate = dynamic_cast<CheckLayer*>(h->findByType("CheckLayer"));
        ASSERT_NE(gate, nullptr);
        const int product = gate->factorA * gate->factorB;
        std::vector<int> keys;
        if (product >= 10) keys.push_back(product / 10);
        keys.push_back(product % 10 == 0 ? 10 : product % 10);
        for (int k : keys) {
            h->tap(gate->convertToWorldSpace(keyAt(k)));
            h->advance(0.1);
        }
        h->advance(0.7);
        EXPECT_EQ(h->findByType("CheckLayer"), nullptr);
    }
    static px::Vec2 keyAt(int k) {
        static const px::Vec2 keys[10] = {{394, 428}, {506, 428}, {616, 428}, {394, 336},
                                          {506, 336}, {616, 336}, {394, 246}, {506, 246},
                                          {616, 246}, {506, 154}};
        return keys[k - 1];
    }

    void SetUp() override {
        MapTest::SetUp();
        if (IsSkipped()) return;
        char dir[] = "/tmp/pebblox-share-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        storeDir = dir;
        storeFile = storeDir / "store.sqlite";
    }
    void TearDown() override {
        MapTest::TearDown();
        std::error_code ec;
        if (!storeDir.empty()) std::filesystem::remove_all(storeDir, ec);
    }

    std::filesystem::path storeDir, storeFile;
};

TEST_F(ShareOnMapTest, ClosingWithoutSharingKeepsTheLockAndThePromptComesBack) {
    MapScene1* m = readyMap1();
    ASSERT_NE(m, nullptr);
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        tapCinema();
        ASSERT_NE(prompt(m), nullptr);
        EXPECT_FALSE(m->scrollView->isTouchEnabled());
        h->tap(buttonOf(m, ShareLayer::kCloseTag));
        h->frames(1);
        EXPECT_EQ(prompt(m), nullptr);
        EXPECT_TRUE(m->scrollView->isTouchEnabled());
        EXPECT_FALSE(cards::isShared());
        EXPECT_NE(m->shareButton, nullptr) << "the badge stays while the lock holds";
    }
    EXPECT_EQ(runningType(), "MapScene1");
    EXPECT_TRUE(hostCalls("showShare").empty());
}

TEST_F(ShareOnMapTest, ASharedGameOpensThePopcornGameAlsoAfterARestart) {
    MapScene1* m = readyMap1();
    ASSERT_NE(m, nullptr);
    tapCinema();
    ASSERT_NE(prompt(m), nullptr);
    // While the gate is open the map's own places and buttons hear nothing.
    h->tap(buttonOf(m, ShareLayer::kShareTag));
    h->frames(1);
    h->tap({100, 1200});  // the map's back button, under the dim
    h->advance(0.5);
    EXPECT_EQ(runningType(), "MapScene1");
    passGate();
    ASSERT_EQ(hostCalls("showShare").size(), 1u);
    EXPECT_NE(prompt(m), nullptr) << "open until the host reports back";

    runMap1ShareCallback();  // the host's share completion
    h->advance(0.25);
    EXPECT_TRUE(cards::isShared());
    EXPECT_EQ(prompt(m), nullptr);
    EXPECT_EQ(m->shareButton, nullptr);
    EXPECT_TRUE(m->scrollView->isTouchEnabled());

    // A new program on the same store: no badge, and the popcorn place opens the game.
    h.reset();
    Global::resetForNewProcess();
    MapScene1::saved = {};
    m = readyMap1();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shareButton, nullptr);
    tapCinema();
    EXPECT_EQ(runningType(), "PopcornScene");
}

TEST_F(ShareOnMapTest, ACompletionWhileASecondGateIsOpenClosesThePromptAndTheGate) {
    MapScene1* m = readyMap1();
    ASSERT_NE(m, nullptr);
    tapCinema();
    ASSERT_NE(prompt(m), nullptr);
    h->tap(buttonOf(m, ShareLayer::kShareTag));
    h->frames(1);
    passGate();
    // The child opens the gate again and presses a key while the first share completes.
    h->tap(buttonOf(m, ShareLayer::kShareTag));
    h->frames(1);
    auto* gate = dynamic_cast<CheckLayer*>(h->findByType("CheckLayer"));
    ASSERT_NE(gate, nullptr);
    h->tap(gate->convertToWorldSpace(keyAt(10)));  // never the first digit of a product
    runMap1ShareCallback();
    h->advance(1.0);
    EXPECT_TRUE(cards::isShared());
    EXPECT_EQ(prompt(m), nullptr);
    EXPECT_EQ(h->findByType("CheckLayer"), nullptr);
    EXPECT_FALSE(
        px::services().frames().isAtlasLoaded("parent_door/image/h54validateImages.plist"));
    EXPECT_EQ(cachedUnder("parent_door/"), 0u);
    EXPECT_EQ(cachedUnder("res/share/"), 0u);
    EXPECT_EQ(hostCalls("showShare").size(), 1u);
    EXPECT_TRUE(m->scrollView->isTouchEnabled());
}

}  // namespace
}  // namespace pebblox_test
