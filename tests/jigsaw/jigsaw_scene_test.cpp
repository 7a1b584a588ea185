// The jigsaw puzzle: the finished picture first, the scatter, picking, snapping, the win and
// the way back, and layouts that are not as they should be.
#include "engine/animation/particles.h"
#include "engine/director/director.h"
#include "engine/platform/random.h"
#include "tests/jigsaw/jigsaw_fixture.h"

namespace pebblox_test {
namespace {

// Plays the jigsaw scene with simulated touches and a clock moved by hand, then checks the scene's
// public fields, its nodes, the recorded sounds and the log. A test boots a screen first, then
// starts the puzzle, and tests that drag pieces first move the clock on to the scatter or past it.
// Pieces and places are in the board's coordinates while touches are in the screen's, so onScreen
// and centreOf convert between the two. The parameterised suites run one body over several screen
// shapes, drop offsets and damaged layouts.
const std::string kPut = kJigsawAudio + "a5put.mp3";
const std::string kWin = kJigsawAudio + "a5win.mp3";

class JigsawSceneTest : public JigsawTest {
  protected:
    // The finished picture holds for about two seconds and the pieces then fly out; 2.25 seconds
    // covers both, so callers get pieces at rest, at half size and ready to be picked.
    JigsawScene* startAfterScatter(int theme, int width = 1920, int height = 1280) {
        bootFrame(width, height);
        puzzle = startPuzzle(theme);
        h->advance(2.25);
        return puzzle;
    }
    // The order tells a piece's state: 2 on its place, 3 once it has been picked up, and still 3
    // when it is dropped loose.
    int z(int tag) { return piece(tag)->getLocalZOrder(); }

    // A plain pointer that keeps nothing alive: it must not be read after the chooser has replaced
    // the puzzle.
    JigsawScene* puzzle = nullptr;
};

// Stops the clock just before and just after the two-second mark, so both the refusal and its end
// are pinned down.
TEST_F(JigsawSceneTest, FinishedPictureShowsForTwoSecondsWithTouchesRefused) {
    bootFrame(1920, 1280);
    puzzle = startPuzzle(2);
    EXPECT_TRUE(px::services().frames().hasFrame("piece_01.png"));
    // Each piece over its faint guide, on its place, full size.
    size_t guides = 0;
    for (px::Node* child : puzzle->boardLayer->getChildren())
        if (child->getLocalZOrder() == JigsawScene::kGuideZ) {
            ++guides;
            EXPECT_EQ(child->getOpacity(), 90);
        }
    // One guide for each piece; the guides are told from the pieces only by their z order.
    EXPECT_EQ(guides, 20u);
    for (int tag = 1; tag <= 20; ++tag) {
        // Tags count from 1 and layout entries from 0, so piece 7 is entry 6.
        EXPECT_EQ(piece(tag)->getPosition(),
                  px::Vec2(gridLayout()[size_t(tag - 1)].x, gridLayout()[size_t(tag - 1)].y));
        EXPECT_EQ(z(tag), 2);
    }
    h->advance(1.95);
    // A whole gesture, ending far away at (100, 100): if the scene took any part of it, the piece
    // would be picked, scaled or moved, and each of these is checked below.
    h->press(centreOf(piece(7)));
    h->frames(1);
    EXPECT_EQ(puzzle->selectedPiece, 0);
    h->move({100, 100});
    h->release({100, 100});
    EXPECT_FALSE(puzzle->piecesReady);
    EXPECT_FLOAT_EQ(piece(7)->getScale(), 1.0f);
    EXPECT_EQ(piece(7)->getPosition(), target(7));
    EXPECT_EQ(effectCount(kJigsawAudio + "a5sanluo.mp3"), 0u);
    // This step crosses the two-second mark: touches are accepted and the scatter sound plays
    // once, both absent a moment earlier.
    h->advance(0.1);
    EXPECT_TRUE(puzzle->piecesReady);
    EXPECT_EQ(effectCount(kJigsawAudio + "a5sanluo.mp3"), 1u);
}

// Size of the simulated screen; the three used below are 4:3, 3:2 and 2:1.
struct Screen {
    int width, height;
};

class ScatterTest : public JigsawSceneTest, public ::testing::WithParamInterface<Screen> {};

// Checks the margins by comparing bounding boxes, so the whole half-size piece has to fit between
// the frame and the edge of the screen, not just its centre.
TEST_P(ScatterTest, OddPiecesGoRightOfTheFrameEvenOnesLeftAtHalfSize) {
    startAfterScatter(1, GetParam().width, GetParam().height);
    const px::Rect frame = puzzle->frameSprite->getBoundingBox();
    const float W = h->director().getVisibleSize().width;
    // The screen's edges are brought into the board's coordinates, because the boxes they are
    // compared with are measured there and the board need not start at the screen's corner.
    const float screenRight = puzzle->boardLayer->convertToNodeSpace({W, 0}).x;
    const float screenLeft = puzzle->boardLayer->convertToNodeSpace({0, 0}).x;
    for (int tag = 1; tag <= 20; ++tag) {
        SCOPED_TRACE(tag);
        px::Node* p = piece(tag);
        EXPECT_FLOAT_EQ(p->getScale(), 0.5f);
        const px::Rect box = p->getBoundingBox();
        if (tag % 2) {
            EXPECT_GT(box.minX(), frame.maxX());
            EXPECT_LT(box.maxX(), screenRight);
        } else {
            EXPECT_LT(box.maxX(), frame.minX());
            EXPECT_GT(box.minX(), screenLeft);
        }
        const float y = p->getPositionY();
        EXPECT_EQ(y, std::round(y)) << "a whole number";
        // Both ends are allowed: the draw is from 172 to 1122 inclusive.
        EXPECT_GE(y, 172);
        EXPECT_LE(y, 1122);
    }
}

// The names come out as "1920x1280"; the letter x is used because a parameter name may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, ScatterTest,
                         ::testing::Values(Screen{1440, 1080}, Screen{1920, 1280},
                                           Screen{2560, 1280}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// On a 3:2 screen the board is the screen: the margins beside the 1080-wide frame are centred
// on x 1710 and 210. Each piece takes a real x and then a whole y from the seeded source.
TEST_F(JigsawSceneTest, ScatterDrawsXThenYForEachPieceInTurn) {
    px::HarnessOptions o;
    o.seed = 77;
    boot(o);
    // A second source with the harness's seed replays the same numbers, so one extra draw before
    // or during the scatter would shift every value after it.
    px::Random expected;
    expected.seed(77);
    puzzle = startPuzzle(3);
    h->advance(2.25);
    for (int tag = 1; tag <= 20; ++tag) {
        // Only one branch draws, so each piece uses up exactly one x. The ranges mirror each
        // other: 1710 - 50 to 1710 + 80 on the right, 210 - 80 to 210 + 50 on the left, each
        // reaching further away from the frame.
        const float x = tag % 2 ? expected.uniformReal(1660, 1790) : expected.uniformReal(130, 260);
        const int y = expected.uniformInt(172, 1122);
        EXPECT_NEAR(piece(tag)->getPositionX(), x, 0.01) << tag;
        EXPECT_EQ(piece(tag)->getPositionY(), float(y)) << tag;
    }
}

// One drop offset in board units and whether the piece should jump to its place from there.
struct DropCase {
    float dx, dy;  // from the piece's place
    bool snaps;
};

class DropTest : public JigsawSceneTest, public ::testing::WithParamInterface<DropCase> {};

// Follows one piece through pick, carry and drop, and checks that the position, z order,
// `unplaced`, `placedCount` and the sound all agree on whether it snapped.
TEST_P(DropTest, WithinNinetyNineInBothDirectionsSnaps) {
    const DropCase c = GetParam();
    startAfterScatter(4);
    const int tag = 2;  // the lowest loose piece on its side: nothing else is picked first
    h->press(centreOf(piece(tag)));
    h->frames(1);
    EXPECT_EQ(puzzle->selectedPiece, tag);
    EXPECT_FLOAT_EQ(piece(tag)->getScale(), 1.0f);
    EXPECT_EQ(z(tag), 3);
    // The drop point is worked out on the board and turned into a touch point only for the
    // gesture.
    const px::Vec2 drop = target(tag) + px::Vec2(c.dx, c.dy);
    h->move(onScreen(drop));
    EXPECT_EQ(piece(tag)->getPosition(), drop) << "the centre follows the finger";
    h->release(onScreen(drop));
    h->frames(1);
    EXPECT_EQ(puzzle->selectedPiece, 0);
    EXPECT_FLOAT_EQ(piece(tag)->getScale(), 1.0f);
    // A piece that misses stays exactly where it was dropped, at full size; it does not go back to
    // the margin.
    EXPECT_EQ(piece(tag)->getPosition(), c.snaps ? target(tag) : drop);
    EXPECT_EQ(z(tag), c.snaps ? 2 : 3);
    EXPECT_EQ(puzzle->unplaced[tag], !c.snaps);
    EXPECT_EQ(puzzle->placedCount, c.snaps ? 1 : 0);
    EXPECT_EQ(effectCount(kPut), c.snaps ? 1u : 0u);
}

// Each axis is judged by itself: (99, 99) snaps although it is about 140 away in a straight line,
// while (-100, 99) does not, because one axis is over.
INSTANTIATE_TEST_SUITE_P(Distances, DropTest,
                         ::testing::Values(DropCase{99, 99, true}, DropCase{-99, -99, true},
                                           DropCase{-99.75f, 99.5f, true},  // truncated to 99
                                           DropCase{100, 0, false}, DropCase{0, -100, false},
                                           DropCase{-100, 99, false}));

TEST_F(JigsawSceneTest, PlacedPieceStaysAndTheLowestLooseOneUnderTheFingerIsPicked) {
    startAfterScatter(1);
    dragPiece(1, target(1));
    ASSERT_FALSE(puzzle->unplaced[1]);
    // Loose pieces 5 and 3 dropped over piece 1's place, too far from their own.
    dragPiece(3, target(1));
    // Piece 5 is dropped after piece 3 and still loses to it below, so the lowest tag decides and
    // not the latest drop.
    dragPiece(5, target(1) + px::Vec2(10, 0));
    ASSERT_TRUE(puzzle->unplaced[3] && puzzle->unplaced[5]);
    h->press(onScreen(target(1)));
    h->frames(1);
    EXPECT_EQ(puzzle->selectedPiece, 3);
    // Released where it was pressed, piece 3 is still far from its own place and stays loose.
    h->release(onScreen(target(1)));
    h->frames(1);
    // With the loose ones gone, nothing is picked on the placed piece.
    dragPiece(3, {300, 300});
    dragPiece(5, {300, 600});
    h->press(onScreen(target(1)));
    h->frames(1);
    EXPECT_EQ(puzzle->selectedPiece, 0);
    // A full drag that starts on the placed piece must leave both the piece and the count alone.
    h->move(onScreen({1700, 200}));
    h->release(onScreen({1700, 200}));
    h->frames(1);
    EXPECT_EQ(piece(1)->getPosition(), target(1));
    EXPECT_EQ(puzzle->placedCount, 1);
}

// Touches carry a finger number, and the scene follows only the finger that picked the piece up.
TEST_F(JigsawSceneTest, SecondFingerDoesNotTakeTheHeldPiece) {
    startAfterScatter(2);
    h->press(centreOf(piece(1)), 0);
    h->frames(1);
    h->press(centreOf(piece(2)), 1);
    h->frames(1);
    EXPECT_EQ(puzzle->selectedPiece, 1);
    // Finger 1 goes exactly to piece 1's place: if its moves or its release counted for the held
    // piece, piece 1 would snap here.
    h->move(onScreen(target(1)), 1);
    h->release(onScreen(target(1)), 1);
    h->frames(1);
    EXPECT_TRUE(puzzle->unplaced[1]) << "the other finger's moves do not carry it";
    EXPECT_TRUE(puzzle->unplaced[2]);
    EXPECT_EQ(puzzle->selectedPiece, 1);
    // The first finger still has its piece after the other one has gone, and can finish the drop.
    h->move(onScreen(target(1)), 0);
    h->release(onScreen(target(1)), 0);
    h->frames(1);
    EXPECT_FALSE(puzzle->unplaced[1]);
}

// Picking up a piece has to end its flight and its shrinking, or they would go on pulling it away
// from the finger.
TEST_F(JigsawSceneTest, PieceCaughtWhileFlyingOutStopsThere) {
    bootFrame(1920, 1280);
    puzzle = startPuzzle(1);
    h->advance(2.05);  // the scatter is under way
    ASSERT_TRUE(puzzle->piecesReady);
    const px::Vec2 at = centreOf(piece(1));
    h->press(at);
    h->frames(1);
    ASSERT_EQ(puzzle->selectedPiece, 1);
    // 2.05 + 0.3 is later than the 2.25 at which the scatter is over, so a flight still running
    // would have brought the scale down to 0.5 by now.
    h->advance(0.3);
    EXPECT_FLOAT_EQ(piece(1)->getScale(), 1.0f);
    h->move(at + px::Vec2(5, 5));
    h->frames(1);
    EXPECT_EQ(piece(1)->getPosition(), puzzle->boardLayer->convertToNodeSpace(at + px::Vec2(5, 5)));
    h->release(at + px::Vec2(5, 5));
}

// The whole visit: the right picture turned to the centre, its puzzle played to the end, and
// the chooser again with that theme in the centre.
TEST_F(JigsawSceneTest, FullPuzzleWinsAndReturnsToTheChooserWithItsTheme) {
    bootFrame(2276, 1280);  // 16:9
    start(ChooseScene::createScene());
    // Horizontal places are laid out for a width of 1920 and stretched by this factor, so 960 * s
    // is the middle of the screen at any width.
    const float s = h->director().getVisibleSize().width / 1920.0f;
    h->tap({1870 * s - 100, 640});
    // Long enough for the turn to end; only then does a tap in the middle open the puzzle.
    h->advance(0.55);
    h->tap({960 * s, 640});
    h->frames(1);
    puzzle = layerAs<JigsawScene>();
    ASSERT_NE(puzzle, nullptr);
    EXPECT_EQ(puzzle->theme, 3);
    h->advance(2.25);
    // In tag order: no loose piece with a lower tag lies over the one taken.
    for (int tag = 1; tag <= 20; ++tag) {
        EXPECT_EQ(effectCount(kWin), 0u);
        // An offset of (40, -60) is under the limit on both axes, so each piece snaps without
        // being dropped exactly on its place.
        dragPiece(tag, target(tag) + px::Vec2(40, -60));
    }
    EXPECT_EQ(puzzle->placedCount, 20);
    EXPECT_EQ(effectCount(kWin), 1u);
    EXPECT_EQ(logCount("Over.........."), 1u);
    auto* hearts = dynamic_cast<px::ParticleSystem*>(h->findByType("ParticleSystem"));
    ASSERT_NE(hearts, nullptr);
    // The hearts hang on the scene's layer and not on the board, so their position is in the
    // screen's coordinates.
    EXPECT_EQ(hearts->getParent(), puzzle);
    EXPECT_EQ(hearts->getLocalZOrder(), 10);
    EXPECT_NEAR(hearts->getPositionX(), 960 * s, 0.01);
    EXPECT_FLOAT_EQ(hearts->getPositionY(), 640);
    EXPECT_TRUE(hearts->isAutoRemoveOnFinish());

    // The chooser comes about one second after the win: the puzzle is still there at 0.95 and gone
    // at 1.05.
    h->advance(0.95);
    EXPECT_EQ(layerAs<JigsawScene>(), puzzle);
    h->advance(0.1);
    auto* chooser = layerAs<ChooseScene>();
    ASSERT_NE(chooser, nullptr);
    // Slots are indexed from 0, so theme 3 is entry 2.
    EXPECT_EQ(chooser->slotIndex[2], ChooseScene::kCentreSlot);
    EXPECT_NEAR(chooser->getChildByTag(3)->getPositionX(), 960 * s, 0.01);
    // Themes share frame names such as piece_01.png, so an atlas left in the cache could show the
    // old theme's pictures in the next puzzle.
    EXPECT_FALSE(px::services().frames().hasFrame("piece_01.png"))
        << "the theme's atlas goes with the puzzle";
}

TEST_F(JigsawSceneTest, BackReturnsToTheChooserAtAnyMoment) {
    // One moment in each phase: the finished picture, the pieces flying out, and play.
    for (double at : {0.5, 2.1, 3.0}) {
        SCOPED_TRACE(at);
        // The puzzle is created directly here, without the chooser, so the test sets the theme's
        // tag itself; theme 4 is then expected in the centre.
        app.setMiddleStoryTag(4);
        bootFrame(1920, 1280);
        start(JigsawScene::createScene(4));
        h->advance(at);
        h->tap({100, 1180});
        h->frames(1);
        auto* chooser = layerAs<ChooseScene>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->slotIndex[3], ChooseScene::kCentreSlot);
        EXPECT_EQ(effectCount("res/mainScene/audio/main_button.mp3"), 1u);
        EXPECT_EQ(h->audio().calls().front().path, kJigsawAudio + "a5bg.mp3");
        expectSoundsAsPlayed();
        // Each round gets a new harness, otherwise the button sound of the round before would be
        // counted as well.
        h.reset();
    }
}

// One way to damage the layout, with the pieces that should survive it and the log line it should
// cause.
struct BadLayout {
    const char* name;
    // Takes the fixture as an argument because the cases are built outside any test, before a
    // fixture object exists to write the file.
    std::function<void(JigsawTest&)> write;
    std::vector<int> pieces;  // tags that exist
    const char* named;        // the file the log line names
    const char* says;         // and part of what it says
};

class BadLayoutTest : public JigsawSceneTest, public ::testing::WithParamInterface<BadLayout> {
  public:
    // Writes the complete entries first and then the `raw` ones, which are plist text used as it
    // stands and so can lack a key. The cast holds only because the test passes its own object,
    // which is a BadLayoutTest.
    static void rewrite(JigsawTest& t, std::vector<LayoutEntry> entries,
                        std::vector<std::string> raw = {}) {
        static_cast<BadLayoutTest&>(t).writeLayout(entries, raw);
    }
};

// The tags from 1 to `count` without those in `gone`: allBut({20}) is 1 to 19, and allBut({}) is
// all twenty.
std::vector<int> allBut(std::initializer_list<int> gone, int count = 20) {
    std::vector<int> out;
    for (int tag = 1; tag <= count; ++tag)
        if (std::find(gone.begin(), gone.end(), tag) == gone.end()) out.push_back(tag);
    return out;
}

TEST_P(BadLayoutTest, OneLineAndThePuzzleIsMadeOfWhatIsThere) {
    const BadLayout& c = GetParam();
    // The damage is done before the puzzle starts, because the layout is read while the scene is
    // being built.
    c.write(*this);
    bootFrame(1920, 1280);
    puzzle = startPuzzle(1);
    size_t lines = 0;
    for (const std::string& line : h->logLines())
        if (line.rfind("JigsawScene:", 0) == 0) {
            ++lines;
            EXPECT_NE(line.find(c.named), std::string::npos) << line;
            EXPECT_NE(line.find(c.says), std::string::npos) << line;
        }
    EXPECT_EQ(lines, 1u);
    std::vector<int> present;
    // Looks beyond 20 so that pieces made from surplus entries would show up as tags 21 and 22.
    for (int tag = 1; tag <= 25; ++tag)
        if (piece(tag)) present.push_back(tag);
    EXPECT_EQ(present, c.pieces);
    EXPECT_EQ(puzzle->unplaced.size(), c.pieces.size());

    h->advance(2.25);
    for (int tag : c.pieces) {
        // The win must wait for the last piece that exists: with 19 pieces it comes after the
        // nineteenth, not never.
        EXPECT_EQ(effectCount(kWin), 0u);
        dragPiece(tag, target(tag));
    }
    EXPECT_EQ(effectCount(kWin), 1u);
    h->advance(1.05);
    EXPECT_NE(layerAs<ChooseScene>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BadLayoutTest,
    ::testing::Values(BadLayout{"NineteenEntries",
                                [](JigsawTest& t) {
                                    auto grid = gridLayout();
                                    grid.pop_back();
                                    BadLayoutTest::rewrite(t, grid);
                                },
                                allBut({20}), "pintu1.plist", "19 entries"},
                      BadLayout{"TwentyTwoEntries",
                                [](JigsawTest& t) {
                                    auto grid = gridLayout();
                                    // Two surplus entries, 22 in all: the first twenty still make
                                    // their pieces and the rest make none.
                                    grid.push_back(grid[0]);
                                    grid.push_back(grid[1]);
                                    BadLayoutTest::rewrite(t, grid);
                                },
                                allBut({}), "pintu1.plist", "22 entries"},
                      BadLayout{"EntryLacksAKey",
                                [](JigsawTest& t) {
                                    auto grid = gridLayout();
                                    grid.resize(6);
                                    std::vector<std::string> raw = {
                                        "<dict><key>image</key><string>piece_07.png</string>"
                                        "<key>pos_x</key><integer>700</integer></dict>"};
                                    // The later entries are written as text too, since raw ones
                                    // follow the complete ones and the faulty entry has to stay in
                                    // seventh place: 6 + 1 + 13 = 20.
                                    for (size_t i = 7; i < 20; ++i)
                                        raw.push_back("<dict><key>image</key><string>" +
                                                      gridLayout()[i].image +
                                                      "</string><key>pos_x</key><integer>" +
                                                      std::to_string(gridLayout()[i].x) +
                                                      "</integer><key>pos_y</key><integer>" +
                                                      std::to_string(gridLayout()[i].y) +
                                                      "</integer></dict>");
                                    BadLayoutTest::rewrite(t, grid, raw);
                                },
                                allBut({7}), "pintu1.plist", "entry 6 lacks \"pos_y\""},
                      BadLayout{"PlaceOffTheBoard",
                                [](JigsawTest& t) {
                                    auto grid = gridLayout();
                                    // Index 2 is the piece tagged 3, the one expected to be
                                    // absent.
                                    grid[2].x = 90000;
                                    BadLayoutTest::rewrite(t, grid);
                                },
                                allBut({3}), "pintu1.plist", "off the board"},
                      BadLayout{"FrameMissingFromTheAtlas",
                                [](JigsawTest& t) {
                                    auto grid = gridLayout();
                                    // Two frames are missing, indexes 11 and 12 (tags 12 and 13),
                                    // yet one line is expected, naming the first.
                                    grid[11].image = "piece_99.png";
                                    grid[12].image = "piece_98.png";
                                    BadLayoutTest::rewrite(t, grid);
                                },
                                allBut({12, 13}), "PintuList1.plist", "'piece_99.png' (entry 11)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The plist breaks off in the middle of an entry, so no piece can be made; the time for the
// scatter then passes with nothing to move, and a tap in the middle finds nothing to pick.
TEST_F(JigsawSceneTest, UnreadableLayoutGivesAnEmptyFrameAndBackStillWorks) {
    assets->write(JigsawScene::kLayoutFile, "<plist><array><dict>");
    bootFrame(1920, 1280);
    puzzle = startPuzzle(2);
    EXPECT_EQ(logCount("JigsawScene: layout 'res/game_jigsaw/image/pintu1.plist' not read"), 1u);
    EXPECT_TRUE(puzzle->unplaced.empty());
    h->advance(2.5);
    h->tap({960, 640});
    h->tap({100, 1180});
    h->frames(1);
    EXPECT_NE(layerAs<ChooseScene>(), nullptr);
}

}  // namespace
}  // namespace pebblox_test
