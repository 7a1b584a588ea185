// Scene tests of the parent gate and the share prompt: a small gate atlas with frames of known
// sizes, the share pictures, a recording delegate, and a stand-in town map whose scroll view
// and touches the overlays must leave alone.
#pragma once
#include <string>
#include <vector>

#include "engine/platform/random.h"
#include "engine/widgets/scroll_view.h"
#include "maps/map_layer.h"
#include "parents/check_layer.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {

inline const std::string kGateAtlas = "parent_door/image/h54validateImages.plist";
inline const std::string kClickSound = "parent_door/audio/pub_au_click1.mp3";
inline const std::string kRightSound = "parent_door/audio/same2_au_right.mp3";
inline const std::string kWrongSound = "parent_door/audio/zhuanpan_cuowu.mp3";

// The panel position of pad key k (1 to 10).
inline px::Vec2 keyAt(int k) {
    static const px::Vec2 keys[10] = {{394, 428}, {506, 428}, {616, 428}, {394, 336}, {506, 336},
                                      {616, 336}, {394, 246}, {506, 246}, {616, 246}, {506, 154}};
    return keys[k - 1];
}
inline const px::Vec2 kClosePoint{712, 686};

// A seed with which the gate draws exactly these factors (found by trying seeds in turn).
inline uint64_t seedFor(int a, int b) {
    for (uint64_t seed = 1;; ++seed) {
        px::Random r(seed);
        const int drawnA = r.uniformInt(1, 9);
        if (drawnA == a && r.uniformInt(3, 9) == b) return seed;
    }
}

// Records what the gate tells its opener.
struct RecordingDelegate : CheckDelegate {
    void checkSuccess() override { calls.push_back("checkSuccess"); }
    void checkLayerRemoved() override { calls.push_back("checkLayerRemoved"); }
    std::vector<std::string> calls;
};

// A layer that counts the touches reaching it; it stands in for a town map.
class TouchCounter : public MapLayer {
  public:
    TouchCounter() {
        auto listener = std::make_shared<px::TouchListener>();
        listener->onBegan = [this](px::Touch&) {
            ++began;
            return true;
        };
        addTouchListener(listener);
    }
    // Gives the layer a map's scroll view (the share prompt's close button turns it back on).
    void addScrollView() {
        auto view = px::ScrollView::create({1920, 1280});
        addChild(view.get());
        scrollView = view.get();
    }
    int began = 0;
};

class ParentsTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // One picture holds every gate frame: the panel, the boxes, the close button and the
        // ten digits in a row under them.
        picture("parent_door/image/gate.png", 1000, 800);
        picture("parent_door/image/t10checkbj.png", 366, 308);
        std::string frames;
        auto frame = [&](const std::string& name, int x, int y, int w, int hgt) {
            frames += "<key>" + name + "</key><dict><key>x</key><integer>" + std::to_string(x) +
                      "</integer><key>y</key><integer>" + std::to_string(y) +
                      "</integer><key>w</key><integer>" + std::to_string(w) +
                      "</integer><key>h</key><integer>" + std::to_string(hgt) + "</integer></dict>";
        };
        frame("h54_bg.png", 0, 0, 800, 660);
        frame("h54_frame_small.png", 800, 0, 100, 100);
        frame("h54_frame_big.png", 800, 100, 150, 100);
        frame("h54_close.png", 800, 200, 84, 84);
        for (int k = 1; k <= 10; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "h54_num_%04d.png", k);
            frame(name, (k - 1) * 44, 700, 44, 64);
        }
        assets->write(kGateAtlas, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>texture</key><string>gate.png</string><key>frames</key><dict>)" +
                                      frames + "</dict></dict></plist>");
        picture("res/share/image/shareBg.png", 1400, 860);
        picture("res/share/image/closeB.png", 110, 110);
        picture("res/share/image/closeE.png", 110, 110);
        picture("res/share/image/shareB.png", 380, 130);
        picture("res/share/image/shareE.png", 380, 130);
    }

    // Boots with the gate's factors fixed to a x b and runs a touch-counting layer.
    TouchCounter& bootWithFactors(int a, int b, int frameWidth = 1920) {
        px::HarnessOptions o;
        o.seed = seedFor(a, b);
        o.frameWidth = frameWidth;
        boot(o);
        auto scene = px::Scene::create();
        auto below = px::make<TouchCounter>();
        scene->addChild(below.get());
        start(scene);
        return *below;
    }

    // A new gate over the running layer, as an opener adds it.
    CheckLayer* openGate(CheckDelegate* delegate) {
        auto gate = CheckLayer::create();
        EXPECT_NE(gate, nullptr);
        if (!gate) return nullptr;
        gate->setDelegate(delegate);
        h->layer()->addChild(gate.get(), 10000);
        h->frames(1);
        return gate.get();
    }

    // Taps a point of a gate's panel.
    void tapPanel(CheckLayer* gate, px::Vec2 panelPoint) {
        h->tap(gate->convertToWorldSpace(panelPoint));
    }

    size_t soundCount(const std::string& path) const {
        size_t n = 0;
        for (const px::AudioCall& c : h->audio().calls())
            if (c.op == "play2d" && c.path == path) ++n;
        return n;
    }
    std::vector<std::string> gateSounds() const {
        std::vector<std::string> out;
        for (const px::AudioCall& c : h->audio().calls())
            if (c.op == "play2d") out.push_back(c.path);
        return out;
    }
    size_t logCount(const std::string& line) const {
        return size_t(std::count(h->logLines().begin(), h->logLines().end(), line));
    }
    static std::string frameOf(const px::Node* node) {
        auto* sprite = dynamic_cast<const px::Sprite*>(node);
        return sprite && sprite->getSpriteFrame() ? sprite->getSpriteFrame()->name() : "";
    }
    static std::string digitFrame(int k) {
        char name[32];
        std::snprintf(name, sizeof name, "h54_num_%04d.png", k);
        return name;
    }
    bool gateOpen() const { return h->findByType("CheckLayer") != nullptr; }
};

}  // namespace pebblox_test
