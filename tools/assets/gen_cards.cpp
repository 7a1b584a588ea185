// Card album (res/game_card/image/): background, corner picture, hills, the 20 cards in a
// bright (collected) and a dark (not yet collected) atlas, and cardList.plist.
#include "tools/assets/gen_common.h"

#include <cmath>

namespace assets {

using namespace art;

namespace {
// Queues the jobs that draw and write the card album: the loose pictures, a bright and a dark
// atlas of the cards, and the plist that lists them. One table, cards(), feeds both the atlases
// and the plist, and a card's number is its position in that table plus one. Nothing is drawn
// while the jobs are being added; each lambda does its work when it is called with a Pack.
// drawCard builds both looks of a card from the same entry and picture callback, so the two
// atlases cannot drift apart.
const std::string& D = req::kCardImage;

struct Card {
    const char* english;
    const char* chinese;
    const char* voice;  // voice file stem
    Color colour;
    // Draws into a w by h box whose origin is its top left corner, y down. The surface behind it
    // starts at 0, so anything at negative x or y is lost, while a small overshoot to the right or
    // below is kept.
    std::function<void(Pen&, double w, double h)> picture;
};

// Shared by people, animals and the breadstick, so a change here alters many cards at once.
const PersonPose kWave{20, 150, 0, 0, Eyes::Happy, Mouth::Open};

// The table is built on the first call and lives until the program ends, so references into it
// stay valid. Reordering entries renumbers the cards in the atlases and the plist together. It
// needs at least req::kCards entries, because the atlas loop runs to that number while the plist
// loop writes whatever is here.
const std::vector<Card>& cards() {
    static const std::vector<Card> c = {
        {"Planetarium", "天文馆", "planetarium", pal::purple,
         [](Pen& p, double w, double h) {
             // The tower comes first so that the dome, which reaches down to 0.46 of the height,
             // covers the tower's top at 0.34.
             drawPlanetariumTower(p, w * 0.2, h * 0.34, w * 0.6, h * 0.66);
             drawPlanetariumDome(p, w * 0.18, h * 0.04, w * 0.64, h * 0.42, 0.6);
         }},
        {"Singer", "歌手", "singer", pal::yellow,
         [](Pen& p, double w, double h) {
             Hands hd =
                 drawPerson(p, w / 2, h - 4, h - 12,
                            {pal::skin, pal::purple, pal::yellow, pal::purple, Hair::Curly}, kWave);
             // Placed from the hand position drawPerson returned, 3 units left and 18 above it, so
             // it follows the hand if the pose or size changes.
             p.oval(hd.right.x - 3, hd.right.y - 18, 8, 10, pal::grey);
             drawNote(p, w * 0.15, h * 0.2, 40, pal::teal);
         }},
        {"Theatre", "剧院", "theatre", pal::red,
         [](Pen& p, double w, double h) { drawTheatre(p, 0, 0, w, h, true); }},
        {"Car", "汽车", "car", pal::coral,
         [](Pen& p, double w, double h) { drawCar(p, 0, h * 0.2, w, h * 0.7, 0, pal::red); }},
        {"Popcorn", "爆米花", "popcorn", pal::gold,
         [](Pen& p, double w, double h) { drawPopcornBucket(p, 0, 0, w, h, true); }},
        {"Seesaw", "跷跷板", "seesaw", pal::teal,
         [](Pen& p, double w, double h) { drawSeesaw(p, 0, h * 0.3, w, h * 0.6, -10, true); }},
        {"Slide", "滑梯", "slide", pal::grass,
         [](Pen& p, double w, double h) { drawTreehouse(p, 0, 0, w, h); }},
        {"Fountain", "喷泉", "fountain", pal::blue,
         [](Pen& p, double w, double h) { drawFountain(p, 0, h * 0.25, w, h * 0.7, 3); }},
        {"Shopping", "购物", "shopping", pal::pink,
         [](Pen& p, double w, double h) { drawCart(p, 0, h * 0.1, w, h * 0.85); }},
        {"Hot Dog", "热狗狗", "hotdog", pal::brown,
         [](Pen& p, double w, double h) {
             drawCritter(p, Critter::Dog, w / 2, h - 4, h - 10,
                         {pal::brown.lighter(0.2), pal::cream}, kWave);
         }},
        {"Painter", "画家", "painter", pal::lilac,
         [](Pen& p, double w, double h) {
             // Painted before the person, who therefore stands in front where the two overlap.
             drawEasel(p, w * 0.45, h * 0.2, w * 0.55, h * 0.8, 5);
             drawPerson(p, w * 0.3, h - 4, h * 0.9,
                        {pal::skin, pal::darkBrown, pal::white, pal::blue, Hair::Beret},
                        {20, 110, 0, 0, Eyes::Open, Mouth::Smile});
         }},
        {"Acorn Mouse", "橡果鼠", "mouse", pal::darkBrown,
         [](Pen& p, double w, double h) {
             drawCritter(p, Critter::Mouse, w * 0.45, h - 4, h - 10,
                         {pal::grey, pal::pink.lighter(0.4)}, kWave);
             drawAcorn(p, w * 0.82, h * 0.72, w * 0.26);
         }},
        {"Jelly Elephant", "果冻象", "jelly", pal::rose,
         [](Pen& p, double w, double h) {
             drawCritter(p, Critter::Elephant, w / 2, h - 4, h - 10,
                         {rgb(0xb7a7ff), pal::pink, 0.95}, kWave);
         }},
        {"Alpaca", "羊驼", "alpaca", pal::sand.darker(0.15),
         [](Pen& p, double w, double h) {
             drawCritter(p, Critter::Alpaca, w / 2, h - 4, h - 10,
                         {pal::cream.darker(0.04), pal::pink.lighter(0.5)}, kWave);
         }},
        {"Breadstick", "面包棍", "bread", pal::orange,
         [](Pen& p, double w, double h) {
             drawBreadstick(p, w * 0.45, h - 4, h - 10, kWave);
             drawCroissant(p, w * 0.8, h * 0.75, w * 0.3);
         }},
        {"Burger Cat", "汉堡猫", "cat", pal::orange.lighter(0.2),
         [](Pen& p, double w, double h) {
             drawCritter(p, Critter::Cat, w * 0.42, h - 4, h - 10,
                         {pal::orange.lighter(0.3), pal::cream}, kWave);
             // Comes after the cat so that it lies in front of the body.
             drawBurger(p, w * 0.62, h * 0.6, w * 0.38, h * 0.3);
         }},
        {"Cookie Rabbit", "饼干兔", "rabbit", pal::pink,
         [](Pen& p, double w, double h) {
             drawCritter(p, Critter::Rabbit, w * 0.45, h - 4, h - 10, {pal::white, pal::pink},
                         kWave);
             drawCookie(p, w * 0.82, h * 0.72, w * 0.13);
         }},
        {"Family", "家庭", "family", pal::coral,
         [](Pen& p, double w, double h) {
             drawPerson(p, w * 0.25, h - 4, h * 0.92,
                        {pal::skin, pal::darkBrown, pal::coral, pal::navy, Hair::Long, true},
                        {20, 60, 0, 0, Eyes::Happy, Mouth::Smile});
             drawPerson(p, w * 0.75, h - 4, h * 0.98,
                        {pal::skin, pal::outline, pal::blue, pal::navy, Hair::Short, false, true},
                        {60, 20, 0, 0, Eyes::Happy, Mouth::Smile});
             // The child is painted last to stand in front of both adults. At a box height of 254
             // the three sizes passed are about 234, 249 and 152.
             drawPerson(
                 p, w * 0.5, h - 4, h * 0.6,
                 {pal::skin, pal::gold, pal::teal, pal::navy, Hair::Pigtails, false, false, true},
                 {150, 150, 0, 0, Eyes::Happy, Mouth::Open});
         }},
        {"Neighbour", "邻居", "neighbour", pal::purple,
         [](Pen& p, double w, double h) {
             drawPerson(p, w * 0.4, h - 4, h - 10,
                        {pal::skinDark, pal::outline, pal::purple, pal::navy, Hair::Curly}, kWave);
             drawTeacup(p, w * 0.6, h * 0.65, w * 0.38, h * 0.3);
         }},
        {"Pipsy", "皮帕", "pipsy", pal::teal,
         [](Pen& p, double w, double h) {
             // Starts from the default pose and changes three fields; the rest keep their
             // defaults.
             PipsyPose pose;
             pose.armR = 150;
             pose.eyes = Eyes::Happy;
             pose.mouth = Mouth::Grin;
             drawPipsy(p, w / 2 + 10, h - 4, h - 16, pose);
         }},
    };
    return c;
}

// The widths in drawCard follow kCardW, but the window height and the rows of the names are fixed
// numbers, so a new kCardH also needs those moved.
constexpr int kCardW = 340, kCardH = 440;

// A card: number badge, picture window, English and Chinese names.
Surface drawCard(int n, bool bright) {
    // n counts from 1 and is not checked here: it must lie between 1 and the size of the table.
    // The lambdas below capture c by reference, which works because render calls them before it
    // returns.
    const Card& c = cards()[static_cast<size_t>(n - 1)];
    return render(
        kCardW, kCardH,
        [&](Pen& p) {
            // A card not yet collected takes greys only, so its own colour does not give it away.
            const Color border = bright ? c.colour : pal::darkGrey;
            const Color face = bright ? pal::white : pal::grey;
            // The same box 4 units lower and darker: the strip left showing under the border gives
            // the card its thickness.
            p.box(6, 10, kCardW - 12, kCardH - 16, 30, border.darker(0.25));
            p.box(6, 6, kCardW - 12, kCardH - 16, 30, border);
            // Inset 16 units from the border box on all four sides, which leaves an even coloured
            // frame.
            p.box(22, 22, kCardW - 44, kCardH - 48, 20, face);
            // The picture window.
            const double wx = 34, wy = 34, ww = kCardW - 68, wh = 270;
            // The glow stays inside the window (unclipped it spilled over the card's border).
            p.save();
            // The clip holds only until the restore below; without that pair the badge and the
            // names, which lie outside the window, would be cut away.
            p.rrect(wx, wy, ww, wh, 16);
            cairo_clip(p.cr);
            // The radius is 272 * 0.75 = 204, more than the window's half diagonal of about 192,
            // so the glow reaches the corners.
            if (bright)
                fillRadial(p.cr, wx + ww / 2, wy + wh / 2, ww * 0.75, border.lighter(0.75),
                           border.lighter(0.45));
            else
                fillRadial(p.cr, wx + ww / 2, wy + wh / 2, ww * 0.75, pal::grey.lighter(0.3),
                           pal::grey);
            p.restore();
            // Cairo does not keep the path in the state that save and restore handle, so a
            // leftover one is dropped here before more drawing.
            cairo_new_path(p.cr);
            // The picture gets its own transparent surface because the dark card needs its
            // coverage alone, without the glow behind it.
            Surface pic = render(static_cast<int>(ww), static_cast<int>(wh), [&](Pen& q) {
                q.lw = 4;
                // The box is 272 - 24 = 248 by 270 - 16 = 254. Blitted 12 right and 8 down, it
                // sits centred in the window.
                c.picture(q, ww - 24, wh - 16);
            });
            if (bright) {
                blit(p.cr, pic.get(), wx + 12, wy + 8);
            } else {
                // Only the picture's alpha survives, so inner details merge into one flat shape;
                // at 0.85 a little of the grey glow still shows through.
                Surface sil = silhouette(pic.get(), pal::darkGrey.darker(0.2), 0.85);
                blit(p.cr, sil.get(), wx + 12, wy + 8);
                textFit(p.cr, "?", wx + ww / 2, wy + wh / 2, 120,
                        {Font::Latin, 150, pal::white, pal::outline, 6});
            }
            // Stroked after the picture so that the frame lies over the glow's edge and over
            // drawing that touches it.
            p.rrect(wx, wy, ww, wh, 16).line(pal::outline, 5);
            // Number badge.
            p.disc(54, 54, 34, bright ? pal::yellow : pal::grey.lighter(0.2));
            // The limit of 46 keeps two-digit numbers inside the badge, which is 68 across.
            textFit(p.cr, std::to_string(n), 54, 54, 46,
                    {Font::Latin, 38, pal::outline, pal::outline, 0});
            // Names.
            const Color ink = bright ? pal::outline : pal::darkGrey;
            // textFit centres on y, so 340 and 384 are the middles of the two rows, not baselines.
            // A long name shrinks to 280 units instead of running over the border.
            textFit(p.cr, c.english, kCardW / 2.0, 340, kCardW - 60,
                    {Font::Latin, 36, ink, pal::outline, 0});
            // Needs the CJK face, since the Latin one has no Chinese glyphs.
            textFit(p.cr, c.chinese, kCardW / 2.0, 384, kCardW - 60,
                    {Font::Cjk, 32, ink, pal::outline, 0});
            if (bright) {
                drawSparkle(p, kCardW - 50, 48, 14, pal::yellow);
                drawSparkle(p, kCardW - 70, 80, 8, pal::yellow);
            }
        },
        5);
}

// Stars and hearts draw from one random sequence, so changing the number of stars also moves the
// hearts.
void albumBackground(Pen& p) {
    fillVertical(p.cr, 0, 0, 1920, 1280, pal::lilac.lighter(0.55), pal::skyBlue.lighter(0.5));
    Rng rng(9);
    for (int i = 0; i < 40; ++i) {
        p.lw = 0;
        drawStar(p, rng.uniform(0, 1920), rng.uniform(0, 1280), rng.uniform(8, 22),
                 pal::white.withAlpha(0.7));
    }
    // Centres stay at least 100 units from the edges, unlike the stars, which may be cut by them.
    for (int i = 0; i < 6; ++i) {
        p.lw = 0;
        p.heart(rng.uniform(100, 1820), rng.uniform(100, 1180), rng.uniform(40, 70))
            .fill(pal::pink.withAlpha(0.3));
    }
}
}  // namespace

// Appends four jobs: the loose pictures, one for each atlas, and the list. The text given to job
// is a label; the paths written are spelled out again inside each lambda.
void addCardJobs(std::vector<Job>& jobs) {
    job(jobs, D + "album pictures", [](Pack& pack) {
        picture(pack, D + "card_bg.png", 1920, 1280, albumBackground, 5);
        // The corner picture (top right): "My cards" on a ribbon with a stack of cards.
        picture(
            pack, D + "card.png", 560, 240,
            [](Pen& p) {
                p.box(20, 60, 520, 130, 60, pal::purple);
                textFit(p.cr, "My Cards", 250, 125, 330,
                        {Font::Latin, 70, pal::white, pal::outline, 4});
                // The cards turn by -20, -5 and 10 degrees about the same point. Save and restore
                // in each round stop the turns from adding up, and the yellow card comes last, on
                // top.
                for (int i = 0; i < 3; ++i) {
                    p.save();
                    p.translate(470, 120);
                    p.rotate(-20 + i * 15);
                    p.box(-40, -60, 80, 110, 10, i == 2 ? pal::yellow : pal::white);
                    p.restore();
                }
                drawStar(p, 470, 118, 22, pal::coral);
            },
            5);
        picture(
            pack, D + "hill1.png", 720, 320,
            [](Pen& p) {
                drawMound(p, 720, 320, 0.0, 0.4, pal::grass, 1, 10, pal::white, pal::yellow);
                drawTree(p, 80, 40, 150, 210, pal::forest);
            },
            6);
        picture(
            pack, D + "hill2.png", 720, 320,
            [](Pen& p) {
                drawMound(p, 720, 320, 0.0, 1.4, pal::grassLight, 2, 10, pal::pink, pal::white);
                drawFlowers(p, 420, 200, 200, 100, 7);
            },
            6);
    });
    for (bool bright : {true, false}) {
        // bright is captured by value because the loop variable is gone when the job runs.
        job(jobs, D + (bright ? "brightPlist.plist" : "darkPlist.plist"), [bright](Pack& pack) {
            AtlasBuilder atlas;
            // Frame names count from 1, such as kp_bright_1.png, matching the number on the badge.
            for (int n = 1; n <= req::kCards; ++n)
                atlas.add((bright ? "kp_bright_" : "kp_dark_") + std::to_string(n) + ".png",
                          drawCard(n, bright));
            atlas.write(pack, D + (bright ? "brightPlist.plist" : "darkPlist.plist"),
                        bright ? "brightPlist.png" : "darkPlist.png");
        });
    }
    job(jobs, D + "cardList.plist", [](Pack& pack) {
        plist::Value vec = plist::Value::array();
        // Entries keep the table's order, so array index 0 is card 1.
        for (const Card& c : cards()) {
            plist::Value e = plist::Value::dict();
            e.set("Chinese", c.chinese).set("English", c.english);
            // The stem "car" gives card_car_c.mp3 and card_car_e.mp3; a changed stem needs sound
            // files of the same name.
            e.set("cEffect", std::string("card_") + c.voice + "_c.mp3")
                .set("eEffect", std::string("card_") + c.voice + "_e.mp3");
            vec.push(std::move(e));
        }
        plist::Value root = plist::Value::dict();
        root.set("cardVec", std::move(vec));
        pack.plist(D + "cardList.plist", root);
    });
}

}  // namespace assets
