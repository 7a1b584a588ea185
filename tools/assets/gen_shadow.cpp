// Shadow-matching game (res/game_shadow/image/): two backgrounds, the strip box, the 19
// theme atlases (scene, big pieces, their shadows, strip pieces, extra pictures), the theme
// data (yingzi_Plist.plist, curCardIdPlist.plist), the reward photos and the sparkle.
//
// Each piece is drawn once by one function: the big piece is that drawing at its size in the
// scene, the strip piece is the same drawing scaled into 280 x 299, and the shadow is the big
// piece's silhouette. The photo is the finished scene.
#include "tools/assets/gen_common.h"

#include <cmath>
#include <map>

namespace assets {

using namespace art;

namespace {
const std::string& D = req::kShadowImage;
constexpr double kPi = 3.14159265358979323846;

using Box = std::function<void(Pen&, double w, double h)>;

// One movable picture of a theme. x and y go unchanged into the data file and the photo; w and h
// are the size of the big picture. `draw` works in its own box, from (0, 0) at the top left to (w,
// h), and gets the same w and h for the strip piece, where the pen is scaled instead.
struct Piece {
    int x, y;  // centre in the 1920 x 1280 game layer (y up)
    int w, h;
    Box draw;
};

// The order of `pieces` matters: index + 1 is the number in the _big_, _kuang_ and _small_ frame
// names and also the tag, so inserting a piece in the middle renumbers those after it. `extras` is
// looked up by the frame names in req::themes(), and an entry under another name is not drawn.
struct ThemeArt {
    std::function<void(Pen&)> scene;  // 1360 x 980 picture at (740, 620)
    std::vector<Piece> pieces;
    std::map<std::string, std::pair<std::pair<int, int>, Box>> extras;  // frame -> (size, drawing)
};

// kSceneX and kSceneY are the scene's centre with y up, so the scene covers x 60 to 1420 and y 130
// to 1110. A piece at (x, y) therefore appears in scene pixels at (x - 60, 1110 - y): the
// telescope at (420, 470) stands at (360, 640). Use this to line up scenery with pieces.
constexpr int kSceneW = 1360, kSceneH = 980, kSceneX = 740, kSceneY = 620;
constexpr int kSmallW = 280, kSmallH = 299;

// Panel helpers: the scene is a rounded picture-book page.
void page(Pen& p, Color top, Color bottom, double horizon, Color ground) {
    // The clip keeps the sky and the ground inside the rounded corners. It ends with
    // cairo_restore, so what a scene draws after this call is not clipped.
    p.rrect(4, 4, kSceneW - 8, kSceneH - 8, 40);
    cairo_save(p.cr);
    cairo_clip_preserve(p.cr);
    // After cairo_clip_preserve the rounded rectangle is still the current path and would join
    // whatever path is built next.
    cairo_new_path(p.cr);
    fillVertical(p.cr, 0, 0, kSceneW, horizon, top, bottom);
    drawHillBand(p, kSceneW, kSceneH, horizon - 20, 40, 2, 0.7, ground, true);
    cairo_restore(p.cr);
}

// Called last by the scenes, with the same rectangle as page(), so that the border lies over
// whatever reaches the edge.
void pageEnd(Pen& p) {
    p.rrect(4, 4, kSceneW - 8, kSceneH - 8, 40).line(pal::outline, 8);
}

// Wraps a person as a Box, standing at the middle of the lower edge and sized from the box height,
// so w only centres it. The capture is by value since the returned function outlives the
// parameters.
Box person(PersonLook look, PersonPose pose) {
    return [=](Pen& p, double w, double h) { drawPerson(p, w / 2, h - 4, h - 10, look, pose); };
}

Box critter(Critter kind, CritterLook look, PersonPose pose) {
    return
        [=](Pen& p, double w, double h) { drawCritter(p, kind, w / 2, h - 4, h - 10, look, pose); };
}

// These are at namespace scope, so the person() and critter() calls can share them and a lambda
// without captures can use them too, as the bread theme does.
const PersonPose kWave{20, 150, 0, 0, Eyes::Happy, Mouth::Open};
const PersonPose kStand{25, 25, 0, 0, Eyes::Open, Mouth::Smile};

// Builds a theme's drawings as functions without running them, which makes it cheap to call again
// for the data file. The names tested here must match those in req::themes(); a name with no
// branch gives a ThemeArt with no pieces and an empty scene function.
ThemeArt themeArt(const std::string& t) {
    ThemeArt a;
    if (t == "planetarium") {
        a.scene = [](Pen& p) {
            // This theme has a radial night sky, so it does not use page(). It sets up the same
            // rounded clip itself and keeps it until the scenery is done, so the seats are cut at
            // the corners too.
            p.rrect(4, 4, kSceneW - 8, kSceneH - 8, 40);
            cairo_save(p.cr);
            cairo_clip(p.cr);
            fillRadial(p.cr, 680, 900, 1000, pal::purple.darker(0.2), pal::night);
            // A fixed seed, so the stars fall in the same places on each run.
            Rng rng(1);
            for (int i = 0; i < 60; ++i)
                drawStar(p, rng.uniform(20, 1340), rng.uniform(20, 700), rng.uniform(4, 10),
                         pal::yellow.withAlpha(0.8));
            p.oval(260, 200, 70, 70, pal::coral);
            p.ellipse(260, 200, 120, 24).line(pal::yellow, 8);
            p.disc(1040, 160, 40, pal::teal);
            p.box(0, 820, kSceneW, 160, 0, pal::navy);
            for (int i = 0; i < 8; ++i) p.box(40 + i * 165, 860, 120, 90, 30, pal::purple);
            cairo_restore(p.cr);
            pageEnd(p);
        };
        a.pieces = {
            {420, 470, 280, 280, [](Pen& p, double w, double h) { drawTelescope(p, 0, 0, w, h); }},
            {980, 560, 180, 320, [](Pen& p, double w, double h) { drawRocket(p, 0, 0, w, h); }},
            {1180, 880, 220, 220, [](Pen& p, double w, double h) { drawMoon(p, 0, 0, w, h); }}};
    } else if (t == "singer") {
        a.scene = [](Pen& p) {
            page(p, pal::navy, pal::purple, 760, pal::brown);
            for (int side : {0, 1}) {
                // The right curtain runs from 1160 to 1356, mirroring the left one's 4 to 200.
                double x0 = side ? kSceneW - 200 : 4;
                p.rrect(x0, 4, 196, 760, 0).fill(pal::red);
                for (int i = 0; i < 4; ++i)
                    p.seg(x0 + 30 + i * 45, 4, x0 + 30 + i * 45, 760, pal::red.darker(0.2), 6);
            }
            for (int i = 0; i < 5; ++i) {
                // Each beam widens from 40 at the top to 200 at the bottom. With a step of 190,
                // neighbours overlap by 10 at the foot, where the two thin layers of yellow add
                // up.
                p.poly({{300.0 + i * 190, 0},
                        {340.0 + i * 190, 0},
                        {420.0 + i * 190, 760},
                        {220.0 + i * 190, 760}});
                p.fill(pal::yellow.withAlpha(0.12));
            }
            // Drawn after the beams and the curtains because it covers their lower ends near y
            // 760: the band runs from 740 to 800.
            p.box(0, 740, kSceneW, 60, 0, pal::darkBrown);
            pageEnd(p);
        };
        a.pieces = {
            {880, 560, 200, 340,
             [](Pen& p, double w, double h) {
                 // drawPerson returns where the hands ended up, so the grey oval stays at the
                 // right hand if the pose or the box size changes.
                 Hands hd =
                     drawPerson(p, w / 2, h - 4, h - 10,
                                {pal::skin, pal::purple, pal::yellow, pal::purple, Hair::Curly},
                                {20, 150, 0, 0, Eyes::Happy, Mouth::Open});
                 p.oval(hd.right.x - 4, hd.right.y - 26, 9, 12, pal::grey);
             }},
            {280, 420, 150, 210, [](Pen& p, double w, double h) { drawSpeaker(p, 0, 0, w, h, 0); }},
            {1200, 860, 170, 220, [](Pen& p, double w, double h) { drawSpotlight(p, 0, 0, w, h); }},
            {601, 452, 240, 240, [](Pen& p, double w, double h) {
                 drawGuitar(p, w / 2, h / 2 + 10, w * 0.8, -30, pal::coral);
             }}};
        // The key has to equal a frame name in req::themes(), which also supplies the position and
        // z. The first pair is the picture's size in pixels.
        a.extras["singer_big_4_1.png"] = {{300, 300}, [](Pen& p, double w, double h) {
                                              drawNote(p, w * 0.82, h * 0.18, 60, pal::teal);
                                              drawNote(p, w * 0.18, h * 0.12, 46, pal::pink);
                                              drawSparkle(p, w * 0.85, h * 0.6, 20, pal::yellow);
                                          }};
    } else if (t == "theatre") {
        a.scene = [](Pen& p) {
            page(p, pal::purple.darker(0.2), pal::rose, 760, pal::brown);
            drawTheatre(p, 380, 200, 600, 600, true);
            pageEnd(p);
        };
        a.pieces = {
            {360, 820, 200, 200,
             [](Pen& p, double w, double h) { drawMask(p, w / 2, h / 2, w * 0.9, true); }},
            {740, 520, 220, 150, [](Pen& p, double w, double h) { drawCrown(p, 0, 0, w, h); }},
            {1200, 760, 170, 220,
             [](Pen& p, double w, double h) { drawMask(p, w / 2, h / 2, w * 0.9, false); }}};
    } else if (t == "car") {
        a.scene = [](Pen& p) {
            page(p, pal::skyBlue, pal::sky, 600, pal::grass);
            drawCloudShape(p, 300, 160, 280, 110, pal::white);
            drawCloudShape(p, 1000, 120, 240, 90, pal::white);
            // The road fills y 700 to 880, and the dashes, 18 high from 780, lie close to its
            // middle line at 790. The house ends at 380 + 300 = 680, just behind the road.
            p.box(4, 700, kSceneW - 8, 180, 0, pal::grey.darker(0.1));
            for (int i = 0; i < 7; ++i) p.box(60 + i * 200, 780, 110, 18, 9, pal::white);
            drawHouse(p, 540, 380, 260, 300, {pal::cream, pal::coral});
            pageEnd(p);
        };
        a.pieces = {{700, 420, 320, 215,
                     [](Pen& p, double w, double h) { drawCar(p, 0, 0, w, h, 0, pal::red); }},
                    {1180, 600, 100, 310,
                     [](Pen& p, double w, double h) { drawTrafficLight(p, 0, 0, w, h); }},
                    {330, 650, 200, 270,
                     [](Pen& p, double w, double h) { drawTree(p, 0, 0, w, h, pal::grassDark); }}};
    } else if (t == "seesaw") {
        a.scene = [](Pen& p) {
            page(p, pal::skyBlue, pal::sky, 560, pal::grass);
            p.disc(1180, 160, 70, pal::yellow);
            drawFence(p, 40, 500, 1280, 90, pal::white);
            p.oval(680, 860, 600, 90, pal::sand);
            pageEnd(p);
        };
        a.pieces = {{720, 420, 400, 184,
                     [](Pen& p, double w, double h) { drawSeesaw(p, 0, 0, w, h, -8, true); }},
                    {1180, 360, 160, 160,
                     [](Pen& p, double w, double h) {
                         drawBall(p, w / 2, h / 2, w * 0.46, pal::red, pal::yellow);
                     }},
                    {330, 340, 200, 190,
                     [](Pen& p, double w, double h) { drawBucketSpade(p, 0, 0, w, h); }}};
    } else if (t == "slide") {
        a.scene = [](Pen& p) {
            page(p, pal::skyBlue, pal::sky, 600, pal::grassLight);
            drawTree(p, 60, 260, 260, 360, pal::forest);
            drawBush(p, 780, 520, 260, 140, pal::grassDark);
            pageEnd(p);
        };
        a.pieces = {
            {1080, 620, 300, 500, [](Pen& p, double w, double h) { drawTreehouse(p, 0, 0, w, h); }},
            {620, 420, 160, 260,
             person(
                 {pal::skin, pal::gold, pal::coral, pal::blue, Hair::Pigtails, false, false, true},
                 kWave)},
            {420, 880, 160, 130, [](Pen& p, double w, double h) {
                 drawBird(p, w / 2, h / 2, w * 0.8, pal::skyBlue, true);
             }}};
    } else if (t == "fountain") {
        a.scene = [](Pen& p) {
            page(p, pal::skyBlue, pal::sky, 520, pal::grass);
            p.oval(680, 800, 620, 150, pal::sand);
            for (int i = 0; i < 4; ++i)
                drawTree(p, 40 + i * 340, 260, 200, 280, i % 2 ? pal::grassDark : pal::forest);
            pageEnd(p);
        };
        // Layer point (720, 420) is (660, 690) in the scene, and the fountain is 240 high, so its
        // foot is at 810, near the middle of the sand patch drawn at (680, 800).
        a.pieces = {
            {720, 420, 420, 240,
             [](Pen& p, double w, double h) { drawFountain(p, 0, 0, w, h, 3); }},
            {1150, 330, 260, 130, [](Pen& p, double w, double h) { drawBench(p, 0, 0, w, h); }},
            {400, 860, 150, 120, [](Pen& p, double w, double h) {
                 drawBird(p, w / 2, h / 2, w * 0.8, pal::pink, false);
             }}};
    } else if (t == "shopping") {
        a.scene = [](Pen& p) {
            page(p, pal::teal.lighter(0.5), pal::cream, 700, pal::grey);
            drawMall(p, 300, 120, 760, 580);
            pageEnd(p);
        };
        a.pieces = {
            {640, 380, 260, 220, [](Pen& p, double w, double h) { drawCart(p, 0, 0, w, h); }},
            {1000, 420, 150, 180,
             [](Pen& p, double w, double h) { drawShoppingBag(p, 0, 0, w, h, pal::coral); }},
            {1250, 360, 170, 170, [](Pen& p, double w, double h) {
                 drawGift(p, 0, 0, w, h, pal::purple, pal::yellow);
             }}};
    } else if (t == "dog") {
        a.scene = [](Pen& p) {
            page(p, pal::sky, pal::cream, 600, pal::grass);
            drawHotDogHouse(p, 420, 160, 520, 370, 0);
            drawFence(p, 40, 520, 360, 80, pal::white);
            pageEnd(p);
        };
        a.pieces = {
            {620, 450, 240, 300,
             critter(Critter::Dog, {pal::brown.lighter(0.2), pal::cream}, kWave)},
            {1000, 330, 200, 100,
             [](Pen& p, double w, double h) { drawBone(p, w / 2, h / 2, w * 0.9, -10); }},
            {1200, 520, 260, 240, [](Pen& p, double w, double h) { drawDoghouse(p, 0, 0, w, h); }}};
    } else if (t == "painter") {
        a.scene = [](Pen& p) {
            page(p, pal::cream, pal::sand, 640, pal::brown.lighter(0.3));
            drawPicture(p, 160, 100, 260, 200);
            drawPicture(p, 900, 80, 300, 240);
            pageEnd(p);
        };
        a.pieces = {
            {420, 520, 220, 330,
             person({pal::skin, pal::darkBrown, pal::white, pal::blue, Hair::Beret},
                    {20, 110, 0, 0, Eyes::Open, Mouth::Smile})},
            {1100, 300, 200, 200,
             [](Pen& p, double w, double h) { drawPalette(p, w / 2, h / 2, w * 0.95); }},
            {1260, 520, 160, 200,
             [](Pen& p, double w, double h) {
                 drawBrush(p, w / 2, h / 2 + 20, h * 0.8, 25, pal::coral);
             }},
            {791, 388, 260, 340, [](Pen& p, double w, double h) { drawEasel(p, 0, 0, w, h, 0); }},
            {105, 490, 150, 150,
             [](Pen& p, double w, double h) { drawPaintPot(p, 0, 0, w, h, pal::blue); }}};
        // Piece 4 (the easel) shows its finished painting; piece 5 (the paint pot) splashes.
        a.extras["painter_big_5_2.png"] = {
            {260, 340}, [](Pen& p, double w, double h) {
                cairo_save(p.cr);
                // The picture has the same 260 x 340 as the easel piece, and Fit maps a 180 x 240
                // drawing space onto it, so the numbers below are in that space.
                Fit f(p, 0, 0, w, h, 180, 240);
                p.rrect(24, 44, 132, 112, 4);
                // The clip is the canvas area, 24 to 156 across and 44 to 156 down. The grass is
                // centred at y 160, below that edge, so just its upper part shows, as a hill.
                cairo_clip(p.cr);
                p.rrect(24, 44, 132, 70, 0).fill(pal::sky);
                p.disc(126, 72, 18, pal::yellow);
                p.oval(80, 160, 90, 40, pal::grass);
                drawHouse(p, 40, 80, 50, 56, {pal::cream, pal::coral});
                cairo_restore(p.cr);
            }};
        a.extras["painter_big_5_1.png"] = {{200, 200}, [](Pen& p, double w, double h) {
                                               p.lw = 4;
                                               for (int i = 0; i < 6; ++i) {
                                                   // Six drops fan out evenly around straight up, from
                                                   // -1 to +1 radian, on a circle of radius 80. Their
                                                   // own radius shrinks outwards: 7, 9, 11, 11, 9, 7.
                                                   double ang = -kPi / 2 + (i - 2.5) * 0.4;
                                                   p.disc(w / 2 + std::cos(ang) * 80,
                                                          h / 2 - 10 + std::sin(ang) * 80,
                                                          12 - std::abs(i - 2.5) * 2, pal::blue);
                                               }
                                           }};
    } else if (t == "mouse") {
        a.scene = [](Pen& p) {
            page(p, pal::sky, pal::cream, 620, pal::grass);
            drawAcornHouse(p, 380, 330, 600, 330, 0);
            drawTree(p, 60, 200, 260, 360, pal::forest);
            pageEnd(p);
        };
        a.pieces = {
            {600, 450, 220, 280,
             critter(Critter::Mouse, {pal::grey, pal::pink.lighter(0.4)}, kWave)},
            {1000, 360, 160, 160,
             [](Pen& p, double w, double h) { drawAcorn(p, w / 2, h / 2 + 8, w * 0.9); }},
            {1250, 380, 220, 150, [](Pen& p, double w, double h) { drawCheese(p, 0, 0, w, h); }}};
    } else if (t == "jelly") {
        a.scene = [](Pen& p) {
            page(p, pal::pink.lighter(0.5), pal::cream, 640, pal::lilac);
            drawJellyHouse(p, 860, 120, 380, 480, 0);
            drawCake(p, 160, 480, 200, 180);
            pageEnd(p);
        };
        a.pieces = {{600, 460, 280, 300,
                     critter(Critter::Elephant, {rgb(0xb7a7ff), pal::pink, 0.95}, kWave)},
                    {1000, 380, 200, 190,
                     [](Pen& p, double w, double h) { drawJelly(p, 0, 0, w, h, pal::rose, 0); }},
                    {1250, 420, 150, 150,
                     [](Pen& p, double w, double h) { drawSpoon(p, w / 2, h / 2, h * 0.9, 30); }}};
    } else if (t == "alpaca") {
        a.scene = [](Pen& p) {
            page(p, pal::skyBlue, pal::sky, 540, pal::grassLight);
            drawFence(p, 40, 480, 1280, 80, pal::white);
            drawAlpacaBarn(p, 960, 200, 320, 320, 0);
            pageEnd(p);
        };
        a.pieces = {
            {710, 860, 260, 330,
             critter(Critter::Alpaca, {pal::cream.darker(0.04), pal::pink.lighter(0.5)}, kWave)},
            {380, 400, 240, 160, [](Pen& p, double w, double h) { drawHay(p, 0, 0, w, h); }},
            {1150, 480, 200, 270,
             [](Pen& p, double w, double h) { drawTree(p, 0, 0, w, h, pal::grassDark); }}};
        // Behind the alpaca (z 1): a rainbow.
        a.extras["alpaca_big_1_1.png"] = {
            {440, 260}, [](Pen& p, double w, double h) {
                const Color bands[] = {pal::red, pal::orange, pal::yellow, pal::grass, pal::blue};
                // From 180 to 360 the arc is the upper half, since y grows downwards. The radii
                // are 200, 178, 156, 134 and 112, one stroke width of 22 apart, so the bands touch
                // without gaps; the outer edge at 211 fits the half width of 220.
                for (int i = 0; i < 5; ++i)
                    p.arcPath(w / 2, h - 10, w / 2 - 20 - i * 22, 180, 360).line(bands[i], 22);
            }};
    } else if (t == "bread") {
        a.scene = [](Pen& p) {
            page(p, pal::cream, pal::sand, 660, pal::brown.lighter(0.35));
            drawBakery(p, 360, 160, 640, 380, 0);
            pageEnd(p);
        };
        a.pieces = {
            {600, 470, 160, 330,
             [](Pen& p, double w, double h) { drawBreadstick(p, w / 2, h - 4, h - 10, kWave); }},
            {950, 380, 200, 200,
             [](Pen& p, double w, double h) { drawCroissant(p, w / 2, h / 2 - 10, w * 0.9); }},
            {1230, 480, 240, 240,
             [](Pen& p, double w, double h) { drawOven(p, 0, 0, w, h, true); }}};
    } else if (t == "cat") {
        a.scene = [](Pen& p) {
            page(p, pal::sky, pal::cream, 620, pal::grass);
            drawBurgerHouse(p, 440, 180, 420, 420, 0);
            pageEnd(p);
        };
        a.pieces = {
            {620, 450, 240, 300,
             critter(Critter::Cat, {pal::orange.lighter(0.3), pal::cream}, kWave)},
            {1000, 380, 240, 200, [](Pen& p, double w, double h) { drawBurger(p, 0, 0, w, h); }},
            {1250, 400, 150, 200, [](Pen& p, double w, double h) { drawFries(p, 0, 0, w, h); }}};
    } else if (t == "rabbit") {
        a.scene = [](Pen& p) {
            page(p, pal::sky, pal::cream, 620, pal::grassLight);
            drawCookieHouse(p, 860, 100, 380, 440, 0);
            drawFlowers(p, 100, 560, 300, 140, 15);
            pageEnd(p);
        };
        a.pieces = {
            {620, 460, 220, 320, critter(Critter::Rabbit, {pal::white, pal::pink}, kWave)},
            {980, 380, 180, 180,
             [](Pen& p, double w, double h) { drawCarrot(p, w / 2, h / 2 + 10, h * 0.9, 35); }},
            {1230, 420, 180, 180,
             [](Pen& p, double w, double h) { drawCookie(p, w / 2, h / 2, w * 0.45); }}};
    } else if (t == "family") {
        a.scene = [](Pen& p) {
            page(p, pal::skyBlue, pal::sky, 560, pal::grass);
            drawFamilyHouse(p, 480, 60, 400, 470, 0);
            drawTree(p, 60, 240, 240, 320, pal::forest);
            pageEnd(p);
        };
        a.pieces = {
            {603, 361, 200, 330,
             person({pal::skin, pal::darkBrown, pal::coral, pal::navy, Hair::Long, true}, kStand)},
            {1050, 420, 210, 350,
             person({pal::skin, pal::outline, pal::blue, pal::navy, Hair::Short, false, true},
                    kWave)},
            {790, 316, 150, 230,
             person(
                 {pal::skin, pal::gold, pal::teal, pal::navy, Hair::Pigtails, false, false, true},
                 {150, 150, 0, 0, Eyes::Happy, Mouth::Open})}};
        a.extras["family_big_1_1.png"] = {{200, 200}, [](Pen& p, double w, double h) {
                                              p.heart(w * 0.78, h * 0.2, 50).shape(pal::rose);
                                              p.heart(w * 0.9, h * 0.05 + 20, 28).shape(pal::pink);
                                          }};
        a.extras["family_big_3_1.png"] = {{120, 260}, [](Pen& p, double w, double h) {
                                              drawBalloon(p, w / 2, 50, 40, pal::yellow, h - 150);
                                          }};
        a.extras["family_big_3_2.png"] = {{120, 260}, [](Pen& p, double w, double h) {
                                              drawBalloon(p, w / 2, 50, 40, pal::teal, h - 150);
                                          }};
    } else if (t == "neighbour") {
        a.scene = [](Pen& p) {
            page(p, pal::skyBlue, pal::sky, 580, pal::grass);
            drawHouse(p, 880, 160, 380, 420,
                      {pal::lilac.lighter(0.4), pal::purple, pal::brown, pal::skyBlue, Roof::Gable,
                       2, true});
            drawFence(p, 40, 520, 760, 80, pal::white);
            pageEnd(p);
        };
        a.pieces = {
            {420, 480, 210, 340,
             person({pal::skinDark, pal::outline, pal::purple, pal::navy, Hair::Curly}, kWave)},
            {1000, 320, 180, 140, [](Pen& p, double w, double h) { drawTeacup(p, 0, 0, w, h); }},
            {1250, 380, 200, 190, [](Pen& p, double w, double h) { drawCake(p, 0, 0, w, h); }},
            {800, 568, 130, 240, [](Pen& p, double w, double h) { drawMailbox(p, 0, 0, w, h); }}};
        // The mailbox gets a letter.
        a.extras["neighbour_big_4_1.png"] = {{160, 160}, [](Pen& p, double w, double h) {
                                                 p.save();
                                                 // Moving the origin to the envelope's centre, (100,
                                                 // 50) in the 160 x 160 box, before rotating tilts
                                                 // all its parts as one.
                                                 p.translate(w / 2 + 20, h / 2 - 30);
                                                 p.rotate(-12);
                                                 p.box(-44, -28, 88, 56, 6, pal::white);
                                                 p.poly({{-44, -28}, {0, 6}, {44, -28}}, false);
                                                 p.line(pal::outline);
                                                 p.heart(0, 12, 18).fill(pal::rose);
                                                 p.restore();
                                             }};
    } else if (t == "pipsy") {
        a.scene = [](Pen& p) {
            page(p, pal::sky.lighter(0.3), pal::sky, 620, pal::grass);
            drawPipsyHouse(p, 860, 60, 400, 560, 0);
            drawCloudShape(p, 300, 150, 260, 100, pal::white);
            pageEnd(p);
        };
        // `pose` is local, so the piece's lambda takes a copy; it runs after themeArt has
        // returned.
        PipsyPose pose;
        pose.armR = 150;
        pose.eyes = Eyes::Happy;
        pose.mouth = Mouth::Grin;
        a.pieces = {
            {650, 470, 280, 320,
             [pose](Pen& p, double w, double h) { drawPipsy(p, w / 2 + 20, h - 4, h - 16, pose); }},
            {1000, 700, 160, 300,
             [](Pen& p, double w, double h) { drawBalloon(p, w / 2, 80, 66, pal::red, h - 180); }},
            {1250, 380, 130, 200,
             [](Pen& p, double w, double h) { drawFlowerPot(p, 0, 0, w, h, pal::pink); }}};
    }
    return a;
}

Surface drawPiece(const Box& fn, int w, int h) {
    return render(
        w, h, [&](Pen& p) { fn(p, w, h); }, 5);
}

// The strip piece: the same drawing scaled into 280 x 299.
Surface smallPiece(const Piece& pc) {
    return render(kSmallW, kSmallH, [&](Pen& p) {
        // The smaller ratio keeps the proportions and fits the piece into 250 x 265, which leaves
        // at least 15 at the sides and 17 above and below. The car of 320 x 215 gets min(0.781,
        // 1.233) = 0.781 and becomes 250 x 168; a teacup of 180 x 140 is enlarged by 1.389.
        const double k = std::min(250.0 / pc.w, 265.0 / pc.h);
        // The offset centres the scaled piece. It is applied before the scale because it is in
        // strip pixels; the other way round it would be multiplied by k.
        p.translate((kSmallW - pc.w * k) / 2, (kSmallH - pc.h * k) / 2);
        p.scale(k, k);
        // Set in the piece's own units and equal to the 5 that drawPiece passes to render, so the
        // strip piece keeps the look of the big one.
        p.lw = 5;
        pc.draw(p, pc.w, pc.h);
    });
}

// Composes the finished scene in game-layer coordinates (as the game shows it at the end).
void finishedScene(cairo_t* cr, const std::string& name, const ThemeArt& a,
                   const std::map<std::string, Surface>& frames) {
    // Turns a centre with y up into a top left corner with y down. The telescope, 280 x 280 at
    // (420, 470), goes to x = 420 - 140 = 280 and y = 1280 - 470 - 140 = 670.
    auto place = [&](cairo_surface_t* s, double x, double y) {
        const double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        blit(cr, s, x - w / 2, 1280 - y - h / 2);
    };
    struct Z {
        int z;
        // Borrowed from `frames`, which owns the surface and outlives the list.
        cairo_surface_t* s;
        double x, y;
    };
    std::vector<Z> list;
    list.push_back({0, frames.at(name + "_scene.png").get(), kSceneX, kSceneY});
    // The pieces lie at z 2 and the scene at 0, which leaves 1 free for extras that belong between
    // them.
    for (size_t i = 0; i < a.pieces.size(); ++i)
        list.push_back({2, frames.at(name + "_big_" + std::to_string(i + 1) + ".png").get(),
                        double(a.pieces[i].x), double(a.pieces[i].y)});
    // Extras bring their position and z from req::themes(), not from ThemeArt, which holds just
    // their drawings and sizes.
    for (const req::Theme& t : req::themes())
        if (t.name == name)
            for (const auto& e : t.extras)
                list.push_back({e.z, frames.at(e.frame).get(), double(e.x), double(e.y)});
    // The sort must be stable: among equal z the order of insertion decides, so later pieces cover
    // earlier ones and an extra at z 2 covers the pieces.
    std::stable_sort(list.begin(), list.end(), [](const Z& l, const Z& r) { return l.z < r.z; });
    for (const Z& z : list) place(z.s, z.x, z.y);
}

// Draws the frames of one theme, packs them into its atlas, fills yingziEntry with the theme's
// data and last composes the reward photo from the same surfaces instead of drawing them again.
void writeTheme(Pack& pack, const req::Theme& t, plist::Value& yingziEntry) {
    ThemeArt a = themeArt(t.name);
    std::map<std::string, Surface> frames;
    AtlasBuilder atlas;
    // Both the atlas and the map own the surface: cairo_surface_reference adds one reference for
    // the atlas, and the map takes over the first. The pixels are shared, not copied. The move has
    // to come second, as it empties s.
    auto add = [&](const std::string& n, Surface s) {
        atlas.add(n, Surface(cairo_surface_reference(s.get())));
        frames[n] = std::move(s);
    };
    add(t.name + "_scene.png", render(kSceneW, kSceneH, a.scene, 6));
    plist::Value zhuti = plist::Value::array(), kuang = plist::Value::array(),
                 small = plist::Value::array();
    // The same keys, with `zoder` spelled this way, are built again in addShadowJobs, so a change
    // here has to be made there too.
    zhuti.push(plist::Value::dict()
                   .set("image", t.name + "_scene.png")
                   .set("pos_x", kSceneX)
                   .set("pos_y", kSceneY)
                   .set("zoder", 0));
    for (size_t i = 0; i < a.pieces.size(); ++i) {
        const Piece& pc = a.pieces[i];
        const int n = static_cast<int>(i) + 1;
        const std::string big = t.name + "_big_" + std::to_string(n) + ".png";
        const std::string shadow = t.name + "_kuang_" + std::to_string(n) + ".png";
        const std::string strip = t.name + "_small_" + std::to_string(n) + ".png";
        // The silhouette reads the pixels of b, so it has to be made before b is moved into add()
        // below.
        Surface b = drawPiece(pc.draw, pc.w, pc.h);
        add(shadow, silhouette(b.get(), pal::silhouette, 0.78));
        add(strip, smallPiece(pc));
        add(big, std::move(b));
        // The shadow has the size and centre of the big piece, so a big piece placed at (pos_x,
        // pos_y) covers it exactly.
        kuang.push(plist::Value::dict()
                       .set("image", shadow)
                       .set("pos_x", pc.x)
                       .set("pos_y", pc.y)
                       .set("tag", n)
                       .set("zoder", 2));
        small.push(plist::Value::string(strip));
    }
    for (const auto& e : t.extras) {
        auto it = a.extras.find(e.frame);
        if (it == a.extras.end()) continue;  // reported by the checker as a missing frame
        add(e.frame, drawPiece(it->second.second, it->second.first.first, it->second.first.second));
    }
    atlas.write(pack, req::themeAtlas(t.name), t.name + "Plist.png");
    yingziEntry = plist::Value::dict();
    yingziEntry.set("isChai", false)
        .set("zhuti", std::move(zhuti))
        .set("kuang", std::move(kuang))
        .set("small", std::move(small));

    // The reward photo: the finished scene, 1000 x 640 (the size of the video box).
    Canvas full(1920, 1280);
    finishedScene(full.cr(), t.name, a, frames);
    picture(pack, D + t.name + ".png", 1000, 640, [&](Pen& p) {
        // At k = 0.694 the 1000 x 640 photo shows 1440 x 921.6 layer units; 720 and 460.8 are the
        // halves of that, so the view is centred on the scene. It starts at x 20 and, counted from
        // the top, at y 199.2. The 1360 x 980 scene thus has 40 to spare at either side and loses
        // 29.2 at the top and at the bottom.
        const double k = 1000.0 / 1440;
        p.scale(k, k);
        blit(p.cr, full.surface(), -(kSceneX - 720), -(1280 - kSceneY - 460.8));
    });
}

void stripBox(Pen& p) {
    // 340 x 790: frames the 300 x 750 strip centred on the same point.
    p.box(6, 6, 328, 778, 36, pal::cream.darker(0.05));
    // The white area of 304 x 754 leaves 2 around the strip. The outline follows the outer
    // rectangle and comes after both fills.
    p.rrect(18, 18, 304, 754, 26).fill(pal::white);
    p.rrect(6, 6, 328, 778, 36).line(pal::outline, 8);
    for (int i = 0; i < 3; ++i) p.disc(130 + i * 40, 6, 9, pal::coral);
}

// Both variants share one layout: a vertical gradient, a pattern, a hill band at 1140 in front of
// it and 40 sparkles. `town` picks houses or stripes for the pattern.
void shadowBackground(Pen& p, bool town) {
    cairo_t* cr = p.cr;
    if (town) {
        fillVertical(cr, 0, 0, 1920, 1280, pal::sky.lighter(0.4), pal::mint);
        // Top and height change by the same amount, so each house stands on y 1220 whatever its
        // height: 1000 + 220, 960 + 260 or 920 + 300. The hill band is drawn afterwards, in front
        // of them.
        for (int i = 0; i < 9; ++i)
            drawHouse(p, i * 220 - 20, 1000 - (i % 3) * 40, 180, 220 + (i % 3) * 40,
                      {pal::white.withAlpha(0.6), pal::teal.lighter(0.5), pal::teal.lighter(0.6),
                       pal::white, Roof::Gable, 1});
        drawHillBand(p, 1920, 1280, 1140, 60, 3, 0.3, pal::grassLight, true);
    } else {
        fillVertical(cr, 0, 0, 1920, 1280, rgb(0xfff3c9), rgb(0xffe0a8));
        for (int i = 0; i < 12; ++i)
            p.rrect(i * 170.0, 0, 80, 1280, 0).fill(pal::white.withAlpha(0.25));
        drawHillBand(p, 1920, 1280, 1140, 60, 3, 1.3, pal::grass, true);
    }
    // Seeded by the variant: each background gets its own sparkles, the same on each run.
    Rng rng(town ? 3 : 4);
    for (int i = 0; i < 40; ++i) {
        p.lw = 0;
        drawSparkle(p, rng.uniform(0, 1920), rng.uniform(0, 1000), rng.uniform(6, 14),
                    pal::white.withAlpha(0.7));
    }
}
}  // namespace

// Registers a job for the three shared pictures, one per theme, one for the two data files and one
// for the particle effect.
void addShadowJobs(std::vector<Job>& jobs) {
    job(jobs, D + "yingzi_bg1.png, yingzi_bg2.png, kuangzi.png", [](Pack& pack) {
        picture(
            pack, D + "yingzi_bg1.png", 1920, 1280, [](Pen& p) { shadowBackground(p, true); }, 5);
        picture(
            pack, D + "yingzi_bg2.png", 1920, 1280, [](Pen& p) { shadowBackground(p, false); }, 5);
        picture(pack, D + "kuangzi.png", 340, 790, stripBox);
    });
    // Each theme is a job; the data file gathers their entries, so the themes are written by a
    // job that runs them in index order on its own thread pool slot (deterministic output).
    for (const req::Theme& t : req::themes()) {
        // t is captured by value, so the job owns the theme it draws, whenever it runs.
        job(jobs, req::themeAtlas(t.name), [t](Pack& pack) {
            plist::Value entry;
            writeTheme(pack, t, entry);
        });
    }
    // One job collects the themes, since they share the two files. It takes the entries from
    // themeArt without rendering, so it does not depend on the theme jobs or their order. Its
    // numbers and frame names must stay equal to those in writeTheme.
    job(jobs, D + "yingzi_Plist.plist, curCardIdPlist.plist", [](Pack& pack) {
        plist::Value root = plist::Value::dict(), cards = plist::Value::dict();
        for (const req::Theme& t : req::themes()) {
            ThemeArt a = themeArt(t.name);
            plist::Value zhuti = plist::Value::array(), kuang = plist::Value::array(),
                         small = plist::Value::array();
            zhuti.push(plist::Value::dict()
                           .set("image", t.name + "_scene.png")
                           .set("pos_x", kSceneX)
                           .set("pos_y", kSceneY)
                           .set("zoder", 0));
            for (size_t i = 0; i < a.pieces.size(); ++i) {
                const int n = static_cast<int>(i) + 1;
                kuang.push(plist::Value::dict()
                               .set("image", t.name + "_kuang_" + std::to_string(n) + ".png")
                               .set("pos_x", a.pieces[i].x)
                               .set("pos_y", a.pieces[i].y)
                               .set("tag", n)
                               .set("zoder", 2));
                small.push(plist::Value::string(t.name + "_small_" + std::to_string(n) + ".png"));
            }
            plist::Value e = plist::Value::dict();
            e.set("isChai", false)
                .set("zhuti", std::move(zhuti))
                .set("kuang", std::move(kuang))
                .set("small", std::move(small));
            root.set(t.name, std::move(e));
            cards.set(t.name, plist::Value::dict().set("cardId", t.card));
        }
        pack.plist(req::kYingziPlist, root);
        pack.plist(req::kCurCardIdPlist, cards);
    });
    job(jobs, D + "yingziduishang.plist", [](Pack& pack) {
        // The rendered surface is a temporary that lives until the end of this statement, so the
        // pointer stays valid for the whole call.
        pack.png(D + "particle_sparkle.png", render(48, 48, [](Pen& p) {
                                                 p.lw = 0;
                                                 drawSparkle(p, 24, 24, 23, pal::white);
                                             }).get());
        // Red, green, blue and alpha: pale yellow at full strength, then orange at alpha 0, so the
        // sparkles fade out instead of vanishing at once.
        const double c0[4] = {1, 1, 0.6, 1}, c1[4] = {1, 0.8, 0.3, 0};
        // Inside the plist the texture is named without its folder, unlike the paths given to
        // pack.
        pack.plist(D + "yingziduishang.plist",
                   particleSystem("particle_sparkle.png", 60, 90, 0.4, 0.7, 0.2, 180, 260, 80, -100,
                                  30, 44, 8, c0, c1));
    });
}

}  // namespace assets
