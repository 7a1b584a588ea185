// The share prompt over a town map: its nodes, its buttons, the gate it opens and the share
// each pass of the gate asks the host for.
#include "parents/share_layer.h"

#include "app/app_work_api.h"
#include "cards/card_store.h"
#include "engine/director/director.h"
#include "engine/widgets/menu.h"
#include "tests/parents/parents_fixture.h"

namespace pebblox_test {
namespace {

class ShareTest : public ParentsTest {
  protected:
    // A map with the prompt opened on it, as town map 1 opens it: scrolling off, tag 999, z 100.
    ShareLayer* openPrompt(int frameWidth = 1920, uint64_t seed = 1) {
        px::HarnessOptions o;
        o.frameWidth = frameWidth;
        // The seed settles the factors the gate draws, but pass() reads them back from the gate,
        // so the tests do not depend on a particular product.
        o.seed = seed;
        boot(o);
        // The handler does nothing, so a share request is recorded but never completed, and the
        // prompt has to stay open after a pass.
        h->host().registerMethod(kHostActivityClass, "showShare", "()V", [](auto&) {});
        auto scene = px::Scene::create();
        auto mapLayer = px::make<TouchCounter>();
        scene->addChild(mapLayer.get());
        start(scene);
        map = mapLayer.get();
        map->addScrollView();
        // Starting with scrolling off is what lets a test tell whether closing the prompt turned
        // it back on.
        map->scrollView->setTouchEnabled(false);
        auto prompt = ShareLayer::create();
        EXPECT_NE(prompt, nullptr);
        if (!prompt) return nullptr;
        map->addChild(prompt.get(), ShareLayer::kZ, ShareLayer::kTag);
        h->frames(1);
        return prompt.get();
    }
    // The dim carries the same tag as the prompt, so that tag comes twice in the path. The panel
    // and the menu between the dim and the button are left out of it.
    px::MenuItem* button(int tag) {
        return dynamic_cast<px::MenuItem*>(h->find({ShareLayer::kTag, ShareLayer::kTag, tag}));
    }
    bool promptOpen() const { return map->getChildByTag(ShareLayer::kTag) != nullptr; }
    // The gate is a direct child of the prompt, beside the dim, and is found by type. Null means
    // that no gate is open.
    CheckLayer* gateOf(ShareLayer* prompt) {
        for (auto& child : prompt->getChildren())
            if (auto* gate = dynamic_cast<CheckLayer*>(child.get())) return gate;
        return nullptr;
    }
    // Types the product of the gate's own factors and waits for it to pass.
    void pass(CheckLayer* gate) {
        const int product = gate->factorA * gate->factorB;
        std::vector<int> keys;
        if (product >= 10) keys.push_back(product / 10);
        // Keys count from 1 and the zero is key 10, so a product ending in 0 needs the swap: 54
        // gives keys 5 and 4, 20 gives keys 2 and 10, and 3 gives key 3 alone.
        keys.push_back(product % 10 == 0 ? 10 : product % 10);
        for (int k : keys) {
            tapPanel(gate, keyAt(k));
            h->advance(0.1);
        }
        // With the 0.1 after the last key this makes 0.8 seconds, enough for the gate to accept
        // the answer and remove itself. The caller's gate pointer must not be used afterwards.
        h->advance(0.7);
    }

    TouchCounter* map = nullptr;
};

TEST_F(ShareTest, LaysOutTheDimPanelAndButtons) {
    // At a height of 1280 these widths are 4:3, 3:2 and 16:9.
    for (int width : {1707, 1920, 2276}) {
        SCOPED_TRACE(width);
        ShareLayer* prompt = openPrompt(width);
        ASSERT_NE(prompt, nullptr);
        ASSERT_EQ(prompt->getChildrenCount(), 1u);
        auto* dim = dynamic_cast<px::LayerColor*>(prompt->getChildren()[0].get());
        ASSERT_NE(dim, nullptr);
        EXPECT_EQ(dim->getTag(), 999);
        EXPECT_EQ(dim->getLocalZOrder(), 10);
        EXPECT_EQ(dim->getColor(), (px::Color3B{0, 0, 0}));
        EXPECT_EQ(dim->getOpacity(), 180);
        EXPECT_EQ(dim->getContentSize(), px::Size(float(width), 1280));

        ASSERT_EQ(dim->getChildrenCount(), 1u);
        auto* panel = dynamic_cast<px::Sprite*>(dim->getChildren()[0].get());
        ASSERT_TRUE(panel && panel->getTexture());
        EXPECT_EQ(panel->getTexture()->name(), "res/share/image/shareBg.png");
        EXPECT_EQ(panel->getPosition(), px::Vec2(float(width) / 2, 640));
        EXPECT_EQ(panel->getLocalZOrder(), 1);

        ASSERT_EQ(panel->getChildrenCount(), 1u);
        px::Node* menu = panel->getChildren()[0].get();
        EXPECT_EQ(menu->typeName(), "Menu");
        EXPECT_EQ(menu->getPosition(), px::Vec2(0, 0));
        EXPECT_EQ(menu->getLocalZOrder(), 5);
        struct Button {
            int tag;
            px::Vec2 at;
            std::string normal, pressed;
        };
        // Tags are written as numbers, so a changed constant fails here. The order counts too,
        // since entries are compared with the menu's children by index.
        const Button want[] = {
            {3, {1250, 773}, "res/share/image/closeB.png", "res/share/image/closeE.png"},
            {4, {630, 97}, "res/share/image/shareB.png", "res/share/image/shareE.png"}};
        ASSERT_EQ(menu->getChildrenCount(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            auto* item = dynamic_cast<px::MenuItemImage*>(menu->getChildren()[i].get());
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getTag(), want[i].tag);
            EXPECT_EQ(item->getPosition(), want[i].at);
            EXPECT_EQ(item->getNormalImage()->getTexture()->name(), want[i].normal);
            EXPECT_EQ(item->getSelectedImage()->getTexture()->name(), want[i].pressed);
        }
        for (px::Node* n : {static_cast<px::Node*>(prompt), static_cast<px::Node*>(dim),
                            static_cast<px::Node*>(panel), menu})
            EXPECT_EQ(n->getScale(), 1.0f);
        // Each width boots a new harness; the prompt and map pointers of this round are dead from
        // here on.
        h.reset();
    }
}

TEST_F(ShareTest, CloseGivesTheMapItsScrollingBackWithoutSharing) {
    ShareLayer* prompt = openPrompt();
    ASSERT_NE(prompt, nullptr);
    h->tap(centreOf(button(ShareLayer::kCloseTag)));
    h->frames(1);
    EXPECT_FALSE(promptOpen());
    EXPECT_TRUE(map->scrollView->isTouchEnabled());
    // Either button logs this line when pressed, so the count shows that the tap arrived exactly
    // once.
    EXPECT_EQ(logCount("call==========="), 1u);
    EXPECT_FALSE(cards::isShared());
    EXPECT_TRUE(h->host().calls().empty());
    EXPECT_EQ(cachedUnder("res/share/"), 0u) << "the prompt's pictures are dropped";
    EXPECT_EQ(map->began, 0);
}

TEST_F(ShareTest, EachPassOfTheGateAsksTheHostToShareOnce) {
    ShareLayer* prompt = openPrompt();
    ASSERT_NE(prompt, nullptr);
    px::Node* share = button(ShareLayer::kShareTag);
    // The second round shows that the prompt can be used again after a pass. The counts below add
    // up over both rounds, so they are compared with the round number.
    for (int passes = 1; passes <= 2; ++passes) {
        SCOPED_TRACE(passes);
        h->tap(centreOf(share));
        h->frames(1);
        CheckLayer* gate = gateOf(prompt);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->getLocalZOrder(), ShareLayer::kGateZ);
        EXPECT_EQ(gate->delegate, prompt);
        pass(gate);
        EXPECT_EQ(gateOf(prompt), nullptr);
        EXPECT_TRUE(promptOpen()) << "the prompt waits for the host";
        EXPECT_EQ(hostCalls("showShare").size(), size_t(passes));
        EXPECT_EQ(logCount("ok........"), size_t(passes));
        EXPECT_EQ(logCount("call==========="), size_t(passes));
    }
    EXPECT_FALSE(h->logContains("jni:"));
    EXPECT_FALSE(cards::isShared()) << "only the map records a finished share";
    // Passing the gate does not give the scrolling back, because the prompt is still open over the
    // map.
    EXPECT_FALSE(map->scrollView->isTouchEnabled());
}

TEST_F(ShareTest, ClosingTheGateLeavesThePromptOpenAndSharesNothing) {
    ShareLayer* prompt = openPrompt();
    ASSERT_NE(prompt, nullptr);
    h->tap(centreOf(button(ShareLayer::kShareTag)));
    h->frames(1);
    CheckLayer* gate = gateOf(prompt);
    ASSERT_NE(gate, nullptr);
    tapPanel(gate, kClosePoint);
    h->advance(0.5);
    EXPECT_EQ(gateOf(prompt), nullptr);
    EXPECT_TRUE(promptOpen());
    EXPECT_TRUE(hostCalls("showShare").empty());
    EXPECT_FALSE(h->logContains("ok........"));
    // The gate's atlas is gone with it; the prompt's buttons work again.
    EXPECT_FALSE(px::services().frames().isAtlasLoaded(kGateAtlas));
    h->tap(centreOf(button(ShareLayer::kShareTag)));
    h->frames(1);
    EXPECT_NE(gateOf(prompt), nullptr);
}

TEST_F(ShareTest, TapsReachNeitherTheButtonsUnderTheGateNorTheMap) {
    // 16:9, so that the map shows beside the gate.
    ShareLayer* prompt = openPrompt(2276);
    ASSERT_NE(prompt, nullptr);
    // Both points are taken before the gate opens, to be tapped again once it covers them. The
    // 1400 by 860 panel is centred at (1138, 640), so its corner is at (438, 210) and the share
    // button at (630, 97) lies at (1068, 307) on the screen.
    const px::Vec2 close = centreOf(button(ShareLayer::kCloseTag));
    const px::Vec2 share = centreOf(button(ShareLayer::kShareTag));
    // Without the gate: beside the buttons nothing happens and the map hears nothing.
    for (px::Vec2 p : {px::Vec2{40, 640}, px::Vec2{1138, 640}, px::Vec2{2236, 40}}) {
        h->tap(p);
        h->advance(0.1);
    }
    EXPECT_EQ(map->began, 0);
    EXPECT_EQ(logCount("call==========="), 0u);

    h->tap(share);
    h->frames(1);
    CheckLayer* gate = gateOf(prompt);
    ASSERT_NE(gate, nullptr);
    for (px::Vec2 p : {close, share, px::Vec2{40, 640}, px::Vec2{2236, 1240}}) {
        h->tap(p);
        h->advance(0.1);
    }
    // The extra second gives a late reaction to one of the taps time to show before the checks.
    h->advance(1.0);
    EXPECT_EQ(map->began, 0);
    EXPECT_EQ(logCount("call==========="), 1u) << "only the press that opened the gate";
    EXPECT_TRUE(promptOpen());
    // Comparing with the same pointer shows that the first gate is still there, neither closed nor
    // replaced by a second one.
    EXPECT_EQ(gateOf(prompt), gate);
    EXPECT_TRUE(hostCalls("showShare").empty());
}

}  // namespace
}  // namespace pebblox_test
