// The card album: its layout on three aspects, bright and dark cards, taps against scrolls,
// the enlarged card with its names and voice, closing it, and back by mode.
#include "app/global.h"
#include "engine/director/director.h"
#include "engine/widgets/menu.h"
#include "games/popcorn_scene.h"
#include "games/shadow_scene.h"
#include "maps/map_frame.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "tests/cards/album_fixture.h"

namespace cards_test {
namespace {

// The frame size to boot the harness with. Only the ratio of width to height enters the expected
// layout; the visible height stays 1280.
struct Aspect {
    const char* name;
    int width, height;
};

class AlbumLayoutTest : public AlbumTest, public ::testing::WithParamInterface<Aspect> {};

// Works out the expected layout from the aspect and compares it node by node. At 1024x768 the
// visible width W is about 1706.7 and r is 0.889; at 1920x1280 they are 1920 and 1; at 1920x1080
// about 2275.6 and 1.185.
TEST_P(AlbumLayoutTest, PlacesEveryNodeForTheAspect) {
    const Aspect a = GetParam();
    boot(a.width, a.height);
    CardListScene* album = openOverMap();
    ASSERT_NE(album, nullptr);
    const float W = 1280.0f * float(a.width) / float(a.height);
    const float H = 1280;
    const float r = (float(a.width) / float(a.height)) / 1.5f;
    // fit only ever shrinks, so content made for 1920 wide still fits a narrow screen (0.889 at
    // 4:3, 1 at 16:9). cover only ever grows, so the background still fills a wide one (1 at 4:3,
    // 1.185 at 16:9).
    const float fit = std::min(1.0f, r), cover = std::max(1.0f, r);
    EXPECT_NEAR(h->director().getVisibleSize().width, W, 0.01f);

    // Background, corner picture, hills, grid holder, back menu: in this order, then nothing
    // else until a card is enlarged.
    const auto& kids = album->getChildren();
    // This stops the test on a wrong count, because the code below indexes all six children.
    ASSERT_EQ(kids.size(), 6u);
    struct Expect {
        const char* texture;  // empty: not a picture
        px::Vec2 anchor, position;
        float scale;
        int z;
    };
    const std::string dir = "res/game_card/image/";
    // The rows follow the order of the children. The two without a texture are the grid holder and
    // the back menu, which are examined further down.
    const Expect want[] = {
        {"card_bg.png", {0.5f, 0.5f}, {W / 2, 640}, cover, 1},
        {"card.png", {1, 1}, {W, H}, fit, 1},
        {"hill1.png", {0, 0}, {0, 0}, fit, 1},
        {"hill2.png", {1, 0}, {W, 0}, fit, 1},
        {"", {0.5f, 0.5f}, {W / 2, H / 2}, fit, 2},
        {"", {0.5f, 0.5f}, {0, 0}, 1, 10},
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        px::Node* n = kids[i].get();
        if (*want[i].texture) {
            auto* s = dynamic_cast<px::Sprite*>(n);
            ASSERT_NE(s, nullptr);
            ASSERT_NE(s->getTexture(), nullptr);
            EXPECT_EQ(s->getTexture()->name(), dir + want[i].texture);
        }
        EXPECT_EQ(n->getAnchorPoint(), want[i].anchor);
        EXPECT_NEAR(n->getPositionX(), want[i].position.x, 0.01f);
        EXPECT_NEAR(n->getPositionY(), want[i].position.y, 0.01f);
        EXPECT_FLOAT_EQ(n->getScale(), want[i].scale);
        EXPECT_EQ(n->getLocalZOrder(), want[i].z);
    }
    EXPECT_EQ(kids[4].get(), album->gridLayer);
    EXPECT_EQ(album->gridLayer->getContentSize(), px::Size(1920, 1280));
    EXPECT_FALSE(album->gridLayer->isIgnoreAnchorPointForPosition());
    // The grid holder is centred on the screen whatever the aspect.
    px::Vec2 centre = album->gridLayer->convertToWorldSpace({960, 640});
    EXPECT_NEAR(centre.x, W / 2, 0.01f);
    EXPECT_NEAR(centre.y, H / 2, 0.01f);

    auto* menu = dynamic_cast<px::Menu*>(kids[5].get());
    ASSERT_NE(menu, nullptr);
    px::Node* back = menu->getChildByTag(CardListScene::kBackTag);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPosition(), px::Vec2(100, H - 80));
    EXPECT_FLOAT_EQ(back->getScale(), fit);

    px::WidgetScrollView* scroll = album->cardScroll;
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getParent(), album->gridLayer);
    EXPECT_EQ(scroll->getLocalZOrder(), 4);
    EXPECT_EQ(scroll->getPosition(), px::Vec2(0, 0));
    EXPECT_EQ(scroll->getContentSize(), px::Size(1920, 1280));
    EXPECT_EQ(scroll->getContainerSize(), px::Size(1920, 2800));
    EXPECT_EQ(scroll->getDirection(), px::ScrollDirection::Vertical);
    EXPECT_TRUE(scroll->isBounceable());
    EXPECT_TRUE(scroll->isTouchEnabled());
    EXPECT_FALSE(scroll->isScrollBarEnabled());
    // The offset is that of the container's bottom edge, so -1520 puts its top edge level with the
    // top of the view.
    EXPECT_EQ(scroll->getContentOffset(), px::Vec2(0, 1280 - 2800)) << "starts at its top";

    ASSERT_EQ(scroll->getInnerContainer()->getChildrenCount(), 20u);
    // Cards run left to right, four to a row, from the top row down. Card 1 is at (345, 2390),
    // card 6 in column 1 of row 1 at (765, 1862), and card 20 in column 3 of row 4 at (1605, 278).
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        px::Node* c = card(album, n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getPosition(),
                  px::Vec2(float((n - 1) % 4) * 420 + 345, 2390 - float((n - 1) / 4) * 528));
        EXPECT_FLOAT_EQ(c->getScale(), 1.1f);
        EXPECT_EQ(c->getLocalZOrder(), 1);
        EXPECT_EQ(c->getAnchorPoint(), px::Vec2(0.5f, 0.5f));
    }
}

// The last argument turns each case into a test name. GoogleTest wants these names unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Aspects, AlbumLayoutTest,
                         ::testing::Values(Aspect{"FourThree", 1024, 768},
                                           Aspect{"ThreeTwo", 1920, 1280},
                                           Aspect{"SixteenNine", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// Builds the album twice over the same map, to show that the store is read when the album is built
// and not while it is open.
TEST_F(AlbumTest, ShowsCardsBrightAsTheStoreSaysWhenBuilt) {
    boot();
    for (int n : {1, 5, 20}) ASSERT_TRUE(cards::collectCard(n));
    CardListScene* album = openOverMap();
    for (int n = 1; n <= 20; ++n) {
        const bool collected = n == 1 || n == 5 || n == 20;
        EXPECT_EQ(bright(album, n), collected) << n;
        EXPECT_EQ(dark(album, n), !collected) << n;
    }
    // Collected while the album is open: dark until the album is built again.
    ASSERT_TRUE(cards::collectCard(7));
    h->advance(0.5);
    EXPECT_TRUE(dark(album, 7));
    // The map's child list is what keeps the album, so the album pointer must not be used after
    // this; the new one is fetched into again.
    album->removeFromParent();
    CardListScene* again = addAlbum(map_, 1);
    EXPECT_TRUE(bright(again, 7));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(cardLines().empty()) << cardLines().front();
}

class FreshStoreTest : public AlbumTest, public ::testing::WithParamInterface<AudioType> {};

// With nothing collected, taps every card in turn and compares the whole list of audio calls, so a
// stray extra sound fails the test as well as a missing one.
TEST_P(FreshStoreTest, EveryCardIsDarkAndATapPlaysOnlyTheHint) {
    Global::getInstance()->setLangueType(GetParam());
    boot();
    CardListScene* album = openOverMap();
    const std::string hint =
        kCardAudio + (GetParam() == AUDIO_ENGLISH ? "shoujikapian_e.mp3" : "shoujikapian_c.mp3");
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(dark(album, n));
        // Cleared for each card, so that ops holds the calls of this one tap.
        h->audio().clear();
        tapCard(album, n);
        std::vector<std::string> ops;
        // stopAllEffects carries no path, which is why its expected text ends in a space.
        for (auto& c : h->audio().calls()) ops.push_back(c.op + " " + c.path);
        EXPECT_EQ(ops, (std::vector<std::string>{"stopAllEffects ", "playEffect " + hint}));
        EXPECT_EQ(album->cardOverlay, nullptr);
        EXPECT_TRUE(album->cardScroll->isTouchEnabled());
    }
    // Taps on dark cards leave the selection at 0, which is no card's number.
    EXPECT_EQ(album->selectedCard, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, FreshStoreTest, ::testing::Values(AUDIO_CHINESE, AUDIO_ENGLISH),
                         [](const auto& info) {
                             return info.param == AUDIO_CHINESE ? "Chinese" : "English";
                         });

// One collected card in one language. The voice is a bare file name, to which the test adds the
// card audio directory.
struct NameCase {
    AudioType language;
    int card;
    const char* voice;
    std::vector<std::string> names;  // label texts, English first
};

class NameStepTest : public AlbumTest, public ::testing::WithParamInterface<NameCase> {};

// Follows one enlarged card along its timeline: the overlay and the opening sound at once, full
// size after 0.3 s, then the names and the voice at 0.8 s. The 16:9 frame makes the centre W / 2
// about 1137.8, so a position fixed at 960 would fail.
TEST_P(NameStepTest, EnlargesTheCardThenNamesItAndPlaysItsVoice) {
    const NameCase c = GetParam();
    Global::getInstance()->setLangueType(c.language);
    boot(1920, 1080);
    ASSERT_TRUE(cards::collectCard(c.card));
    CardListScene* album = openOverMap();
    const float W = h->director().getVisibleSize().width;
    tapCard(album, c.card);
    ASSERT_NE(album->cardOverlay, nullptr);
    EXPECT_EQ(effects(), std::vector<std::string>{kCardAudio + "cardBig.mp3"});
    EXPECT_EQ(album->selectedCard, c.card);
    EXPECT_FALSE(album->cardScroll->isTouchEnabled());
    EXPECT_EQ(album->cardOverlay->getParent(), album);
    EXPECT_EQ(album->cardOverlay->getLocalZOrder(), CardListScene::kOverlayZ);
    EXPECT_EQ(album->cardOverlay->getTag(), CardListScene::kOverlayTag);
    EXPECT_EQ(album->cardOverlay->getColor(), (px::Color3B{0, 0, 0}));
    EXPECT_EQ(album->cardOverlay->getOpacity(), 180);
    EXPECT_EQ(album->cardOverlay->getContentSize(), h->director().getVisibleSize());
    auto* big = dynamic_cast<px::Sprite*>(album->cardOverlay->getChildByTag(100));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getSpriteFrame(),
              px::services().frames().getSpriteFrameByName(cards::brightFrameName(c.card)));
    EXPECT_EQ(big->getLocalZOrder(), 10);
    EXPECT_NEAR(big->getPositionX(), W / 2, 0.01f);
    EXPECT_FLOAT_EQ(big->getPositionY(), 740);
    // tapCard lets a frame pass after the tap, so the growth towards 2.0 has only just begun.
    EXPECT_LT(big->getScale(), 0.2f);

    h->advance(0.3);
    EXPECT_FLOAT_EQ(big->getScale(), 2.0f);
    h->advance(0.45);  // 0.75 s: the names and the voice wait for 0.8 s
    EXPECT_TRUE(labels(album).empty());
    EXPECT_EQ(effects().size(), 1u);
    // This carries the time to about 0.85 s, just past the name step.
    h->advance(0.1);
    std::vector<std::string> texts;
    for (px::Label* l : labels(album)) texts.push_back(l->getString());
    EXPECT_EQ(texts, c.names);
    // Index 0 is the English label and index 1 the Chinese one below it. In English there is one
    // label, so the loop stops after the first entries.
    const float ys[] = {250, 150};
    const char* fonts[] = {"fonts/Overlock-Bold.ttf", "fonts/zhongyuan.ttf"};
    const float sizes[] = {88, 60};
    auto ls = labels(album);
    for (size_t i = 0; i < ls.size() && i < 2; ++i) {
        EXPECT_NEAR(ls[i]->getPositionX(), W / 2, 0.01f);
        EXPECT_FLOAT_EQ(ls[i]->getPositionY(), ys[i]);
        EXPECT_EQ(ls[i]->getFontFile(), fonts[i]);
        EXPECT_FLOAT_EQ(ls[i]->getFontSize(), sizes[i]);
        EXPECT_EQ(ls[i]->getLocalZOrder(), 10);
        EXPECT_TRUE(ls[i]->hasFont());
    }
    // Comparing the full list shows that the voice came after the opening sound and played once.
    EXPECT_EQ(effects(),
              (std::vector<std::string>{kCardAudio + "cardBig.mp3", kCardAudio + c.voice}));
    EXPECT_TRUE(cardLines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Languages, NameStepTest,
    ::testing::Values(NameCase{AUDIO_CHINESE, 5, "card_popcorn_c.mp3", {"Popcorn", "爆米花"}},
                      NameCase{AUDIO_ENGLISH, 5, "card_popcorn_e.mp3", {"Popcorn"}},
                      NameCase{AUDIO_CHINESE, 20, "card_pipsy_c.mp3", {"Pipsy", "皮帕"}},
                      NameCase{AUDIO_ENGLISH, 1, "card_planetarium_e.mp3", {"Planetarium"}}),
    [](const auto& info) {
        // Joins language and card number, as in Chinese5 and English5, so that two cases for one
        // card keep different names.
        return std::string(info.param.language == AUDIO_CHINESE ? "Chinese" : "English") +
               std::to_string(info.param.card);
    });

// Taps just inside and just outside the edge of the enlarged card to pin down where a replay ends
// and closing begins, then checks that the grid takes taps again.
TEST_F(AlbumTest, TheBigCardReplaysItsVoiceAndATouchElsewhereClosesIt) {
    Global::getInstance()->setLangueType(AUDIO_ENGLISH);
    boot();
    ASSERT_TRUE(cards::collectCard(3));
    CardListScene* album = openOverMap();
    tapCard(album, 3);
    // By now the growth has ended and the first voice has played, so the box measured below is the
    // final one and the count starts at 1.
    h->advance(1.0);
    const std::string voice = kCardAudio + "card_theatre_e.mp3";
    ASSERT_EQ(effectCount(voice), 1u);
    px::LayerColor* overlay = album->cardOverlay;
    ASSERT_NE(overlay, nullptr);

    // Inside the big card, near its edge: the voice again, nothing closes.
    px::Node* big = overlay->getChildByTag(100);
    // The bounding box is in the overlay's coordinates and includes the card's scale, so the
    // overlay converts its points to world space for the taps.
    px::Rect box = big->getBoundingBox();
    h->tap(overlay->convertToWorldSpace({box.maxX() - 2, box.maxY() - 2}));
    EXPECT_EQ(effectCount(voice), 2u);
    EXPECT_EQ(album->cardOverlay, overlay);
    EXPECT_EQ(effectCount(kCardAudio + "cardSmall.mp3"), 0u);

    // Just outside it: closed with the small sound, the grid scrolls again.
    h->audio().clear();
    // The box is a copy taken earlier. The overlay pointer is used here for the last time, since
    // this tap closes the overlay.
    h->tap(overlay->convertToWorldSpace({box.maxX() + 4, box.midY()}));
    std::vector<std::string> ops;
    for (auto& c : h->audio().calls()) ops.push_back(c.op + " " + c.path);
    EXPECT_EQ(ops, (std::vector<std::string>{"stopAllEffects ",
                                             "playEffect " + kCardAudio + "cardSmall.mp3"}));
    EXPECT_EQ(album->cardOverlay, nullptr);
    EXPECT_EQ(album->getChildByTag(CardListScene::kOverlayTag), nullptr);
    EXPECT_TRUE(album->cardScroll->isTouchEnabled());

    // Back in grid mode, a tap on a dark card gives the hint, not the big card.
    tapCard(album, 4);
    EXPECT_EQ(effectCount(kCardAudio + "shoujikapian_e.mp3"), 1u);
    EXPECT_EQ(album->cardOverlay, nullptr);
}

// Card 1 opens at 0 s with its name step due at 0.8 s, but is closed at about 0.5 s. Card 2 opens
// right after, so its own step is due at about 1.3 s. No language is set, and the expected names
// and voices are the English ones.
TEST_F(AlbumTest, ANameStepAfterTheCardClosedShowsAndPlaysNothing) {
    boot();
    for (int n : {1, 2}) ASSERT_TRUE(cards::collectCard(n));
    CardListScene* album = openOverMap();
    tapCard(album, 1);
    h->advance(0.5);
    h->tap({960, 100});  // outside the big card, before its name step
    ASSERT_EQ(album->cardOverlay, nullptr);
    // Card 2 opens at once: card 1's step, had it survived, would fall due on card 2's overlay.
    tapCard(album, 2);
    ASSERT_NE(album->cardOverlay, nullptr);
    // The time is now about 1.0 s: past the moment of card 1's step and before that of card 2, so
    // no name may show yet.
    h->advance(0.5);
    EXPECT_TRUE(labels(album).empty());
    const std::vector<std::string> before = effects();
    EXPECT_EQ(before.back(), kCardAudio + "cardBig.mp3");
    // At about 1.4 s card 2's step has run.
    h->advance(0.4);
    std::vector<std::string> texts;
    for (px::Label* l : labels(album)) texts.push_back(l->getString());
    EXPECT_EQ(texts, (std::vector<std::string>{"Singer"})) << "card 2's own step, once";
    EXPECT_EQ(effectCount(kCardAudio + "card_planetarium_e.mp3"), 0u);
    EXPECT_EQ(effectCount(kCardAudio + "card_singer_e.mp3"), 1u);
}

// A vertical travel in world units, upwards when positive, and whether the touch still counts as a
// tap.
struct TravelCase {
    float dy;
    bool opens;
};

class TravelTest : public AlbumTest, public ::testing::WithParamInterface<TravelCase> {};

// Each drag also moves 30 sideways, more than the limit of ten, and the 9.5 cases still open the
// card. So only vertical travel is judged, in both directions, and exactly 10 is already a drag.
TEST_P(TravelTest, OnlyATouchThatTravelsLessThanTenIsATap) {
    boot();
    ASSERT_TRUE(cards::collectCard(6));
    CardListScene* album = openOverMap();
    px::Vec2 at = bringIntoView(album, 6);
    h->drag(at, at + px::Vec2(30, GetParam().dy), 0.2);
    h->frames(1);
    EXPECT_EQ(album->cardOverlay != nullptr, GetParam().opens);
    EXPECT_EQ(effectCount(kCardAudio + "cardBig.mp3"), GetParam().opens ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Drags, TravelTest,
                         ::testing::Values(TravelCase{9.5f, true}, TravelCase{-9.5f, true},
                                           TravelCase{10, false}, TravelCase{-10, false},
                                           TravelCase{120, false}),
                         [](const auto& info) {
                             // Tenfold travel keeps the decimal point out of the name: 9.5 gives
                             // Up95, -10 gives Down100 and 120 gives Up1200.
                             const float dy = info.param.dy;
                             return std::string(dy < 0 ? "Down" : "Up") +
                                    std::to_string(int(std::abs(dy) * 10));
                         });

// Two gestures with overlapping fingers, each of which would be judged wrongly if the album kept a
// single starting point for all touches.
TEST_F(AlbumTest, EachFingerIsJudgedByItsOwnTravel) {
    boot();
    ASSERT_TRUE(cards::collectCard(6));
    CardListScene* album = openOverMap();
    const px::Vec2 at = bringIntoView(album, 6);
    // A finger drags 100 up; a second one lands where the first now is; the first lifts.
    h->press(at, 0);
    for (int i = 1; i <= 10; ++i) {
        h->move(at + px::Vec2(0, float(i) * 10), 0);
        h->frames(1);
    }
    // With one shared starting point, this press would overwrite the first finger's, whose release
    // at the same spot would then measure 0 instead of 100 and pass for a tap.
    h->press(at + px::Vec2(0, 100), 1);
    h->release(at + px::Vec2(0, 100), 0);
    h->frames(1);
    EXPECT_EQ(album->cardOverlay, nullptr) << "the first finger dragged";
    h->release(at + px::Vec2(0, 100), 1);
    h->frames(1);
    // Once the bounce has settled: a tap with one finger while another rests far below.
    h->advance(1);
    const px::Vec2 again = bringIntoView(album, 6);
    h->press(again, 0);
    // The opposite mix-up: measured from this second press, the first finger's release would have
    // travelled 300 and no card would open.
    h->press(again - px::Vec2(0, 300), 1);
    h->release(again, 0);
    EXPECT_NE(album->cardOverlay, nullptr) << "the first finger tapped";
}

// Card 9 sits at y 1334 in the container. With the starting offset of -1520 its centre is 186
// below the bottom edge of the view, yet the node is still there to be hit.
TEST_F(AlbumTest, ATapBesideTheViewFindsNoHiddenCard) {
    boot(1024, 768);  // the grid is scaled down and leaves a band below the view
    ASSERT_TRUE(cards::collectCard(9));
    CardListScene* album = openOverMap();
    // At the top, row 3 (cards 9 to 12) hangs below the view, clipped.
    px::Vec2 hidden =
        album->cardScroll->getInnerContainer()->convertToWorldSpace(card(album, 9)->getPosition());
    // Guards the premise: if a new layout brought card 9 into view at the start, the tap would no
    // longer test clipping.
    ASSERT_LT(hidden.y, album->gridLayer->convertToWorldSpace({0, 0}).y);
    h->tap(hidden);
    EXPECT_EQ(album->cardOverlay, nullptr);
    // Not even the opening sound or the hint may play, so the tap must have reached no card at
    // all.
    EXPECT_TRUE(effects().empty());
    // In view, the same card opens.
    tapCard(album, 9);
    EXPECT_NE(album->cardOverlay, nullptr);
}

// --- back by mode ---------------------------------------------------------------------------

TEST_F(AlbumTest, BackWhileACardIsEnlargedClosesTheWholeAlbumAndFreesTheMap) {
    boot();
    ASSERT_TRUE(cards::collectCard(12));
    // This reference keeps the album alive after it leaves the map, so its parent can still be
    // asked for.
    px::RefPtr<CardListScene> album(openOverMap(1));
    tapCard(album.get(), 12);
    h->advance(0.4);
    ASSERT_NE(album->cardOverlay, nullptr);
    h->audio().clear();
    h->tap({100, 1200});
    EXPECT_EQ(album->getParent(), nullptr);
    EXPECT_EQ(map_->getChildByTag(CardListScene::kTag), nullptr);
    EXPECT_TRUE(map_->isTouchReady);
    EXPECT_TRUE(map_->scrollView->isTouchEnabled());
    std::vector<std::string> ops;
    for (auto& c : h->audio().calls()) ops.push_back(c.op + " " + c.path);
    EXPECT_EQ(ops, (std::vector<std::string>{"stopAllEffects ",
                                             "playEffect res/public/audio/a7back.mp3"}));
    h->advance(1.0);  // the enlarged card's name step went with the album
    // Still the two calls from the back press: the name step would have added a voice by now.
    EXPECT_EQ(h->audio().calls().size(), 2u);
}

// The town maps open the album with their own card button and get their touches back.
struct MapCase {
    const char* name;
    int mode;
    px::RefPtr<px::Scene> (*create)();
};

void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

class MapBackTest : public AlbumTest, public ::testing::WithParamInterface<MapCase> {};

// Uses the real maps and their own card button, so it also covers what the map does on opening: it
// must pass its mode and switch off its touches and scrolling.
TEST_P(MapBackTest, ClosingHandsTheMapItsScrollAndTaps) {
    const MapCase c = GetParam();
    boot();
    h->director().runWithScene(c.create());
    h->frames(1);
    auto* map = dynamic_cast<MapFrame*>(h->layer());
    ASSERT_NE(map, nullptr);
    // Waits frame by frame until the entrance has ended, for at most 900 frames, so a map that
    // never gets ready fails the check below instead of hanging the test.
    for (int i = 0; i < 15 * 60 && !(map->isCardReady && map->isMenuReady); ++i) h->frames(1);
    ASSERT_TRUE(map->isCardReady && map->isMenuReady) << "the map's entrance never ended";
    const float W = h->director().getVisibleSize().width;
    h->tap({W - 100, 1200});
    auto* album = dynamic_cast<CardListScene*>(map->getChildByTag(CardListScene::kTag));
    ASSERT_NE(album, nullptr) << "the card button opened no album";
    EXPECT_EQ(album->albumMode, c.mode);
    EXPECT_FALSE(map->isTouchReady);
    ASSERT_NE(map->scrollView, nullptr);
    EXPECT_FALSE(map->scrollView->isTouchEnabled());
    h->advance(0.5);
    h->tap({100, 1200});
    EXPECT_EQ(map->getChildByTag(CardListScene::kTag), nullptr);
    EXPECT_TRUE(map->isTouchReady);
    EXPECT_TRUE(map->scrollView->isTouchEnabled());
    // Closing in modes 1 and 2 must only remove the album, not change the scene.
    EXPECT_EQ(h->scene()->getChildren().front().get(), map) << "still on the map";
}

INSTANTIATE_TEST_SUITE_P(Maps, MapBackTest,
                         ::testing::Values(MapCase{"MapOne", 1, &MapScene1::createScene},
                                           MapCase{"MapTwo", 2, &MapScene2::createScene}),
                         [](const auto& info) { return std::string(info.param.name); });

// A game under the album, opened through the game's own card button.
struct GameCase {
    const char* name;
    int mode;
    bool withVideo;
};

void PrintTo(const GameCase& c, std::ostream* os) {
    *os << c.name;
}

class GameBackTest : public AlbumTest, public ::testing::WithParamInterface<GameCase> {
  protected:
    // Plays the reward video in a box of the game, as the reward sequence does.
    template <typename Game>
    void startVideo(Game* game) {
        auto spot = px::Sprite::create();
        spot->setContentSize({400, 300});
        spot->setPosition(960, 640);
        game->addChild(spot.get());
        game->playVideo(spot.get(), 0, 0);
        h->advance(1.1);
        ASSERT_TRUE(Global::getInstance()->getVideoIsShow());
        ASSERT_NE(game->videoPlayer, nullptr);
    }

    // Presses the game's card button, checks the album opened in `mode`, lets 2 s pass and
    // presses the album's back button.
    template <typename Game>
    void openAndClose(Game* game, int mode) {
        const float W = h->director().getVisibleSize().width;
        h->tap({W - 100, 1200});
        auto* album = dynamic_cast<CardListScene*>(game->getChildByTag(CardListScene::kTag));
        ASSERT_NE(album, nullptr) << "the card button opened no album";
        EXPECT_EQ(album->albumMode, mode);
        EXPECT_FALSE(game->isMenuReady);
        if (GetParam().withVideo) {
            EXPECT_FALSE(game->videoPlayer->isVisible());
        }
        h->advance(2);
        // Emptied just before the back press, so the log lines the caller looks for can only come
        // from closing.
        h->clearLog();
        h->tap({100, 1200});
        EXPECT_EQ(game->getChildByTag(CardListScene::kTag), nullptr);
        EXPECT_TRUE(game->isMenuReady);
        if (GetParam().withVideo) {
            EXPECT_TRUE(game->videoPlayer->isVisible());
            EXPECT_FALSE(game->videoPlayer->isPlaybackPaused());
        }
    }
};

// Waits for the game's intro, starts a video if the case has one, and opens and closes the album.
// Each game must log its own line on closing when there was a video, and must not log it
// otherwise.
TEST_P(GameBackTest, ClosingHandsTheGameItsMenuItsVideoAndItsHintTimer) {
    const GameCase c = GetParam();
    boot();
    if (c.mode == 3) {
        auto game = ShadowScene::createLayer(0);
        ASSERT_NE(game, nullptr);
        run(game.get());
        // ShadowScene is waited for by its menu flag alone, while PopcornScene below needs its
        // card flag as well.
        for (int i = 0; i < 10 * 60 && !game->isMenuReady; ++i) h->frames(1);
        ASSERT_TRUE(game->isMenuReady);
        if (c.withVideo) startVideo(game.get());
        openAndClose(game.get(), 3);
        EXPECT_EQ(h->logContains("show========="), c.withVideo);
        return;
    }
    auto game = PopcornScene::create();
    ASSERT_NE(game, nullptr);
    run(game.get());
    for (int i = 0; i < 20 * 60 && !(game->isCardReady && game->isMenuReady); ++i) h->frames(1);
    ASSERT_TRUE(game->isCardReady && game->isMenuReady) << "the game's intro never ended";
    if (c.withVideo) startVideo(game.get());
    openAndClose(game.get(), 4);
    EXPECT_EQ(h->logContains("show1=========="), c.withVideo);
    // The hint timer runs again: every 1.0 s, the first time one second after closing.
    ASSERT_TRUE(game->isScheduled(PopcornScene::kHintTimerKey));
    // The checks at 0.95, 1.05 and 2.05 s after closing bracket the first tick and confirm the
    // second. A timer that had kept its old rhythm could tick too early. The count wraps at 3, so
    // from 2 it goes to 0 and then 1.
    const int closedAt = game->hintTick;
    h->advance(0.95);
    EXPECT_EQ(game->hintTick, closedAt);
    h->advance(0.1);
    EXPECT_EQ(game->hintTick, (closedAt + 1) % 3);
    h->advance(1.0);
    EXPECT_EQ(game->hintTick, (closedAt + 2) % 3);
}

INSTANTIATE_TEST_SUITE_P(Games, GameBackTest,
                         ::testing::Values(GameCase{"Shadow", 3, false},
                                           GameCase{"ShadowVideo", 3, true},
                                           GameCase{"Popcorn", 4, false},
                                           GameCase{"PopcornVideo", 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cards_test
