// Town map 3 (res/second_scene/image/scene3/): a scenic seaside village. All items are
// picture files; the eight (inert) place rectangles each hold one place picture.
#include "tools/assets/map_common.h"

#include <cmath>

namespace assets {

using namespace art;

namespace {
// D sits at namespace scope, so the job lambdas below can use it without capturing it.
const std::string& D = req::kMap3;
constexpr double kPi = 3.14159265358979323846;

// The stand fills the bottom 560 units and the poles fill the space above it. With the 680-high
// item the stand starts at y 120 and the poles end at h - 540 = 140, so they overlap it by 20 and
// leave no gap.
void fruitStand(Pen& p, double w, double h) {
    // Poles reach the top of the picture, where the fruit signboard hangs (at y 978).
    drawFruitStand(p, 0, h - 560, w, 560);
    p.box(60, 0, 14, h - 540, 4, pal::brown);
    p.box(w - 74, 0, 14, h - 540, 4, pal::brown);
}

// Horizontal places follow w, but most heights are fixed numbers that suit the 395-high item. The
// windows end at x 300 and start again at w - 300, and the door takes w / 2 - 60 to w / 2 + 60. At
// w 760 that is 300, 460 and 320 to 440; below w 720 the door would run into the windows.
void shop(Pen& p, double w, double h) {
    // A toy shop: wide windows with toys, a striped awning.
    p.box(20, 90, w - 40, h - 92, 10, pal::lilac.lighter(0.4));
    p.box(6, 40, w - 12, 70, 20, pal::purple);
    for (int i = 0; i < 12; ++i) {
        // Twelve flaps share the width inside the 20-unit margins, 60 each at w 760. Each is a
        // five-point shape whose tip lies half a flap across, at y 156. They start at y 104,
        // inside the purple box that ends at y 110, so no gap shows.
        double bx = 20 + i * (w - 40) / 12.0;
        p.poly({{bx, 104},
                {bx + (w - 40) / 12.0, 104},
                {bx + (w - 40) / 12.0, 140},
                {bx + (w - 40) / 24.0, 156},
                {bx, 140}});
        p.shape(i % 2 ? pal::white : pal::pink);
    }
    for (int i = 0; i < 2; ++i) {
        double wx = i == 0 ? 60 : w - 300;
        p.box(wx, 180, 240, 150, 10, pal::skyBlue.lighter(0.3));
        drawBall(p, wx + 60, 290, 32, pal::red, pal::yellow);
        drawGift(p, wx + 110, 220, 60, 60, pal::teal, pal::yellow);
        drawStar(p, wx + 195, 260, 28, pal::gold);
    }
    p.box(w / 2 - 60, 200, 120, h - 202, 10, pal::brown);
    p.disc(w / 2 + 40, 290, 8, pal::yellow);
}

// The whole look is derived from i by remainders, so a villager is the same on each run. The
// cycles of 2, 3, 4 and 9 differ in length, which keeps neighbours from looking alike. For example
// i = 8 gets the last shirt and hair, skins[0], happy eyes and a smile. i must not be negative,
// since it indexes the tables through %.
void person(Pen& p, double w, double h, int i) {
    const Color shirts[] = {pal::coral, pal::blue,   pal::grass,  pal::pink, pal::orange,
                            pal::teal,  pal::purple, pal::yellow, pal::red};
    const Hair hairs[] = {Hair::Short, Hair::Pigtails, Hair::Curly, Hair::Long, Hair::Cap,
                          Hair::Bun,   Hair::Beret,    Hair::Short, Hair::Long};
    const Color skins[] = {pal::skin, pal::skinDark, rgb(0xe8b48a), pal::skin};
    PersonPose pose{20 + (i % 3) * 40.0,
                    i % 2 ? 150.0 : 30.0,
                    0,
                    0,
                    i % 4 ? Eyes::Open : Eyes::Happy,
                    i % 3 ? Mouth::Smile : Mouth::Open};
    drawPerson(p, w / 2, h - 2, h - 6,
               {skins[i % 4], i % 2 ? pal::darkBrown : pal::outline, shirts[i % 9], pal::navy,
                hairs[i % 9], i % 4 == 3, false, i % 3 == 0},
               pose);
}

void grass(Pen& p, double w, double h, int i) {
    // The seed depends on i, which gives each blade picture its own shapes. The numbers are drawn
    // in a fixed order, top first and then the sideways shift of the tip, so adding or moving a
    // draw changes the blades after it.
    Rng rng(300 + i);
    if (i % 3 == 0) {
        drawFlowers(p, 0, 0, w, h, 40 + i);
        return;
    }
    for (int k = 0; k < 9; ++k) {
        // x runs from 10 to w - 10 in eight equal steps. With feet 9 units to either side and tips
        // shifted by at most 10, the nine blades stay within the width of the picture.
        double x = 10 + k * (w - 20) / 8, top = h * rng.uniform(0.1, 0.5);
        p.poly({{x - 9, h}, {x + rng.uniform(-10, 10), top}, {x + 9, h}});
        p.shape(k % 2 ? pal::grass : pal::grassDark);
    }
}

// Each entry holds both the placing data and the function that draws the picture. The layout and
// the image files are made from the same list, so a size or file name changed here changes in
// both.
std::vector<MapItem> items() {
    std::vector<MapItem> v;
    auto add = [&](std::string g, int tag, std::string img, int x, int y, int z, int w, int h,
                   std::function<void(Pen&, double, double)> fn) {
        v.push_back({g, tag, img, x, y, z, w, h, fn});
    };
    // menu: the places (1-4 pop in, 5-11 simply appear).
    add("menu", 1, "m3_fruit_stand.png", 375, 245, 3, 420, 680, fruitStand);
    add("menu", 2, "m3_toy_shop.png", 1118, 505, 3, 760, 395, shop);
    add("menu", 3, "m3_windmill.png", 2036, 630, 3, 280, 580,
        [](Pen& p, double w, double h) { drawWindmill(p, 0, 0, w, h, 15); });
    add("menu", 4, "m3_house.png", 2740, 322, 3, 430, 440, [](Pen& p, double w, double h) {
        drawHouse(p, 0, 0, w, h,
                  {pal::cream, pal::teal, pal::coral, pal::skyBlue, Roof::Gable, 2, true});
    });
    add("menu", 5, "m3_lighthouse.png", 3305, 652, 3, 200, 440,
        [](Pen& p, double w, double h) { drawLighthouse(p, 0, 0, w, h); });
    add("menu", 6, "m3_boat.png", 3451, 222, 4, 380, 190,
        [](Pen& p, double w, double h) { drawBoat(p, 0, 0, w, h); });
    // The width is left unnamed because the contents are placed for 140 units: the mailbox spans x
    // 10 to 90 and the pot in front of it 80 to 136.
    add("menu", 7, "m3_mailbox.png", 938, 240, 4, 140, 180, [](Pen& p, double, double h) {
        drawMailbox(p, 10, 0, 80, h);
        drawFlowerPot(p, 80, h - 90, 56, 88, pal::yellow);
    });
    add("menu", 8, "m3_flower_pot.png", 1665, 492, 4, 90, 140,
        [](Pen& p, double w, double h) { drawFlowerPot(p, 0, 0, w, h, pal::pink); });
    add("menu", 9, "m3_pond.png", 3451, 200, 2, 460, 120, [](Pen& p, double w, double h) {
        p.oval(w / 2, h / 2, w / 2 - 6, h / 2 - 6, pal::skyBlue);
        p.shine(w * 0.35, h * 0.4, w * 0.15, h * 0.08, 0.5);
    });
    add("menu", 10, "m3_tree_a.png", 1560, 700, 2, 160, 220,
        [](Pen& p, double w, double h) { drawTree(p, 0, 0, w, h, pal::grassDark); });
    add("menu", 11, "m3_pine.png", 3000, 860, 2, 120, 220,
        [](Pen& p, double w, double h) { drawPine(p, 0, 0, w, h); });
    // animat: the villagers (21-24 pop in, 25-29 appear).
    const int px[] = {640, 1300, 1700, 2330, 2500, 2990, 3680, 1500, 660};
    const int py[] = {250, 400, 300, 520, 230, 300, 450, 140, 470};
    // px and py are parallel tables, so a tenth villager needs an entry in both and a new bound
    // here. File numbers start at 1 and tags at 21. The drawing function is stored and called
    // after the loop has moved on, so it must capture i by value.
    for (int i = 0; i < 9; ++i)
        add("animat", 21 + i, "m3_villager" + std::to_string(i + 1) + ".png", px[i], py[i], 5, 80,
            130, [i](Pen& p, double w, double h) { person(p, w, h, i); });
    // small: grass and flowers (31-38).
    const int gx[] = {100, 700, 1400, 1900, 2300, 2700, 3150, 3700};
    const int gy[] = {120, 180, 240, 180, 320, 120, 560, 140};
    for (int i = 0; i < 8; ++i)
        add("small", 31 + i, "m3_grass" + std::to_string(i + 1) + ".png", gx[i], gy[i], 6, 160, 80,
            [i](Pen& p, double w, double h) { grass(p, w, h, i); });
    return v;
}

// The ground pieces are drawn from content coordinates (the piece's left edge at content x
// `left`), so where the two overlap they show the same picture and no seam.
double groundTop(double cx, double h) {
    // The result is a y measured downwards from the top of the picture. The two waves add at most
    // 0.19 to either side of 0.3, so it stays between 0.11 h and 0.49 h, about 119 to 530 for a
    // height of 1082.
    return h * (0.3 + 0.12 * std::sin(cx / 610.0) + 0.07 * std::sin(cx / 233.0 + 1.3));
}

void ground(Pen& p, double w, double h, double left) {
    // The hill curve is reduced to its offset from 0.3 and scaled by amp, then a ripple of amp *
    // 0.2 is added. With base 0.3 h and amp h the result is groundTop itself. The path starts and
    // ends below the picture to close the area down to the bottom.
    auto band = [&](double base, double amp, double period, Color c, bool outline) {
        cairo_new_path(p.cr);
        cairo_move_to(p.cr, -10, h + 10);
        for (int x = 0; x <= w; x += 20)
            cairo_line_to(p.cr, x,
                          base + amp * (groundTop(left + x, h) / h - 0.3) +
                              std::sin((left + x) / period) * amp * 0.2);
        cairo_line_to(p.cr, w + 10, h + 10);
        cairo_close_path(p.cr);
        if (outline)
            p.shape(c);
        else
            p.fill(c);
    };
    // A period of 1e9 keeps the sine close to zero, which switches the ripple off for the back
    // band.
    band(h * 0.3, h, 1e9, rgb(0x9ad96f), true);
    p.lw = 0;
    band(h * 0.58, h * 0.25, 180, rgb(0x8acb62), false);
    // A sandy path along the shore.
    cairo_new_path(p.cr);
    // The upper edge is traced left to right and the lower edge back again, so the closed path is
    // a ribbon 0.09 h deep. Both edges use the same sine and run 20 units past the sides, which
    // hides the ends.
    for (int x = -20; x <= w + 20; x += 20)
        cairo_line_to(p.cr, x, h * 0.86 + std::sin((left + x) / 400.0) * 22);
    for (int x = static_cast<int>(w) + 20; x >= -20; x -= 20)
        cairo_line_to(p.cr, x, h * 0.95 + std::sin((left + x) / 400.0) * 22);
    cairo_close_path(p.cr);
    p.fill(pal::sand);
    p.lw = 4;
    // Grass tufts at fixed content places, every 150 units.
    for (int k = 0; k < 60; ++k) {
        // The place depends on k and not on the piece, so a tuft in the shared strip lands on the
        // same ground in both pictures. For k = 2 the shift is 194 mod 60 = 14, giving content x
        // -1186, which is x 241 in the piece whose left edge is -1427.
        double cx = -1500 + k * 150 + std::fmod(k * 97.0, 60.0);
        double x = cx - left, y = h * (0.5 + 0.2 * std::fmod(k * 0.37, 1.0));
        // Blades reach from x - 10 to x + 7, so this margin keeps whole tufts inside the picture.
        if (x < 20 || x > w - 20) continue;
        for (int j = 0; j < 3; ++j)
            p.seg(x + j * 7 - 7, y, x + j * 8 - 10, y - 14 + std::abs(j - 1) * 5, rgb(0x6fb14e),
                  3.5);
    }
}

void signboard(Pen& p, int frame, const std::string& label, Color board) {
    // Unrolls over five frames and rests on the last.
    const double t = (frame - 1) / 4.0;
    const double w = 60 + 220 * t;
    p.seg(150 - 90, 116, 150 - 90, 70, pal::brown, 8);
    p.seg(150 + 90, 116, 150 + 90, 70, pal::brown, 8);
    p.save();
    p.translate(150, 60);
    // The tilt changes side with each frame and shrinks to nothing: 6, -4.5, 3, -1.5, 0. The two
    // hangers were drawn before the save, so they stay still while the board moves.
    p.rotate((1 - t) * (frame % 2 ? 6 : -6));
    p.box(-w / 2, -46, w, 92, 22, board);
    if (frame >= 3)
        textFit(p.cr, label, 0, 0, w - 30,
                {Font::Latin, 54 * std::min(1.0, t + 0.3), pal::white, pal::outline, 3});
    if (frame == 5) {
        drawSparkle(p, -w / 2 + 8, -40, 14, pal::yellow);
        drawSparkle(p, w / 2 - 8, 36, 12, pal::yellow);
    }
    p.restore();
}
}  // namespace

void addMap3Jobs(std::vector<Job>& jobs) {
    job(jobs, D + "scene_plist3.plist + items", [](Pack& pack) {
        auto list = items();
        pack.plist(D + "scene_plist3.plist", layoutPlist(list, {"menu", "animat", "small"}));
        for (const MapItem& it : list) pack.png(D + it.image, renderItem(it).get());
    });
    // The last argument is the content x of the left edge: the centre less half of the 3600 width.
    // The pieces cover -1427 to 2173 and 1664 to 5264, sharing 509 units, so a new width also
    // needs a new 1800.
    job(jobs, D + "dimian1.png, dimian2.png", [](Pack& pack) {
        picture(
            pack, D + "dimian1.png", 3600, 1082, [](Pen& p) { ground(p, 3600, 1082, 373 - 1800); },
            6);
        picture(
            pack, D + "dimian2.png", 3600, 1082, [](Pen& p) { ground(p, 3600, 1082, 3464 - 1800); },
            6);
    });
    job(jobs, D + "mounds and slopes", [](Pack& pack) {
        // The width is added before the cast because a negative phase would otherwise convert a
        // negative number to an unsigned type, which is undefined. A phase of -0.2 at width 1800
        // gives 1780. The callers hold this lambda by reference, so they must run before the job
        // returns.
        auto mound = [](Pen& p, double w, double h, Color c, double phase) {
            drawMound(p, w, h, 0.05, phase * 10, c, static_cast<std::uint64_t>(w + phase * 100), 0,
                      c, c);
        };
        picture(
            pack, D + "zuoshanbao.png", 1400, 900,
            [&](Pen& p) { mound(p, 1400, 900, pal::teal.lighter(0.5), 0); }, 6);
        picture(
            pack, D + "youshanbao.png", 1400, 900,
            [&](Pen& p) { mound(p, 1400, 900, pal::teal.lighter(0.5), 0.4); }, 6);
        picture(
            pack, D + "zuoshanpo.png", 1800, 760,
            [&](Pen& p) { mound(p, 1800, 760, pal::grassLight.lighter(0.3), 0.2); }, 6);
        picture(
            pack, D + "youshanpo.png", 1800, 760,
            [&](Pen& p) { mound(p, 1800, 760, pal::grassLight.lighter(0.3), -0.2); }, 6);
    });
    job(jobs, D + "signboards", [](Pack& pack) {
        sequence(pack, D + "shuiguozhaopai", 5, 300, 120,
                 [](Pen& p, int i) { signboard(p, i, "FRUIT", pal::grass.darker(0.1)); });
        sequence(pack, D + "zhaopai", 5, 300, 120,
                 [](Pen& p, int i) { signboard(p, i, "TOYS", pal::purple); });
    });
}

}  // namespace assets
