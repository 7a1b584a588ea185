#include "tools/assets/art/things.h"

#include <algorithm>
#include <cmath>

namespace assets::art {

namespace {
constexpr double kPi = 3.14159265358979323846;
double rad(double d) {
    return d * kPi / 180;
}

void rect(Pen& p, double x, double y, double w, double h, Color c) {
    p.rrect(x, y, w, h, 0);
    p.shape(c);
}

void windowPane(Pen& p, double x, double y, double w, double h, Color glass) {
    p.box(x, y, w, h, std::min(w, h) * 0.18, glass);
    p.seg(x + w / 2, y + 2, x + w / 2, y + h - 2, pal::outline, p.lw * 0.6);
    p.seg(x + 2, y + h / 2, x + w - 2, y + h / 2, pal::outline, p.lw * 0.6);
    p.poly({{x + w * 0.15, y + h * 0.4},
            {x + w * 0.4, y + h * 0.15},
            {x + w * 0.45, y + h * 0.2},
            {x + w * 0.2, y + h * 0.45}});
    p.fill(pal::white.withAlpha(0.6));
}

void arched(Pen& p, double x, double y, double w, double h, Color c) {
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, x, y + h);
    cairo_line_to(p.cr, x, y + w / 2);
    cairo_arc(p.cr, x + w / 2, y + w / 2, w / 2, kPi, 2 * kPi);
    cairo_line_to(p.cr, x + w, y + h);
    cairo_close_path(p.cr);
    p.shape(c);
}

void sign(Pen& p, double cx, double cy, double w, double h, Color board, const std::string& label,
          Color ink) {
    p.box(cx - w / 2, cy - h / 2, w, h, h * 0.3, board);
    textFit(p.cr, label, cx, cy, w * 0.86, {Font::Latin, h * 0.62, ink, pal::outline, 0});
}
}  // namespace

Fit::Fit(Pen& p, double x, double y, double w, double h, double w0, double h0) : p_(p), lw_(p.lw) {
    k_ = std::min(w / w0, h / h0);
    p.save();
    p.translate(x + (w - w0 * k_) / 2, y + h - h0 * k_);
    p.scale(k_, k_);
    p.lw = std::clamp(std::max(w0, h0) / 60.0, 3.0, 8.0);
}

Fit::~Fit() {
    p_.lw = lw_;
    p_.restore();
}

// ---------------------------------------------------------------------------------------------
// Town map 1 places

void drawPlanetariumTower(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 290, 430);
    // Steps and a round tower with a star band; the dome is a separate picture on top.
    p.box(10, 380, 270, 48, 10, pal::grey);
    p.box(30, 350, 230, 40, 10, pal::grey.lighter(0.3));
    rect(p, 35, 40, 220, 320, pal::lilac.lighter(0.45));
    for (int i = 0; i < 3; ++i) rect(p, 35 + i * 73, 40, 4, 320, pal::lilac.lighter(0.2));
    rect(p, 25, 20, 240, 34, pal::purple);
    for (int i = 0; i < 5; ++i) drawStar(p, 55 + i * 45, 37, 10, pal::yellow);
    for (int i = 0; i < 3; ++i) {
        double wx = 55 + i * 65;
        arched(p, wx, 90, 50, 90, pal::night);
        drawStar(p, wx + 25, 125, 8, pal::yellow.withAlpha(0.9));
    }
    arched(p, 110, 230, 70, 130, pal::deepBlue);
    p.circle(163, 300, 5).fill(pal::yellow);
    sign(p, 145, 205, 150, 30, pal::navy, "PLANETARIUM", pal::yellow);
}

void drawPlanetariumDome(Pen& p, double x, double y, double w, double h, double open) {
    Fit f(p, x, y, w, h, 260, 190);
    // The dome sits on a ring; when it opens, the two halves slide apart and the telescope rises.
    const double gap = 70 * open;
    if (open > 0) {
        p.save();
        p.translate(130, 150);
        p.rotate(-35);
        const double len = 40 + 90 * open;
        p.box(-14, -len, 28, len, 6, pal::grey.lighter(0.2));
        p.box(-20, -len - 14, 40, 24, 8, pal::deepBlue);
        p.circle(0, -len - 2, 8).fill(pal::skyBlue);
        p.restore();
        p.oval(130, 150, 90, 60, pal::night);
    }
    for (int side : {-1, 1}) {
        p.save();
        p.translate(side * gap / 2, 0);
        cairo_rectangle(p.cr, side < 0 ? -10 : 130, -10, 140, 220);
        cairo_clip(p.cr);
        cairo_new_path(p.cr);
        cairo_arc(p.cr, 130, 165, 118, kPi, 2 * kPi);
        cairo_close_path(p.cr);
        p.shape(pal::purple);
        for (int i = 0; i < 4; ++i) {
            double a = kPi + (i + 1) * kPi / 5;
            p.seg(130, 165, 130 + std::cos(a) * 118, 165 + std::sin(a) * 118,
                  pal::purple.darker(0.15), 4);
        }
        p.shine(80, 95, 28, 14, 0.35);
        p.restore();
    }
    p.box(4, 160, 252, 28, 10, pal::lilac.lighter(0.2));
    drawStar(p, 130, 40 - open * 30, 12 + open * 6, pal::yellow);
}

void drawTheatre(Pen& p, double x, double y, double w, double h, bool curtainsOpen) {
    Fit f(p, x, y, w, h, 390, 390);
    // A red theatre with a stage opening at the bottom (the stage floor at y 333).
    rect(p, 10, 60, 370, 328, pal::red.lighter(0.1));
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 0, 70);
    cairo_curve_to(p.cr, 60, 0, 330, 0, 390, 70);
    cairo_close_path(p.cr);
    p.shape(pal::gold);
    drawMask(p, 160, 38, 34, true);
    drawMask(p, 230, 38, 34, false);
    sign(p, 195, 90, 200, 34, pal::cream, "THEATRE", pal::red);
    // Stage opening.
    rect(p, 40, 120, 310, 214, pal::night.lighter(0.15));
    fillVertical(p.cr, 42, 122, 306, 210, pal::navy, pal::purple.darker(0.3));
    const double cw = curtainsOpen ? 40 : 150;
    for (int side : {0, 1}) {
        double cx0 = side == 0 ? 40 : 350 - cw;
        cairo_new_path(p.cr);
        cairo_move_to(p.cr, cx0, 120);
        cairo_line_to(p.cr, cx0 + cw, 120);
        if (side == 0)
            cairo_curve_to(p.cr, cx0 + cw * 0.6, 220, cx0 + cw * 0.8, 300, cx0 + cw * 0.5, 334);
        else
            cairo_curve_to(p.cr, cx0 + cw * 0.4, 220, cx0 + cw * 0.2, 300, cx0 + cw * 0.5, 334);
        cairo_line_to(p.cr, side == 0 ? cx0 : cx0 + cw, 334);
        cairo_close_path(p.cr);
        p.shape(pal::rose.darker(0.1));
    }
    rect(p, 40, 112, 310, 24, pal::rose.darker(0.2));
    for (int i = 0; i < 8; ++i) p.disc(58 + i * 39, 136, 10, pal::rose.darker(0.2));
    // Stage floor and lights.
    rect(p, 20, 333, 350, 55, pal::brown);
    for (int i = 0; i < 5; ++i) {
        p.disc(60 + i * 68, 360, 9, pal::yellow);
        p.circle(60 + i * 68, 360, 16).fill(pal::yellow.withAlpha(0.25));
    }
}

void drawCinema(Pen& p, double x, double y, double w, double h, double lights) {
    Fit f(p, x, y, w, h, 460, 480);
    rect(p, 30, 150, 400, 328, pal::deepBlue.lighter(0.15));
    for (int i = 0; i < 4; ++i) rect(p, 30 + i * 100, 150, 50, 328, pal::deepBlue.lighter(0.25));
    // A popcorn bucket on the roof.
    drawPopcornBucket(p, 150, 0, 160, 170, true);
    p.box(10, 150, 440, 70, 18, pal::red);
    for (int i = 0; i < 12; ++i) {
        double on = std::fmod(i * 0.37 + lights, 1.0) > 0.5 ? 1 : 0.35;
        p.disc(30 + i * 36.5, 160, 6, pal::yellow.withAlpha(on));
        p.disc(30 + i * 36.5, 210, 6, pal::yellow.withAlpha(1.35 - on));
    }
    textFit(p.cr, "CINEMA", 230, 186, 340, {Font::Latin, 44, pal::yellow, pal::outline, 3});
    // Film poster windows.
    for (int i = 0; i < 2; ++i) {
        double px = 60 + i * 250;
        p.box(px, 250, 90, 120, 8, pal::cream);
        drawStar(p, px + 45, 295, 22, pal::yellow);
        p.box(px + 12, 330, 66, 12, 4, pal::coral);
    }
    // Doors and awning.
    rect(p, 165, 300, 130, 178, pal::gold.darker(0.1));
    rect(p, 175, 312, 52, 166, pal::skyBlue);
    rect(p, 233, 312, 52, 166, pal::skyBlue);
    for (int i = 0; i < 6; ++i) {
        p.poly({{150.0 + i * 27, 280},
                {177.0 + i * 27, 280},
                {177.0 + i * 27, 300},
                {163.5 + i * 27, 310},
                {150.0 + i * 27, 300}});
        p.shape(i % 2 ? pal::white : pal::red);
    }
}

void drawMall(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 760, 580);
    // Two wings (up to 370 high) and a tall centre tower (380 wide).
    for (int side : {0, 1}) {
        double wx = side == 0 ? 10 : 560;
        rect(p, wx, 250, 190, 328, pal::teal.lighter(0.45));
        rect(p, wx - 6, 236, 202, 24, pal::teal);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                windowPane(p, wx + 18 + c * 58, 280 + r * 90, 40, 56, pal::skyBlue);
    }
    rect(p, 190, 40, 380, 538, pal::cream);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 192, 50);
    cairo_curve_to(p.cr, 260, -10, 500, -10, 568, 50);
    cairo_close_path(p.cr);
    p.shape(pal::coral);
    sign(p, 380, 90, 260, 56, pal::coral, "MALL", pal::white);
    drawShoppingBag(p, 520, 60, 44, 56, pal::yellow);
    drawShoppingBag(p, 196, 60, 44, 56, pal::pink);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            windowPane(p, 215 + c * 87, 140 + r * 88, 65, 62, pal::skyBlue.lighter(0.2));
    // Entrance.
    rect(p, 270, 430, 220, 148, pal::gold);
    rect(p, 285, 445, 92, 133, pal::skyBlue);
    rect(p, 383, 445, 92, 133, pal::skyBlue);
    for (int i = 0; i < 8; ++i) {
        p.poly({{250.0 + i * 32.5, 408},
                {282.5 + i * 32.5, 408},
                {282.5 + i * 32.5, 428},
                {266 + i * 32.5, 440},
                {250.0 + i * 32.5, 428}});
        p.shape(i % 2 ? pal::white : pal::teal);
    }
}

void drawMallLights(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 260, 200);
    // Balloons and sparkles rising from the mall's doors: the sale is open!
    const double rise = frame * 40;
    Color cs[] = {pal::coral, pal::yellow, pal::teal, pal::pink};
    for (int i = 0; i < 4; ++i) {
        double bx = 40 + i * 60, by = 160 - rise - (i % 2) * 25;
        if (by < 30) by = 30 + i * 10;
        drawBalloon(p, bx, by, 20, cs[i], 30);
    }
    for (int i = 0; i < 3; ++i)
        drawSparkle(p, 60 + i * 75, 110 - frame * 28 + i * 12, 10 + frame * 4, pal::yellow);
}

void drawTreehouse(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 280, 480);
    // Trunk, leaves, the house on top (y 0..150), platform at y 270, slide down to the right.
    p.box(95, 200, 50, 280, 12, pal::brown);
    p.seg(108, 230, 108, 470, pal::darkBrown, 4);
    p.disc(60, 150, 60, pal::grassDark);
    p.disc(200, 140, 62, pal::grassDark);
    p.disc(130, 110, 80, pal::grass);
    rect(p, 40, 262, 160, 18, pal::darkBrown);
    // Ladder.
    p.seg(60, 280, 60, 478, pal::darkBrown, 6);
    p.seg(88, 280, 88, 478, pal::darkBrown, 6);
    for (int i = 0; i < 7; ++i) p.seg(60, 300 + i * 28, 88, 300 + i * 28, pal::darkBrown, 5);
    // House.
    rect(p, 55, 150, 150, 112, pal::sand);
    p.poly({{40, 156}, {130, 70}, {220, 156}});
    p.shape(pal::coral);
    arched(p, 110, 195, 40, 67, pal::brown);
    windowPane(p, 70, 180, 32, 32, pal::skyBlue);
    windowPane(p, 160, 180, 32, 32, pal::skyBlue);
    // Slide from the platform down to the ground on the right.
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 195, 262);
    cairo_curve_to(p.cr, 240, 300, 245, 420, 278, 466);
    cairo_line_to(p.cr, 278, 480);
    cairo_line_to(p.cr, 258, 480);
    cairo_curve_to(p.cr, 230, 430, 222, 310, 190, 282);
    cairo_close_path(p.cr);
    p.shape(pal::yellow);
    p.curve({197, 268}, {238, 304}, {240, 420}, {270, 470}, pal::gold, 5);
}

void drawFountain(Pen& p, double x, double y, double w, double h, int spray) {
    Fit f(p, x, y, w, h, 300, 170);
    const double s = spray / 3.0;
    // Water arcs first (behind the top bowl), then the basin.
    const Color water = pal::skyBlue.lighter(0.2);
    for (int side : {-1, 1}) {
        double reach = 40 + 95 * s, top = 70 - 55 * s;
        p.curve({150, top + 20}, {150 + side * reach * 0.4, top - 30 * s},
                {150 + side * reach * 0.9, top}, {150 + side * reach, 120}, pal::outline,
                12 + 2 * p.lw);
        p.curve({150, top + 20}, {150 + side * reach * 0.4, top - 30 * s},
                {150 + side * reach * 0.9, top}, {150 + side * reach, 120}, water, 12);
    }
    if (spray > 0) {
        double jet = 18 + 36 * s;
        p.box(142, 62 - jet, 16, jet + 10, 8, water);
        for (int i = 0; i < spray * 2; ++i)
            p.disc(150 + (i - spray + 0.5) * 12, 64 - jet + (i % 2) * 8, 5, pal::white);
    }
    p.oval(150, 138, 145, 30, pal::grey);
    p.oval(150, 132, 128, 20, pal::skyBlue);
    p.shine(110, 128, 40, 6, 0.5);
    p.box(132, 80, 36, 54, 8, pal::grey.lighter(0.2));
    p.oval(150, 80, 52, 14, pal::grey);
    p.oval(150, 76, 40, 8, pal::skyBlue);
}

void drawCar(Pen& p, double x, double y, double w, double h, double wheelAngle, Color body) {
    Fit f(p, x, y, w, h, 150, 100);
    // A round little car facing right.
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 8, 72);
    cairo_line_to(p.cr, 8, 52);
    cairo_curve_to(p.cr, 8, 40, 20, 38, 34, 36);
    cairo_curve_to(p.cr, 44, 10, 60, 6, 80, 6);
    cairo_curve_to(p.cr, 100, 6, 110, 20, 116, 36);
    cairo_curve_to(p.cr, 136, 38, 144, 46, 144, 60);
    cairo_line_to(p.cr, 144, 72);
    cairo_close_path(p.cr);
    p.shape(body);
    p.poly({{44, 38}, {52, 16}, {76, 14}, {76, 38}});
    p.shape(pal::skyBlue);
    p.poly({{84, 38}, {84, 14}, {98, 16}, {108, 38}});
    p.shape(pal::skyBlue);
    p.shine(40, 48, 14, 5, 0.5);
    p.disc(140, 56, 6, pal::yellow);
    p.box(4, 58, 10, 8, 3, pal::red);
    for (double wx : {38.0, 114.0}) {
        p.disc(wx, 76, 20, pal::outline.lighter(0.15));
        p.disc(wx, 76, 10, pal::grey);
        for (int i = 0; i < 4; ++i) {
            double a = rad(wheelAngle + i * 90);
            p.seg(wx, 76, wx + std::cos(a) * 16, 76 + std::sin(a) * 16, pal::white, 3.5);
        }
        p.disc(wx, 76, 4, pal::outline);
    }
}

void drawSeesaw(Pen& p, double x, double y, double w, double h, double tilt, bool kids) {
    Fit f(p, x, y, w, h, 200, 92);
    p.poly({{78, 90}, {100, 52}, {122, 90}});
    p.shape(pal::coral);
    p.save();
    p.translate(100, 50);
    p.rotate(tilt);
    p.box(-96, -7, 192, 14, 7, pal::yellow);
    for (int side : {-1, 1}) {
        p.box(side * 82 - 4, -26, 8, 20, 4, pal::outline.lighter(0.2));
        p.box(side * 82 - 12, -28, 24, 7, 3, pal::red);
    }
    if (kids) {
        drawPerson(
            p, -70, -6, 60,
            {pal::skin, pal::darkBrown, pal::teal, pal::navy, Hair::Pigtails, false, false, true},
            {60, 60, 0, 0, Eyes::Happy, Mouth::Open, true});
        drawPerson(
            p, 70, -6, 60,
            {pal::skinDark, pal::outline, pal::orange, pal::navy, Hair::Short, false, false, true},
            {60, 60, 0, 0, Eyes::Happy, Mouth::Smile, true});
    }
    p.restore();
    p.disc(100, 50, 6, pal::outline);
}

// ---------------------------------------------------------------------------------------------
// Props

void drawTree(Pen& p, double x, double y, double w, double h, Color leaves) {
    Fit f(p, x, y, w, h, 160, 220);
    p.box(68, 120, 24, 100, 8, pal::brown);
    p.disc(45, 100, 42, leaves.darker(0.08));
    p.disc(115, 100, 42, leaves.darker(0.08));
    p.disc(80, 62, 60, leaves);
    p.shine(58, 38, 18, 10, 0.35);
    p.disc(55, 80, 6, pal::red);
    p.disc(108, 70, 6, pal::red);
    p.disc(90, 110, 6, pal::red);
}

void drawPine(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 120, 220);
    p.box(50, 180, 20, 40, 6, pal::brown);
    for (int i = 0; i < 3; ++i) {
        double top = 10 + i * 50, wd = 40 + i * 18;
        p.poly({{60, top}, {60 + wd, top + 90}, {60 - wd, top + 90}});
        p.shape(pal::forest.lighter(i * 0.1));
    }
}

void drawBush(Pen& p, double x, double y, double w, double h, Color leaves) {
    Fit f(p, x, y, w, h, 160, 90);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 6, 88);
    cairo_arc(p.cr, 36, 58, 30, kPi, kPi * 1.6);
    cairo_arc(p.cr, 80, 40, 38, kPi * 1.15, kPi * 1.85);
    cairo_arc(p.cr, 124, 58, 30, kPi * 1.4, 2 * kPi);
    cairo_line_to(p.cr, 154, 88);
    cairo_close_path(p.cr);
    p.shape(leaves);
    p.shine(60, 30, 16, 8, 0.3);
}

void drawFlowers(Pen& p, double x, double y, double w, double h, std::uint64_t seed) {
    Fit f(p, x, y, w, h, 160, 80);
    Rng rng(seed);
    Color petals[] = {pal::pink, pal::yellow, pal::white, pal::coral, pal::lilac};
    p.oval(80, 72, 76, 10, pal::grassDark);
    for (int i = 0; i < 5; ++i) {
        double fx = 20 + i * 30 + rng.uniform(-6, 6), fy = 30 + rng.uniform(-8, 14);
        p.seg(fx, fy, fx, 74, pal::grassDark, 4);
        Color c = petals[rng.next() % 5];
        for (int k = 0; k < 5; ++k) {
            double a = rad(k * 72 + i * 20);
            p.circle(fx + std::cos(a) * 9, fy + std::sin(a) * 9, 7).shape(c);
        }
        p.disc(fx, fy, 6, pal::gold);
    }
}

void drawLamp(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 50, 200);
    p.box(20, 40, 10, 150, 4, pal::navy);
    p.box(10, 186, 30, 14, 5, pal::navy);
    p.poly({{8, 42}, {42, 42}, {34, 10}, {16, 10}});
    p.shape(pal::yellow);
    p.box(12, 2, 26, 10, 4, pal::navy);
}

void drawMicStand(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 40, 110);
    p.seg(20, 30, 20, 104, pal::outline, 5);
    p.seg(20, 104, 6, 108, pal::outline, 5);
    p.seg(20, 104, 34, 108, pal::outline, 5);
    p.oval(20, 20, 11, 15, pal::grey);
    p.seg(11, 16, 29, 16, pal::darkGrey, 2);
    p.seg(11, 22, 29, 22, pal::darkGrey, 2);
}

void drawGuitar(Pen& p, double cx, double cy, double size, double angle, Color body) {
    p.save();
    p.translate(cx, cy);
    p.rotate(angle);
    double k = size / 100;
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    p.box(-5, -60, 10, 50, 3, pal::darkBrown);
    p.box(-8, -70, 16, 14, 4, pal::darkBrown);
    p.disc(0, 8, 24, body);
    p.disc(0, 30, 30, body);
    p.disc(0, 12, 8, pal::outline);
    p.seg(0, -60, 0, 40, pal::cream, 1.5);
    p.lw = lw;
    p.restore();
}

void drawSpeaker(Pen& p, double x, double y, double w, double h, double pulse) {
    Fit f(p, x, y, w, h, 100, 140);
    p.box(4, 4, 92, 132, 12, pal::outline.lighter(0.15));
    p.disc(50, 40, 18 + pulse * 3, pal::grey);
    p.disc(50, 40, 7, pal::outline);
    p.disc(50, 94, 30 + pulse * 4, pal::grey);
    p.disc(50, 94, 12, pal::outline);
}

void drawTelescope(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 180, 180);
    p.seg(90, 100, 40, 176, pal::outline, 7);
    p.seg(90, 100, 140, 176, pal::outline, 7);
    p.seg(90, 100, 90, 176, pal::outline, 7);
    p.save();
    p.translate(90, 95);
    p.rotate(-35);
    p.box(-70, -16, 120, 32, 12, pal::deepBlue);
    p.box(40, -22, 34, 44, 10, pal::blue);
    p.box(-84, -10, 18, 20, 6, pal::grey);
    p.box(-30, -16, 12, 32, 3, pal::yellow);
    p.restore();
}

void drawRocket(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 120, 220);
    p.poly({{60, 200}, {46, 218}, {74, 218}});
    p.fill(pal::orange);
    p.poly({{24, 150}, {6, 200}, {40, 186}});
    p.shape(pal::red);
    p.poly({{96, 150}, {114, 200}, {80, 186}});
    p.shape(pal::red);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 60, 4);
    cairo_curve_to(p.cr, 110, 40, 100, 150, 88, 196);
    cairo_line_to(p.cr, 32, 196);
    cairo_curve_to(p.cr, 20, 150, 10, 40, 60, 4);
    cairo_close_path(p.cr);
    p.shape(pal::white);
    p.disc(60, 90, 20, pal::skyBlue);
    p.circle(60, 90, 20).line(pal::grey, 6);
    p.poly({{60, 4}, {84, 30}, {36, 30}});
    p.shape(pal::red);
}

void drawMoon(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 160, 160);
    cairo_new_path(p.cr);
    cairo_arc(p.cr, 80, 80, 72, rad(-60), rad(240));
    cairo_arc_negative(p.cr, 110, 56, 58, rad(200), rad(-30));
    cairo_close_path(p.cr);
    p.shape(pal::yellow);
    p.eye(58, 92, 7, true);
    p.smile(62, 112, 20, 8);
    p.blush(44, 108, 8);
}

void drawStar(Pen& p, double cx, double cy, double r, Color c) {
    p.star(cx, cy, r, r * 0.48, 5);
    p.shape(c);
}

void drawBall(Pen& p, double cx, double cy, double r, Color a, Color b) {
    p.disc(cx, cy, r, a);
    cairo_save(p.cr);
    p.circle(cx, cy, r);
    cairo_clip(p.cr);
    p.rrect(cx - r, cy - r * 0.3, r * 2, r * 0.6, 0);
    p.fill(b);
    cairo_restore(p.cr);
    p.circle(cx, cy, r).line(pal::outline);
    p.shine(cx - r * 0.35, cy - r * 0.45, r * 0.3, r * 0.18, 0.5);
}

void drawBucketSpade(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 160, 150);
    p.poly({{10, 50}, {100, 50}, {90, 146}, {20, 146}});
    p.shape(pal::red);
    p.arcPath(55, 50, 40, 180, 360).line(pal::outline, 5);
    p.oval(55, 50, 45, 10, pal::red.darker(0.2));
    p.seg(150, 10, 112, 120, pal::brown, 8);
    p.poly({{104, 110}, {126, 118}, {116, 148}, {96, 140}});
    p.shape(pal::yellow);
}

void drawBench(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 220, 110);
    for (int i = 0; i < 3; ++i) p.box(10, 8 + i * 20, 200, 14, 5, pal::brown);
    p.box(10, 68, 200, 14, 5, pal::brown.lighter(0.1));
    p.box(24, 60, 12, 50, 3, pal::outline.lighter(0.2));
    p.box(184, 60, 12, 50, 3, pal::outline.lighter(0.2));
}

void drawBird(Pen& p, double cx, double cy, double s, Color c, bool wingsUp) {
    const double k = s / 100;
    p.save();
    p.translate(cx, cy);
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    p.oval(0, 0, 40, 32, c);
    p.poly({{36, -6}, {56, 0}, {36, 8}});
    p.shape(pal::gold);
    p.eye(20, -10, 6);
    if (wingsUp)
        p.poly({{-10, -6}, {-30, -50}, {10, -20}});
    else
        p.poly({{-10, 0}, {-34, 26}, {10, 12}});
    p.shape(c.darker(0.15));
    p.lw = lw;
    p.restore();
}

void drawTrafficLight(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 70, 220);
    p.box(30, 120, 10, 100, 4, pal::darkGrey);
    p.box(5, 4, 60, 130, 14, pal::outline.lighter(0.15));
    p.disc(35, 30, 15, pal::red);
    p.disc(35, 69, 15, pal::yellow);
    p.disc(35, 108, 15, pal::grassLight);
}

void drawShoppingBag(Pen& p, double x, double y, double w, double h, Color c) {
    Fit f(p, x, y, w, h, 140, 170);
    p.arcPath(70, 50, 30, 180, 360).line(pal::outline, 8);
    p.poly({{12, 48}, {128, 48}, {136, 168}, {4, 168}});
    p.shape(c);
    p.heart(70, 110, 40).shape(pal::white);
}

void drawCart(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 200, 170);
    drawGift(p, 60, 20, 60, 60, pal::pink, pal::yellow);
    drawShoppingBag(p, 110, 10, 60, 75, pal::teal);
    p.seg(4, 20, 34, 20, pal::outline, 8);
    p.poly({{30, 60}, {190, 60}, {170, 130}, {50, 130}});
    p.shape(pal::grey.lighter(0.3));
    for (int i = 1; i < 5; ++i) p.seg(30 + i * 32, 62, 50 + i * 24, 128, pal::grey.darker(0.1), 3);
    p.seg(34, 20, 60, 140, pal::outline, 6);
    p.seg(60, 140, 170, 140, pal::outline, 6);
    p.disc(70, 156, 12, pal::outline.lighter(0.2));
    p.disc(160, 156, 12, pal::outline.lighter(0.2));
}

void drawGift(Pen& p, double x, double y, double w, double h, Color box, Color ribbon) {
    Fit f(p, x, y, w, h, 140, 140);
    p.box(10, 50, 120, 88, 10, box);
    p.box(4, 36, 132, 28, 8, box.lighter(0.15));
    p.box(60, 36, 20, 102, 2, ribbon);
    p.oval(50, 26, 20, 14, ribbon);
    p.oval(90, 26, 20, 14, ribbon);
    p.disc(70, 32, 9, ribbon.darker(0.1));
}

void drawPopcornBucket(Pen& p, double x, double y, double w, double h, bool full) {
    Fit f(p, x, y, w, h, 200, 240);
    if (full)
        for (int i = 0; i < 9; ++i)
            drawPuff(p, 40 + (i % 5) * 30 + (i / 5) * 15, 50 - (i / 5) * 30 + (i % 2) * 8, 44,
                     static_cast<std::uint64_t>(i) + 7);
    p.poly({{10, 70}, {190, 70}, {165, 238}, {35, 238}});
    p.shape(pal::white);
    cairo_save(p.cr);
    p.poly({{10, 70}, {190, 70}, {165, 238}, {35, 238}});
    cairo_clip(p.cr);
    for (int i = 0; i < 5; ++i) {
        double bx = 22 + i * 38;
        p.poly({{bx, 70}, {bx + 19, 70}, {bx + 13, 240}, {bx - 4, 240}});
        p.fill(pal::red);
    }
    cairo_restore(p.cr);
    p.poly({{10, 70}, {190, 70}, {165, 238}, {35, 238}});
    p.line(pal::outline);
    p.box(2, 62, 196, 20, 8, pal::red.darker(0.1));
    p.box(60, 120, 80, 60, 20, pal::yellow);
    drawStar(p, 100, 150, 20, pal::red);
}

void drawKernel(Pen& p, double cx, double cy, double s, double angle) {
    p.save();
    p.translate(cx, cy);
    p.rotate(angle);
    const double k = s / 100;
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 0, -48);
    cairo_curve_to(p.cr, 40, -44, 46, 20, 20, 44);
    cairo_curve_to(p.cr, 8, 52, -8, 52, -20, 44);
    cairo_curve_to(p.cr, -46, 20, -40, -44, 0, -48);
    cairo_close_path(p.cr);
    p.shape(pal::gold);
    p.poly({{-20, 44}, {0, 20}, {20, 44}, {0, 52}});
    p.shape(pal::cream);
    p.shine(-12, -20, 9, 16, 0.5);
    p.eye(-13, 0, 5);
    p.eye(13, 0, 5);
    p.smile(0, 14, 14, 6);
    p.lw = lw;
    p.restore();
}

void drawPuff(Pen& p, double cx, double cy, double s, std::uint64_t seed) {
    Rng rng(seed * 7919 + 17);
    const double r = s * 0.28;
    std::vector<Pt> lobes;
    for (int i = 0; i < 6; ++i) {
        double a = rad(i * 60 + rng.uniform(-12, 12));
        double d = s * rng.uniform(0.16, 0.22);
        lobes.push_back({cx + std::cos(a) * d, cy + std::sin(a) * d});
    }
    for (const Pt& l : lobes) p.circle(l.x, l.y, r).line(pal::outline, p.lw * 2);
    for (const Pt& l : lobes) p.circle(l.x, l.y, r).fill(pal::cream);
    p.disc(cx, cy, r * 0.9, pal::cream);
    p.ellipse(cx, cy, r * 0.9, r * 0.9).fill(pal::cream);
    p.disc(cx + r * 0.3, cy + r * 0.5, r * 0.35, pal::gold.lighter(0.2));
    p.shine(cx - r * 0.6, cy - r * 0.7, r * 0.3, r * 0.2, 0.7);
}

void drawBone(Pen& p, double cx, double cy, double s, double angle) {
    p.save();
    p.translate(cx, cy);
    p.rotate(angle);
    const double k = s / 100;
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) p.circle(sx * 38, sy * 12, 15).line(pal::outline, 2 * p.lw);
    p.rrect(-38, -11, 76, 22, 6).line(pal::outline, 2 * p.lw);
    for (int sx : {-1, 1})
        for (int sy : {-1, 1}) p.circle(sx * 38, sy * 12, 15).fill(pal::cream);
    p.rrect(-38, -11, 76, 22, 6).fill(pal::cream);
    p.lw = lw;
    p.restore();
}

void drawDoghouse(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 200, 180);
    rect(p, 20, 70, 160, 108, pal::coral);
    p.poly({{4, 80}, {100, 6}, {196, 80}});
    p.shape(pal::navy);
    arched(p, 70, 100, 60, 78, pal::outline.lighter(0.1));
    drawBone(p, 100, 62, 40, 0);
}

void drawAcorn(Pen& p, double cx, double cy, double s) {
    const double k = s / 100;
    p.save();
    p.translate(cx, cy);
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    p.oval(0, 12, 34, 38, pal::brown.lighter(0.15));
    p.shine(-12, 8, 7, 14, 0.35);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, -42, -6);
    cairo_curve_to(p.cr, -40, -40, 40, -40, 42, -6);
    cairo_close_path(p.cr);
    p.shape(pal::darkBrown);
    p.box(-4, -44, 8, 16, 3, pal::darkBrown);
    p.lw = lw;
    p.restore();
}

void drawCheese(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 160, 110);
    p.poly({{6, 104}, {154, 104}, {154, 50}, {40, 10}, {6, 50}});
    p.shape(pal::yellow);
    p.poly({{6, 50}, {40, 10}, {154, 50}});
    p.shape(pal::yellow.lighter(0.3));
    const double holes[3][3] = {{40, 76, 10}, {90, 84, 8}, {124, 70, 12}};
    for (const auto& hole : holes) p.disc(hole[0], hole[1], hole[2], pal::gold);
}

void drawJelly(Pen& p, double x, double y, double w, double h, Color c, double wobble) {
    Fit f(p, x, y, w, h, 160, 150);
    p.oval(80, 140, 76, 10, pal::white);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 14 - wobble, 138);
    cairo_curve_to(p.cr, 10 - wobble, 60, 30 + wobble, 20, 80 + wobble * 0.5, 20);
    cairo_curve_to(p.cr, 130 + wobble, 20, 150 + wobble, 60, 146 - wobble, 138);
    cairo_close_path(p.cr);
    p.shape(c.withAlpha(0.9));
    p.shine(50, 60, 12, 24, 0.55);
    p.disc(82 + wobble * 0.5, 18, 14, pal::red);
    p.eye(62, 90, 8);
    p.eye(100, 90, 8);
    p.smile(81, 108, 22, 10);
}

void drawSpoon(Pen& p, double cx, double cy, double s, double angle) {
    p.save();
    p.translate(cx, cy);
    p.rotate(angle);
    double k = s / 100, lw = p.lw;
    p.scale(k, k);
    p.lw = lw / k;
    p.box(-5, -10, 10, 60, 5, pal::grey);
    p.oval(0, -30, 18, 24, pal::grey.lighter(0.2));
    p.lw = lw;
    p.restore();
}

void drawHay(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 180, 120);
    p.box(6, 20, 168, 96, 30, pal::sand);
    for (int i = 0; i < 8; ++i) p.seg(20 + i * 20, 26, 14 + i * 20, 110, pal::gold, 3);
    p.box(6, 52, 168, 14, 4, pal::brown);
}

void drawCroissant(Pen& p, double cx, double cy, double s) {
    const double k = s / 100;
    p.save();
    p.translate(cx, cy);
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    for (int i = -2; i <= 2; ++i) {
        double a = rad(90 + i * 30);
        p.oval(std::cos(a) * 30, 10 - std::sin(a) * 30 + 20, 20 - std::abs(i) * 3, 16,
               rgb(0xe5a44e).lighter(0.1 * std::abs(i)));
    }
    p.lw = lw;
    p.restore();
}

void drawOven(Pen& p, double x, double y, double w, double h, bool glow) {
    Fit f(p, x, y, w, h, 180, 180);
    p.box(10, 40, 160, 138, 16, pal::grey.lighter(0.2));
    p.box(80, 4, 30, 44, 6, pal::darkGrey);
    arched(p, 40, 70, 100, 90, glow ? pal::orange : pal::outline.lighter(0.2));
    if (glow) {
        p.disc(70, 140, 12, pal::yellow);
        p.disc(100, 136, 14, pal::yellow);
    }
    for (int i = 0; i < 3; ++i) p.disc(50 + i * 40, 168, 5, pal::darkGrey);
}

void drawBurger(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 180, 150);
    p.box(14, 118, 152, 28, 14, rgb(0xe5a44e));
    p.box(8, 100, 164, 20, 10, pal::darkBrown);
    p.poly({{6, 96},
            {174, 96},
            {160, 108},
            {140, 98},
            {120, 108},
            {100, 98},
            {80, 108},
            {60, 98},
            {40, 108},
            {20, 98}});
    p.shape(pal::yellow);
    p.box(10, 84, 160, 14, 7, pal::red);
    p.poly({{6, 84},
            {20, 76},
            {40, 86},
            {60, 76},
            {80, 86},
            {100, 76},
            {120, 86},
            {140, 76},
            {160, 86},
            {174, 84}});
    p.shape(pal::grass);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 10, 80);
    cairo_curve_to(p.cr, 10, 10, 170, 10, 170, 80);
    cairo_close_path(p.cr);
    p.shape(rgb(0xe5a44e));
    for (int i = 0; i < 5; ++i) p.ellipse(50 + i * 22, 40 + (i % 2) * 12, 4, 2.5).fill(pal::cream);
    p.shine(50, 34, 18, 8, 0.35);
}

void drawFries(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 110, 150);
    for (int i = 0; i < 6; ++i) {
        double fx = 18 + i * 14;
        p.box(fx, 10 + (i % 3) * 10, 13, 70, 4, pal::yellow);
    }
    p.poly({{6, 60}, {104, 60}, {92, 148}, {18, 148}});
    p.shape(pal::red);
    p.heart(55, 100, 30).shape(pal::yellow);
}

void drawCookie(Pen& p, double cx, double cy, double r) {
    p.disc(cx, cy, r, rgb(0xd99a55));
    Rng rng(static_cast<std::uint64_t>(r * 13 + cx));
    for (int i = 0; i < 6; ++i) {
        double a = rad(i * 60 + 20), d = r * (0.3 + 0.3 * (i % 2));
        p.ellipse(cx + std::cos(a) * d, cy + std::sin(a) * d, r * 0.1, r * 0.08)
            .fill(pal::darkBrown);
    }
    p.shine(cx - r * 0.35, cy - r * 0.4, r * 0.25, r * 0.14, 0.35);
}

void drawCarrot(Pen& p, double cx, double cy, double s, double angle) {
    p.save();
    p.translate(cx, cy);
    p.rotate(angle);
    double k = s / 100, lw = p.lw;
    p.scale(k, k);
    p.lw = lw / k;
    for (int i = -1; i <= 1; ++i) p.oval(i * 10, -52, 7, 18, pal::grass);
    p.poly({{-18, -38}, {18, -38}, {0, 50}});
    p.shape(pal::orange);
    p.seg(-8, -14, 4, -16, pal::orange.darker(0.2), 3);
    p.seg(-4, 8, 6, 6, pal::orange.darker(0.2), 3);
    p.lw = lw;
    p.restore();
}

void drawEasel(Pen& p, double x, double y, double w, double h, int strokes) {
    Fit f(p, x, y, w, h, 180, 240);
    p.seg(40, 236, 90, 20, pal::brown, 9);
    p.seg(140, 236, 90, 20, pal::brown, 9);
    p.seg(90, 30, 90, 236, pal::brown, 9);
    p.box(20, 40, 140, 120, 6, pal::white);
    Color cs[] = {pal::sky, pal::yellow, pal::coral, pal::grass, pal::purple};
    if (strokes > 0) {
        cairo_save(p.cr);
        p.rrect(24, 44, 132, 112, 4);
        cairo_clip(p.cr);
        if (strokes >= 1) p.rrect(24, 44, 132, 70, 0).fill(pal::sky);
        if (strokes >= 2) p.disc(126, 72, 18, pal::yellow);
        if (strokes >= 3) p.oval(80, 160, 90, 40, pal::grass);
        if (strokes >= 4) drawHouse(p, 40, 80, 50, 56, {pal::cream, pal::coral});
        if (strokes >= 5) p.disc(110, 120, 10, cs[4]);
        cairo_restore(p.cr);
    }
    p.rrect(20, 40, 140, 120, 6).line(pal::outline);
    p.box(14, 156, 152, 12, 4, pal::brown);
}

void drawPalette(Pen& p, double cx, double cy, double s) {
    const double k = s / 100;
    p.save();
    p.translate(cx, cy);
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 0, -40);
    cairo_curve_to(p.cr, 50, -44, 56, 20, 28, 36);
    cairo_curve_to(p.cr, 10, 46, 8, 20, -10, 30);
    cairo_curve_to(p.cr, -40, 44, -52, 0, -44, -16);
    cairo_curve_to(p.cr, -36, -34, -20, -38, 0, -40);
    cairo_close_path(p.cr);
    p.shape(pal::sand);
    p.disc(-20, 14, 8, pal::white);
    Color cs[] = {pal::red, pal::yellow, pal::blue, pal::grass, pal::purple};
    for (int i = 0; i < 5; ++i) {
        double a = rad(-160 + i * 50);
        p.disc(std::cos(a) * 28 + 4, std::sin(a) * 22 - 2, 8, cs[i]);
    }
    p.lw = lw;
    p.restore();
}

void drawBrush(Pen& p, double cx, double cy, double s, double angle, Color tip) {
    p.save();
    p.translate(cx, cy);
    p.rotate(angle);
    double k = s / 100, lw = p.lw;
    p.scale(k, k);
    p.lw = lw / k;
    p.box(-5, -10, 10, 60, 4, pal::brown);
    p.box(-7, -22, 14, 16, 3, pal::grey);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, -7, -22);
    cairo_curve_to(p.cr, -10, -40, 0, -52, 0, -52);
    cairo_curve_to(p.cr, 0, -52, 10, -40, 7, -22);
    cairo_close_path(p.cr);
    p.shape(tip);
    p.lw = lw;
    p.restore();
}

void drawPaintPot(Pen& p, double x, double y, double w, double h, Color paint) {
    Fit f(p, x, y, w, h, 110, 110);
    p.box(12, 30, 86, 78, 10, pal::grey.lighter(0.2));
    p.oval(55, 30, 43, 12, paint);
    p.poly({{20, 30}, {40, 30}, {36, 70}, {28, 74}, {22, 66}});
    p.shape(paint);
    p.arcPath(55, 30, 36, 200, 340).line(pal::outline, 4);
}

void drawPicture(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 200, 160);
    p.box(4, 4, 192, 152, 8, pal::gold);
    p.rrect(20, 20, 160, 120, 2).fill(pal::sky);
    p.rrect(20, 100, 160, 40, 0).fill(pal::grass);
    p.disc(150, 50, 16, pal::yellow);
    drawTree(p, 40, 50, 50, 80, pal::grassDark);
    p.rrect(20, 20, 160, 120, 2).line(pal::outline);
}

void drawBalloon(Pen& p, double cx, double cy, double r, Color c, double stringLen) {
    p.curve({cx, cy + r * 1.15}, {cx - r * 0.3, cy + r * 1.15 + stringLen * 0.4},
            {cx + r * 0.3, cy + r * 1.15 + stringLen * 0.7}, {cx, cy + r * 1.15 + stringLen},
            pal::outline, std::max(1.5, r * 0.06));
    p.poly({{cx, cy + r * 1.02}, {cx - r * 0.16, cy + r * 1.2}, {cx + r * 0.16, cy + r * 1.2}});
    p.shape(c);
    p.oval(cx, cy, r, r * 1.12, c);
    p.shine(cx - r * 0.35, cy - r * 0.45, r * 0.22, r * 0.34, 0.5);
}

void drawFlowerPot(Pen& p, double x, double y, double w, double h, Color flower) {
    Fit f(p, x, y, w, h, 100, 150);
    p.seg(50, 40, 50, 100, pal::grassDark, 6);
    p.oval(34, 70, 14, 7, pal::grass);
    p.oval(66, 80, 14, 7, pal::grass);
    for (int k = 0; k < 6; ++k) {
        double a = rad(k * 60);
        p.circle(50 + std::cos(a) * 16, 36 + std::sin(a) * 16, 12).shape(flower);
    }
    p.disc(50, 36, 10, pal::gold);
    p.poly({{16, 96}, {84, 96}, {74, 148}, {26, 148}});
    p.shape(pal::coral.darker(0.1));
    p.box(12, 92, 76, 16, 5, pal::coral);
}

void drawMailbox(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 80, 150);
    p.box(34, 60, 12, 90, 4, pal::brown);
    arched(p, 6, 10, 68, 60, pal::red);
    p.box(60, 16, 6, 30, 2, pal::yellow);
    p.box(16, 40, 48, 8, 3, pal::outline.lighter(0.2));
}

void drawCake(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 160, 150);
    p.box(14, 70, 132, 76, 14, pal::pink);
    p.box(8, 60, 144, 24, 12, pal::white);
    for (int i = 0; i < 5; ++i) p.disc(28 + i * 26, 84, 7, pal::white);
    p.box(74, 20, 12, 42, 4, pal::skyBlue);
    p.oval(80, 12, 7, 11, pal::yellow);
    p.disc(50, 58, 8, pal::red);
    p.disc(110, 58, 8, pal::red);
}

void drawTeacup(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 130, 100);
    p.oval(60, 90, 56, 9, pal::white);
    p.circle(104, 46, 16).line(pal::outline, 10);
    p.circle(104, 46, 16).line(pal::white, 5);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 14, 24);
    cairo_line_to(p.cr, 106, 24);
    cairo_curve_to(p.cr, 104, 70, 86, 86, 60, 86);
    cairo_curve_to(p.cr, 34, 86, 16, 70, 14, 24);
    cairo_close_path(p.cr);
    p.shape(pal::white);
    p.heart(60, 54, 26).fill(pal::rose);
    p.curve({46, 16}, {40, 4}, {56, 0}, {50, -12}, pal::grey, 4);
}

void drawNote(Pen& p, double cx, double cy, double s, Color c) {
    const double k = s / 100;
    p.save();
    p.translate(cx, cy);
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    p.poly({{-10, -40}, {30, -50}, {30, -30}, {-10, -20}});
    p.shape(c);
    p.box(-14, -40, 8, 70, 3, c);
    p.box(26, -50, 8, 70, 3, c);
    p.oval(-22, 32, 16, 12, c);
    p.oval(18, 22, 16, 12, c);
    p.lw = lw;
    p.restore();
}

void drawMask(Pen& p, double cx, double cy, double s, bool happy) {
    const double k = s / 100;
    p.save();
    p.translate(cx, cy);
    p.scale(k, k);
    double lw = p.lw;
    p.lw = lw / k;
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, -46, -40);
    cairo_curve_to(p.cr, -20, -50, 20, -50, 46, -40);
    cairo_curve_to(p.cr, 50, 10, 30, 48, 0, 50);
    cairo_curve_to(p.cr, -30, 48, -50, 10, -46, -40);
    cairo_close_path(p.cr);
    p.shape(happy ? pal::yellow : pal::skyBlue);
    p.ellipse(-18, -12, 10, 7).fill(pal::outline);
    p.ellipse(18, -12, 10, 7).fill(pal::outline);
    if (happy)
        p.smile(0, 14, 40, 18);
    else
        p.smile(0, 26, 36, -14);
    p.lw = lw;
    p.restore();
}

void drawCrown(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 150, 100);
    p.poly({{10, 90}, {4, 20}, {40, 50}, {75, 6}, {110, 50}, {146, 20}, {140, 90}});
    p.shape(pal::gold);
    p.disc(75, 60, 10, pal::red);
    p.disc(36, 68, 7, pal::teal);
    p.disc(114, 68, 7, pal::teal);
    for (double cx : {4.0, 75.0, 146.0}) p.disc(cx, cx == 75 ? 6 : 20, 7, pal::yellow);
}

void drawSpotlight(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 120, 160);
    p.poly({{60, 60}, {0, 160}, {120, 160}});
    p.fill(pal::yellow.withAlpha(0.35));
    p.seg(60, 60, 60, 150, pal::outline, 5);
    p.save();
    p.translate(60, 40);
    p.rotate(20);
    p.box(-26, -30, 52, 60, 12, pal::outline.lighter(0.15));
    p.oval(0, 30, 24, 8, pal::yellow);
    p.restore();
}

void drawCloudShape(Pen& p, double cx, double cy, double w, double h, Color c) {
    // Puffs on a flat bottom: outline every part first, then fill them all, so only the
    // outer edge keeps its line.
    const double b = cy + h / 2;
    const double puffs[][3] = {
        {-0.36, -0.28, 0.26}, {-0.12, -0.5, 0.36}, {0.16, -0.56, 0.4}, {0.36, -0.32, 0.28}};
    const double rBase = h * 0.3;
    auto each = [&](const std::function<void()>& fill) {
        for (const auto& q : puffs) {
            p.circle(cx + q[0] * w, b + q[1] * h * 1.0 + h * 0.1, q[2] * h * 1.25);
            fill();
        }
        p.rrect(cx - w / 2, b - rBase * 2, w, rBase * 2, rBase);
        fill();
    };
    if (p.lw > 0) each([&] { p.line(pal::outline, p.lw * 2); });
    each([&] { p.fill(c); });
    p.shine(cx - w * 0.15, b - h * 0.62, w * 0.1, h * 0.08, 0.6);
}

void drawSparkle(Pen& p, double cx, double cy, double r, Color c) {
    p.star(cx, cy, r, r * 0.28, 4);
    p.shape(c);
}

void drawFence(Pen& p, double x, double y, double w, double h, Color c) {
    int posts = std::max(2, static_cast<int>(w / (h * 0.45)));
    double step = w / posts;
    p.box(x, y + h * 0.35, w, h * 0.16, 3, c);
    p.box(x, y + h * 0.65, w, h * 0.16, 3, c);
    for (int i = 0; i < posts; ++i) {
        double px = x + i * step + step * 0.2;
        p.poly({{px, y + h},
                {px, y + h * 0.15},
                {px + step * 0.3, y},
                {px + step * 0.6, y + h * 0.15},
                {px + step * 0.6, y + h}});
        p.shape(c);
    }
}

void drawWindmill(Pen& p, double x, double y, double w, double h, double angle) {
    Fit f(p, x, y, w, h, 220, 360);
    p.poly({{70, 358}, {150, 358}, {132, 130}, {88, 130}});
    p.shape(pal::cream);
    arched(p, 94, 290, 32, 68, pal::brown);
    windowPane(p, 98, 200, 24, 28, pal::skyBlue);
    p.poly({{80, 134}, {110, 90}, {140, 134}});
    p.shape(pal::coral);
    p.save();
    p.translate(110, 110);
    p.rotate(angle);
    for (int i = 0; i < 4; ++i) {
        p.rotate(90);
        p.box(-12, -104, 24, 96, 4, pal::white);
        p.seg(0, -100, 0, -10, pal::brown, 4);
    }
    p.restore();
    p.disc(110, 110, 10, pal::outline.lighter(0.2));
}

void drawBoat(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 260, 180);
    p.oval(130, 168, 126, 12, pal::skyBlue);
    p.seg(120, 20, 120, 130, pal::brown, 6);
    p.poly({{126, 24}, {200, 116}, {126, 116}});
    p.shape(pal::white);
    p.poly({{114, 40}, {114, 116}, {56, 116}});
    p.shape(pal::coral);
    p.poly({{20, 120}, {240, 120}, {206, 166}, {54, 166}});
    p.shape(pal::blue);
    p.disc(90, 142, 8, pal::white);
    p.disc(130, 142, 8, pal::white);
    p.disc(170, 142, 8, pal::white);
}

void drawFruitStand(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 420, 560);
    // A fruit shop: the striped awning at y 250..310, fruit crates below; the signboard
    // (a separate animation) hangs above at the top.
    rect(p, 30, 300, 360, 258, pal::cream);
    p.box(60, 20, 14, 290, 4, pal::brown);
    p.box(346, 20, 14, 290, 4, pal::brown);
    for (int i = 0; i < 8; ++i) {
        p.poly({{20.0 + i * 47.5, 250},
                {67.5 + i * 47.5, 250},
                {67.5 + i * 47.5, 296},
                {43.75 + i * 47.5, 318},
                {20.0 + i * 47.5, 296}});
        p.shape(i % 2 ? pal::white : pal::grass);
    }
    rect(p, 40, 430, 340, 128, pal::brown);
    const Color fruit[] = {pal::red, pal::orange, pal::yellow, pal::grassLight, pal::purple};
    for (int c = 0; c < 4; ++c) {
        double bx = 52 + c * 82;
        p.box(bx, 400, 72, 40, 6, pal::sand);
        for (int i = 0; i < 4; ++i)
            p.disc(bx + 12 + i * 16, 396 - (i % 2) * 8, 13, fruit[(c + i) % 5]);
    }
    windowPane(p, 70, 330, 80, 60, pal::skyBlue);
    windowPane(p, 270, 330, 80, 60, pal::skyBlue);
}

void drawLighthouse(Pen& p, double x, double y, double w, double h) {
    Fit f(p, x, y, w, h, 200, 560);
    p.poly({{50, 558}, {150, 558}, {130, 150}, {70, 150}});
    p.shape(pal::white);
    cairo_save(p.cr);
    p.poly({{50, 558}, {150, 558}, {130, 150}, {70, 150}});
    cairo_clip(p.cr);
    for (int i = 0; i < 4; ++i) p.rrect(0, 200 + i * 100, 200, 50, 0).fill(pal::red);
    cairo_restore(p.cr);
    p.poly({{50, 558}, {150, 558}, {130, 150}, {70, 150}});
    p.line(pal::outline);
    p.box(56, 136, 88, 22, 6, pal::navy);
    p.box(70, 70, 60, 68, 8, pal::yellow);
    p.poly({{60, 74}, {100, 20}, {140, 74}});
    p.shape(pal::red);
    arched(p, 88, 500, 24, 58, pal::brown);
}

void drawHouse(Pen& p, double x, double y, double w, double h, const HouseLook& look) {
    const double roofH = look.roofKind == Roof::Flat ? h * 0.12 : h * 0.38;
    const double wallTop = y + roofH;
    if (look.chimney) p.box(x + w * 0.68, y + roofH * 0.1, w * 0.12, roofH * 0.8, 3, pal::brown);
    p.rrect(x + w * 0.06, wallTop, w * 0.88, h - roofH, std::min(w, h) * 0.04);
    p.shape(look.wall);
    switch (look.roofKind) {
        case Roof::Gable:
            p.poly({{x, wallTop + h * 0.02}, {x + w / 2, y}, {x + w, wallTop + h * 0.02}});
            p.shape(look.roof);
            break;
        case Roof::Round:
            cairo_new_path(p.cr);
            cairo_move_to(p.cr, x, wallTop + h * 0.03);
            cairo_curve_to(p.cr, x, y - roofH * 0.2, x + w, y - roofH * 0.2, x + w,
                           wallTop + h * 0.03);
            cairo_close_path(p.cr);
            p.shape(look.roof);
            break;
        case Roof::Flat:
            p.box(x, y, w, roofH + h * 0.02, roofH * 0.3, look.roof);
            break;
        case Roof::Dome:
            cairo_new_path(p.cr);
            cairo_arc(p.cr, x + w / 2, wallTop + h * 0.02, w / 2, kPi, 2 * kPi);
            cairo_close_path(p.cr);
            p.shape(look.roof);
            break;
    }
    const double doorW = w * 0.2, doorH = (h - roofH) * 0.5;
    arched(p, x + w / 2 - doorW / 2, y + h - doorH, doorW, doorH, look.door);
    p.circle(x + w / 2 + doorW * 0.25, y + h - doorH * 0.45, std::max(2.0, doorW * 0.07))
        .fill(pal::yellow);
    const double winS = std::min(w * 0.2, (h - roofH) * 0.3);
    const double winY = wallTop + (h - roofH) * 0.18;
    if (look.windows >= 1) windowPane(p, x + w * 0.16, winY, winS, winS, look.window);
    if (look.windows >= 2) windowPane(p, x + w * 0.84 - winS, winY, winS, winS, look.window);
}

// ---------------------------------------------------------------------------------------------
// Town map 2 houses. `frame` is 0 when idle; higher frames animate the place.

void drawHotDogHouse(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 480, 340);
    // A bun-shaped house with a sausage roof; the dog pops out of the door and wags.
    p.box(20, 150, 440, 188, 60, rgb(0xf1b866));
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 10, 170);
    cairo_curve_to(p.cr, 20, 40, 460, 40, 470, 170);
    cairo_close_path(p.cr);
    p.shape(rgb(0xd9573c));
    p.curve({60, 120}, {160, 90}, {320, 90}, {420, 120}, pal::yellow, 10);
    windowPane(p, 60, 190, 70, 60, pal::skyBlue);
    windowPane(p, 350, 190, 70, 60, pal::skyBlue);
    arched(p, 195, 200, 90, 138, pal::darkBrown);
    if (frame > 0) {
        const double up = std::min(frame, 2) * 30.0;
        cairo_save(p.cr);
        p.rrect(195, 150, 90, 190, 0);
        cairo_clip(p.cr);
        drawCritter(p, Critter::Dog, 240, 370 - up, 180, {pal::brown.lighter(0.2), pal::cream},
                    {frame >= 3 ? 150.0 : 20.0, 20, (frame % 2) ? 25.0 : -25.0, 0, Eyes::Happy,
                     Mouth::Open});
        cairo_restore(p.cr);
        if (frame >= 3) drawBone(p, 330, 120 - frame * 6, 60, frame * 20);
    }
    sign(p, 240, 32, 130, 40, pal::cream, "WOOF", pal::brown);
}

void drawAcornHouse(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 390, 215);
    // A wide acorn: cap roof, round walls, a mouse peeking from the window.
    p.oval(195, 150, 170, 64, pal::brown.lighter(0.15));
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 10, 120);
    cairo_curve_to(p.cr, 20, 20, 370, 20, 380, 120);
    cairo_close_path(p.cr);
    p.shape(pal::darkBrown);
    for (int i = 0; i < 6; ++i)
        p.arcPath(60 + i * 54, 120, 30, 200, 340).line(pal::darkBrown.lighter(0.25), 4);
    p.box(186, 4, 18, 30, 6, pal::darkBrown);
    arched(p, 170, 140, 50, 74, pal::cream.darker(0.1));
    windowPane(p, 60, 128, 50, 44, pal::skyBlue);
    windowPane(p, 280, 128, 50, 44, pal::skyBlue);
    if (frame > 0) {
        const double peek = std::min(frame, 2) * 18.0;
        drawCritter(p, Critter::Mouse, 305, 250 - peek, 150, {pal::grey, pal::pink.lighter(0.4)},
                    {frame >= 3 ? 160.0 : 20.0, 20, 0, 0, Eyes::Open, Mouth::Open});
        if (frame >= 2) drawAcorn(p, 100, 70 - frame * 10, 50);
    }
}

void drawJellyHouse(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 390, 490);
    // A wobbly pink jelly dome with a cherry on top; it jiggles when the elephant comes home.
    const double wob = (frame % 2 ? 1 : -1) * (frame > 0 ? 14 : 0);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 20 - wob, 488);
    cairo_curve_to(p.cr, 0 - wob, 200, 60 + wob, 70, 195 + wob * 0.5, 70);
    cairo_curve_to(p.cr, 330 + wob, 70, 390 + wob, 200, 370 - wob, 488);
    cairo_close_path(p.cr);
    p.shape(rgb(0xff8fb8, 0.92));
    for (int i = 0; i < 4; ++i)
        p.seg(60 + i * 90, 150, 50 + i * 96, 480, pal::white.withAlpha(0.35), 8);
    p.shine(110, 170, 30, 60, 0.4);
    p.disc(195 + wob * 0.5, 60, 36, pal::red);
    p.curve({195, 26}, {200, 0}, {220, 0}, {236, 8}, pal::forest, 6);
    windowPane(p, 80, 280, 70, 70, pal::skyBlue.withAlpha(0.85));
    windowPane(p, 240, 280, 70, 70, pal::skyBlue.withAlpha(0.85));
    arched(p, 150, 360, 90, 128, pal::purple);
    if (frame > 0)
        drawCritter(p, Critter::Elephant, 195, 488, 170, {rgb(0xb7a7ff), pal::pink, 0.95},
                    {frame >= 2 ? 150.0 : 20.0, 20, 0, 0, Eyes::Happy, Mouth::Open});
}

void drawAlpacaBarn(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 290, 290);
    rect(p, 20, 110, 250, 178, pal::red.lighter(0.1));
    p.poly({{6, 120}, {145, 10}, {284, 120}});
    p.shape(pal::cream);
    p.poly({{40, 116}, {145, 34}, {250, 116}});
    p.shape(pal::red.darker(0.05));
    rect(p, 95, 170, 100, 118, pal::cream);
    p.seg(95, 170, 195, 288, pal::red, 6);
    p.seg(195, 170, 95, 288, pal::red, 6);
    windowPane(p, 122, 60, 46, 40, pal::skyBlue);
    if (frame > 0) {
        drawCritter(p, Critter::Alpaca, frame >= 2 ? 236 : 250, 290, 170,
                    {pal::cream.darker(0.04), pal::pink.lighter(0.5)},
                    {20, frame >= 3 ? 150.0 : 20.0, (frame % 2) ? 15.0 : -15.0, 0, Eyes::Happy,
                     Mouth::Smile});
        drawHay(p, 20, 230, 80, 58);
    }
}

void drawBakery(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 490, 290);
    // A loaf-shaped bakery; its chimney puffs and the breadstick friend waves from the door.
    p.box(20, 120, 450, 168, 20, pal::cream);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 10, 140);
    cairo_curve_to(p.cr, 10, 10, 480, 10, 480, 140);
    cairo_close_path(p.cr);
    p.shape(rgb(0xe0a251));
    for (int i = 0; i < 4; ++i) p.seg(110 + i * 90, 60, 140 + i * 90, 110, rgb(0xf3cf8a), 10);
    p.box(370, 10, 40, 70, 6, pal::darkBrown);
    for (int i = 0; i < frame; ++i)
        drawCloudShape(p, 390 + i * 14, 0 - i * 2, 50 + i * 8, 26, pal::white);
    sign(p, 245, 160, 170, 40, pal::coral, "BAKERY", pal::white);
    windowPane(p, 50, 190, 90, 70, pal::skyBlue);
    windowPane(p, 350, 190, 90, 70, pal::skyBlue);
    arched(p, 205, 190, 80, 98, pal::brown);
    drawCroissant(p, 95, 250, 40);
    if (frame > 0)
        drawBreadstick(p, 245, 288, 120 + frame * 6,
                       {frame >= 2 ? 150.0 : 40.0, 30, 0, 0, Eyes::Happy, Mouth::Open});
}

void drawBurgerHouse(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 360, 360);
    // A burger-shaped house; the cat's roof-bun lifts and it peeks out.
    const double lift = frame > 0 ? std::min(frame, 3) * 16.0 : 0;
    p.box(20, 290, 320, 68, 30, rgb(0xe5a44e));
    p.box(10, 250, 340, 44, 20, pal::darkBrown);
    p.box(14, 230, 332, 24, 12, pal::yellow);
    p.box(10, 206, 340, 28, 14, pal::grass);
    p.box(30, 120, 300, 90, 10, pal::cream);
    windowPane(p, 60, 138, 60, 54, pal::skyBlue);
    windowPane(p, 240, 138, 60, 54, pal::skyBlue);
    arched(p, 150, 290, 60, 68, pal::brown);
    if (frame > 0)
        drawCritter(p, Critter::Cat, 180, 200, 110, {pal::orange.lighter(0.3), pal::cream},
                    {20, frame >= 3 ? 160.0 : 20.0, 0, 0, Eyes::Happy, Mouth::Open});
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 20, 130 - lift);
    cairo_curve_to(p.cr, 20, 0 - lift, 340, 0 - lift, 340, 130 - lift);
    cairo_close_path(p.cr);
    p.shape(rgb(0xe5a44e));
    for (int i = 0; i < 6; ++i)
        p.ellipse(100 + i * 32, 60 + (i % 2) * 20 - lift, 6, 4).fill(pal::cream);
    p.shine(110, 50 - lift, 30, 12, 0.35);
}

void drawCookieHouse(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 360, 420);
    // A round cookie house with a bunny-head dome on top, where the rabbit ears (separate
    // sprites of the map) stand.
    p.box(30, 226, 300, 193, 20, rgb(0xf4d7a8));
    p.disc(180, 212, 172, rgb(0xd99a55));
    for (int i = 0; i < 10; ++i) {
        double a = rad(i * 36 + 10), d = 60 + (i % 3) * 30;
        p.ellipse(180 + std::cos(a) * d, 212 + std::sin(a) * d * 0.7, 10, 7).fill(pal::darkBrown);
    }
    p.oval(168, 40, 68, 38, pal::white);
    p.eye(146, 40, 7, frame > 0);
    p.eye(190, 40, 7, frame > 0);
    p.ellipse(168, 54, 6, 4).fill(pal::rose);
    windowPane(p, 70, 256, 60, 56, pal::skyBlue);
    windowPane(p, 230, 256, 60, 56, pal::skyBlue);
    arched(p, 145, 306, 70, 113, pal::pink);
    if (frame > 0) drawCookie(p, 300, 80, 26);
}

void drawFamilyHouse(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 190, 225);
    drawHouse(p, 5, 5, 180, 218,
              {pal::sand, pal::blue, pal::red, pal::skyBlue, Roof::Gable, 2, true});
    if (frame > 0) {
        // The family waves from the door and the windows light up.
        p.rrect(30, 100, 30, 30, 4).fill(pal::yellow.withAlpha(0.5));
        p.rrect(130, 100, 30, 30, 4).fill(pal::yellow.withAlpha(0.5));
        drawPerson(p, 95, 222, 80,
                   {pal::skin, pal::darkBrown, pal::coral, pal::navy, Hair::Long, true},
                   {20, frame % 2 ? 160.0 : 120.0, 0, 0, Eyes::Happy, Mouth::Open});
        if (frame >= 2)
            drawPerson(
                p, 60, 222, 56,
                {pal::skin, pal::gold, pal::teal, pal::navy, Hair::Pigtails, false, false, true},
                {frame % 2 ? 150.0 : 110.0, 20, 0, 0, Eyes::Happy, Mouth::Open});
    }
}

void drawBalloonHouse(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 170, 380);
    // A little house hanging from a hot-air balloon (the neighbour floats by).
    p.oval(85, 100, 80, 96, pal::coral);
    cairo_save(p.cr);
    p.ellipse(85, 100, 80, 96);
    cairo_clip(p.cr);
    for (int i = 0; i < 3; ++i) p.rrect(20 + i * 50, 0, 22, 200, 0).fill(pal::yellow);
    cairo_restore(p.cr);
    p.ellipse(85, 100, 80, 96).line(pal::outline);
    p.shine(50, 60, 18, 28, 0.4);
    p.seg(40, 170, 50, 250, pal::outline, 3);
    p.seg(130, 170, 120, 250, pal::outline, 3);
    drawHouse(p, 25, 230, 120, 148,
              {pal::cream, pal::teal, pal::brown, pal::skyBlue, Roof::Gable, 1});
    if (frame > 0) {
        drawPerson(p, 120, 300, 60,
                   {pal::skinDark, pal::outline, pal::purple, pal::navy, Hair::Curly},
                   {20, frame % 2 ? 160.0 : 120.0, 0, 0, Eyes::Happy, Mouth::Open});
        drawBird(p, 30, 200 - frame * 8, 30, pal::skyBlue, frame % 2);
    }
}

void drawPipsyHouse(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 470, 640);
    // Pipsy's tall round house with a tail-shaped orange roof and a star flag.
    p.seg(235, 30, 235, 130, pal::outline, 6);
    p.poly({{238, 34}, {300, 52}, {238, 72}});
    p.shape(pal::yellow);
    p.box(60, 250, 350, 388, 40, pal::cream);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 30, 270);
    cairo_curve_to(p.cr, 40, 90, 430, 90, 440, 270);
    cairo_close_path(p.cr);
    p.shape(pal::pipsy);
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, 400, 200);
    cairo_curve_to(p.cr, 470, 150, 460, 70, 420, 60);
    cairo_curve_to(p.cr, 400, 100, 420, 150, 370, 170);
    cairo_close_path(p.cr);
    p.shape(pal::cream);
    for (int i = 0; i < 2; ++i) {
        windowPane(p, 100 + i * 200, 300, 70, 70, pal::skyBlue);
        windowPane(p, 100 + i * 200, 420, 70, 70, pal::skyBlue);
    }
    arched(p, 190, 500, 90, 138, pal::teal);
    drawFlowerPot(p, 80, 540, 60, 96, pal::pink);
    drawFlowerPot(p, 330, 540, 60, 96, pal::yellow);
    if (frame > 0) {
        PipsyPose pose;
        pose.armR = frame % 2 ? 160 : 120;
        pose.eyes = Eyes::Happy;
        pose.mouth = Mouth::Open;
        drawPipsy(p, 235, 638, 130, pose);
        drawSparkle(p, 120, 230 - frame * 10, 16, pal::yellow);
        drawSparkle(p, 350, 240 - frame * 8, 12, pal::yellow);
    }
}

void drawPainterCorner(Pen& p, double x, double y, double w, double h, int frame) {
    Fit f(p, x, y, w, h, 270, 175);
    // The painter at a small easel; frames paint the picture stroke by stroke.
    drawEasel(p, 130, 20, 120, 155, frame);
    drawPerson(
        p, 60, 174, 150, {pal::skin, pal::darkBrown, pal::white, pal::blue, Hair::Beret},
        {20, frame % 2 ? 110.0 : 80.0, 0, 0, Eyes::Open, frame > 0 ? Mouth::Open : Mouth::Smile});
    drawPalette(p, 30, 110, 40);
    drawBrush(p, 110, 80 - (frame % 2) * 8, 40, 40, pal::coral);
}

void drawRabbitEar(Pen& p, double x, double y, double w, double h, bool left) {
    Fit f(p, x, y, w, h, 70, 170);
    // An ear leaning outward; its base is the bottom corner nearest the head's centre.
    p.save();
    p.translate(left ? 60 : 10, 168);
    p.rotate(left ? -14 : 14);
    p.oval(left ? -26 : 26, -80, 24, 80, pal::white);
    p.ellipse(left ? -26 : 26, -80, 12, 62).fill(pal::pink);
    p.restore();
}

void drawMound(Pen& p, double w, double h, double edge, double phase, Color fill,
               std::uint64_t seed, int flowers, Color flowerA, Color flowerB) {
    std::vector<Pt> top;
    const int steps = 120;
    for (int i = 0; i <= steps; ++i) {
        double t = static_cast<double>(i) / steps;
        double hump = std::pow(std::sin(kPi * t), 0.55);
        double wave = 1 + 0.035 * std::sin(t * 9 + phase) + 0.02 * std::sin(t * 23 + phase * 2);
        double hh = h * (edge + (1 - edge) * hump) * wave;
        top.push_back({w * t, h - std::min(h - 4, hh)});
    }
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, -10, h + 10);
    for (const Pt& q : top) cairo_line_to(p.cr, q.x, q.y);
    cairo_line_to(p.cr, w + 10, h + 10);
    cairo_close_path(p.cr);
    p.shape(fill);
    // A lighter band under the top edge.
    cairo_new_path(p.cr);
    for (size_t i = 0; i < top.size(); ++i) cairo_line_to(p.cr, top[i].x, top[i].y + 26);
    p.line(fill.lighter(0.25), 16);
    Rng rng(seed);
    for (int i = 0; i < flowers; ++i) {
        size_t k = 6 + rng.next() % (top.size() - 12);
        double fx = top[k].x, fy = top[k].y + rng.uniform(60, std::max(80.0, (h - top[k].y) * 0.8));
        if (fy > h - 30) continue;
        if (rng.next() % 3 == 0) {
            for (int j = 0; j < 3; ++j)
                p.seg(fx + j * 8 - 8, fy, fx + j * 9 - 12, fy - 18 + std::abs(j - 1) * 6,
                      fill.darker(0.2), 4);
        } else {
            Color c = (rng.next() % 2) ? flowerA : flowerB;
            const double lwSaved = p.lw;
            p.lw = 0;
            for (int j = 0; j < 5; ++j)
                p.disc(fx + std::cos(j * 1.256) * 7, fy + std::sin(j * 1.256) * 7, 5, c);
            p.disc(fx, fy, 4, pal::gold);
            p.lw = lwSaved;
        }
    }
}

void drawHillBand(Pen& p, double w, double h, double baseTop, double amplitude, int bumps,
                  double phase, Color fill, bool outline) {
    cairo_new_path(p.cr);
    cairo_move_to(p.cr, -10, h + 10);
    const int steps = 96;
    for (int i = 0; i <= steps; ++i) {
        double x = w * i / steps;
        double t = static_cast<double>(i) / steps;
        double yy = baseTop + amplitude * (0.5 - 0.5 * std::cos(2 * kPi * bumps * t + phase)) +
                    amplitude * 0.2 * std::sin(2 * kPi * (bumps * 2 + 1) * t + phase * 1.7);
        cairo_line_to(p.cr, x, yy);
    }
    cairo_line_to(p.cr, w + 10, h + 10);
    cairo_close_path(p.cr);
    if (outline)
        p.shape(fill);
    else
        p.fill(fill);
}

}  // namespace assets::art
