// The jigsaw scenes under the harness: the game fixture plus the chooser's and the puzzle's
// pictures at their real sizes, four small atlases whose frames all share one 320 x 300 piece
// picture, and a layout of 20 pieces on a 5 x 4 grid around the board's centre.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "jigsaw/choose_scene.h"
#include "jigsaw/jigsaw_scene.h"
#include "tests/navigation/game_fixture.h"

namespace pebblox_test {

inline const std::string kJigsawImage = "res/game_jigsaw/image/";
inline const std::string kJigsawAudio = "res/game_jigsaw/audio/";

// One piece of the layout: its frame name and its place in board space.
struct LayoutEntry {
    std::string image;
    int x = 0, y = 0;
};

// The 5 x 4 grid of 200 x 180 cells around (960, 640), piece 1 at the top left.
inline std::vector<LayoutEntry> gridLayout() {
    std::vector<LayoutEntry> out;
    for (int n = 0; n < 20; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "piece_%02d.png", n + 1);
        out.push_back({name, 460 + (n % 5) * 200 + 100, 1000 - (n / 5) * 180 - 90});
    }
    return out;
}

class JigsawTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        for (int n = 1; n <= 4; ++n) {
            picture(kJigsawImage + "choose" + std::to_string(n) + ".png", 800, 630);
            writeAtlas(n);
        }
        picture(kJigsawImage + "back1.png", 150, 150);
        picture(kJigsawImage + "back2.png", 150, 150);
        picture(kJigsawImage + "jigsaw_bg.png", 64, 64);  // its size matters to nothing
        picture(kJigsawImage + "kuang.png", 1080, 800);
        writeLayout(gridLayout());
        picture(kJigsawImage + "heart.png", 8, 8);
        assets->write(kJigsawImage + "H.plist",
                      "<plist version=\"1.0\"><dict><key>texture</key><string>heart.png</string>"
                      "<key>duration</key><real>0.5</real><key>life</key><real>0.5</real>"
                      "</dict></plist>\n");
    }

    void writeAtlas(int theme) {
        picture(kJigsawImage + "piece.png", 320, 300);
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
            "<dict><key>texture</key><string>piece.png</string><key>frames</key><dict>";
        for (const LayoutEntry& e : gridLayout())
            xml += "<key>" + e.image +
                   "</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
                   "<key>w</key><integer>320</integer><key>h</key><integer>300</integer></dict>";
        xml += "</dict></dict></plist>\n";
        assets->write(kJigsawImage + "PintuList" + std::to_string(theme) + ".plist", xml);
    }

    // Writes pintu1.plist; `raw` entries are pasted as they are (for damaged ones).
    void writeLayout(const std::vector<LayoutEntry>& entries,
                     const std::vector<std::string>& raw = {}) {
        std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
        for (const LayoutEntry& e : entries)
            xml += "<dict><key>image</key><string>" + e.image +
                   "</string><key>pos_x</key><integer>" + std::to_string(e.x) +
                   "</integer><key>pos_y</key><integer>" + std::to_string(e.y) +
                   "</integer></dict>";
        for (const std::string& r : raw) xml += r;
        xml += "</array></plist>\n";
        assets->write(JigsawScene::kLayoutFile, xml);
    }

    px::Harness& bootFrame(int width, int height) {
        px::HarnessOptions o;
        o.frameWidth = width;
        o.frameHeight = height;
        return boot(o);
    }

    JigsawScene* startPuzzle(int theme) {
        start(JigsawScene::createScene(theme));
        return layerAs<JigsawScene>();
    }

    // A piece of the running puzzle by tag, and where a point of the board is on the screen.
    px::Node* piece(int tag) { return layerAs<JigsawScene>()->boardLayer->getChildByTag(tag); }
    px::Vec2 onScreen(px::Vec2 board) {
        return layerAs<JigsawScene>()->boardLayer->convertToWorldSpace(board);
    }
    px::Vec2 target(int tag) { return layerAs<JigsawScene>()->targetPositions[size_t(tag - 1)]; }

    // Picks the piece up at its centre, moves it to `to` (board space) and lets go.
    void dragPiece(int tag, px::Vec2 to) {
        h->press(centreOf(piece(tag)));
        h->frames(1);
        h->move(onScreen(to));
        h->frames(1);
        h->release(onScreen(to));
        h->frames(1);
    }

    size_t logCount(const std::string& text) const {
        size_t n = 0;
        for (const std::string& line : h->logLines())
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }

    GameApp app;  // holds the remembered theme
};

}  // namespace pebblox_test
