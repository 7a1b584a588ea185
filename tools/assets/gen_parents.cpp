// Parents' area: the parent gate (parent_door/image/), the parents' centre (parent_center/)
// and the share prompt (res/share/image/).
#include "tools/assets/gen_common.h"

#include <cmath>

namespace assets {

using namespace art;

namespace {
constexpr double kPi = 3.14159265358979323846;

// The gate's panel frame "h54_bg.png" is 800 x 660, centred on (512, 384) of the 1024 x 768
// panel, so a panel point (x, y) (y up) is at (x - 112, 714 - y) in the picture.
constexpr double kPanelLeft = 112, kPanelTop = 714;
// The y axis flips here, so anything given in panel coordinates must pass through this function
// before it is drawn. The first key, (394, 428), becomes (282, 286).
Pt panel(double x, double y) {
    return {x - kPanelLeft, kPanelTop - y};
}

// Key centres in panel coordinates with y up: three rows of three, then one alone under the middle
// column. Neighbours are at least 82 apart vertically and 110 apart horizontally.
const Pt kKeys[10] = {{394, 428}, {506, 428}, {616, 428}, {394, 336}, {506, 336},
                      {616, 336}, {394, 246}, {506, 246}, {616, 246}, {506, 154}};

// Later shapes cover earlier ones, so the dark box goes first and shows as a lower edge, 8 units
// below the cream one. The numbers fit an 800 x 660 picture and are tied to kPanelLeft and
// kPanelTop; resizing the frame means changing these together.
void gatePanel(Pen& p) {
    p.box(6, 14, 788, 640, 48, pal::purple.darker(0.3));
    p.box(6, 6, 788, 640, 48, pal::cream);
    p.box(30, 30, 740, 90, 40, pal::purple);
    // The title keeps clear of the close button, which stands on the bar at x 558 to 642.
    textFit(p.cr, "For grown-ups", 225, 75, 340, {Font::Latin, 50, pal::white, pal::outline, 3});
    textFit(p.cr, "家长验证", 475, 75, 140, {Font::Cjk, 46, pal::yellow, pal::outline, 3});
    // The task row: [ ] x [ ] = [    ], the signs in the gaps between the boxes.
    Pt times = panel(433, 542), equals = panel(560, 542);
    textFit(p.cr, "×", times.x, times.y, 30, {Font::Latin, 56, pal::outline, pal::outline, 0});
    textFit(p.cr, "=", equals.x, equals.y, 30, {Font::Latin, 56, pal::outline, pal::outline, 0});
    // Key pads under the digit pictures.
    for (int k = 0; k < 10; ++k) {
        Pt c = panel(kKeys[k].x, kKeys[k].y);
        p.disc(c.x, c.y + 6, 42, pal::teal.darker(0.3));
        p.disc(c.x, c.y, 42, pal::teal.lighter(0.3));
    }
    textFit(p.cr, "Type the answer", 160, 600, 220,
            {Font::Latin, 28, pal::darkGrey, pal::outline, 0});
}

// A digit centred on a frame as large as a pad key's disc, so that a tap anywhere on the disc
// lands in the key's box.
void digit(Pen& p, int d) {
    p.lw = 0;
    textFit(p.cr, std::to_string(d), 42, 42, 44, {Font::Latin, 62, pal::white, pal::outline, 5});
}

// Laid out for a 1600 x 1000 picture. Chinese and English lines are separate calls because each
// call takes one font.
void about(Pen& p) {
    p.box(10, 16, 1580, 974, 60, pal::teal.darker(0.3));
    p.box(10, 10, 1580, 974, 60, pal::white);
    p.box(40, 40, 1520, 150, 50, pal::teal);
    textFit(p.cr, "About Pebblox", 800, 115, 900, {Font::Latin, 80, pal::white, pal::outline, 4});
    const char* lines[] = {"Pebblox is a gentle play-and-explore game for young children.",
                           "Visit the town, tap the places, pop the popcorn and match",
                           "the shadows to collect all twenty cards with Pipsy.",
                           "No advertising, no purchases and no data leave this device."};
    // The bound must match the number of entries in lines. The rows fall at y 290, 370, 450 and
    // 530, which leaves 110 units down to the Chinese line at 640; a fifth row at 610 would
    // collide with it.
    for (int i = 0; i < 4; ++i)
        textFit(p.cr, lines[i], 800, 290 + i * 80, 1380,
                {Font::Latin, 44, pal::outline, pal::outline, 0});
    textFit(p.cr, "和皮帕一起探索小镇，收集全部二十张卡片！", 800, 640, 1300,
            {Font::Cjk, 54, pal::purple, pal::outline, 0});
    for (int i = 0; i < 5; ++i)
        drawStar(p, 400 + i * 200, 790, 34, i % 2 ? pal::pink : pal::yellow);
    textFit(p.cr, "Version 1.0", 800, 900, 400, {Font::Latin, 34, pal::darkGrey, pal::outline, 0});
}

// The mark is one dot on the left joined to two on the right, with every length a share of r. At
// centre (80, 60) and r 50 the dots are at (57.5, 60), (100, 39) and (100, 81), with radius 10.
// The dots come last so that they cover the line ends. The mark reaches 0.65 r to the left of cx
// but 0.6 r to the right.
void shareIcon(Pen& p, double cx, double cy, double r, Color c) {
    Pt a{cx - r * 0.45, cy}, b{cx + r * 0.4, cy - r * 0.42}, d{cx + r * 0.4, cy + r * 0.42};
    p.seg(a.x, a.y, b.x, b.y, c, r * 0.14);
    p.seg(a.x, a.y, d.x, d.y, c, r * 0.14);
    for (Pt q : {a, b, d}) p.circle(q.x, q.y, r * 0.2).fill(c);
}
}  // namespace

void addParentJobs(std::vector<Job>& jobs) {
    const std::string& G = req::kGateImage;
    // Capturing G by value copies the string into the job, so the lambda does not lean on the
    // local reference after this function has returned.
    job(jobs, G + "h54validateImages.plist + t10checkbj.png", [G](Pack& pack) {
        picture(pack, G + "t10checkbj.png", 366, 308, [](Pen& p) {
            p.lw = 0;
            // Two translucent layers lie one over the other. Where both cover, the opacity is 1 -
            // 0.45 * 0.75, about 0.66, so whatever is behind the picture still shows through.
            fillRadial(p.cr, 183, 154, 240, pal::lilac.withAlpha(0.55), pal::navy.withAlpha(0.55));
            cairo_rectangle(p.cr, 0, 0, 366, 308);
            cairo_set_source_rgba(p.cr, 0.2, 0.15, 0.35, 0.25);
            cairo_fill(p.cr);
        });
        // Frames are collected first and the plist and its picture are written once at the end, so
        // a new frame has to be added before the write call.
        AtlasBuilder atlas;
        atlas.add("h54_bg.png", render(800, 660, gatePanel, 6));
        // Boxes narrow enough to leave room for the signs between them; the big one still
        // holds two digits at 618 and 658.
        atlas.add("h54_frame_small.png",
                  render(
                      90, 96, [](Pen& p) { p.box(6, 6, 78, 84, 18, pal::white); }, 5));
        atlas.add(
            "h54_frame_big.png",
            render(
                124, 96, [](Pen& p) { p.box(6, 6, 112, 84, 18, pal::yellow.lighter(0.5)); }, 5));
        atlas.add("h54_close.png", render(
                                       84, 84,
                                       [](Pen& p) {
                                           p.disc(42, 42, 36, pal::red);
                                           p.seg(28, 28, 56, 56, pal::white, 9);
                                           p.seg(56, 28, 28, 56, pal::white, 9);
                                       },
                                       5));
        // Files are numbered 1 to 10 but show k % 10, so h54_num_0010.png carries the digit 0. The
        // frames are 84 square because digit() centres its text on (42, 42).
        for (int k = 1; k <= 10; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "h54_num_%04d.png", k);
            atlas.add(name, render(84, 84, [k](Pen& p) { digit(p, k % 10); }));
        }
        atlas.write(pack, G + "h54validateImages.plist", "h54validateImages.png");
    });

    const std::string& C = req::kParentCentre;
    job(jobs, C + "BG.png, about_android.png, Parents_center.plist", [C](Pack& pack) {
        picture(
            pack, C + "BG.png", 1920, 1280,
            [](Pen& p) {
                fillVertical(p.cr, 0, 0, 1920, 1280, pal::mint.lighter(0.3),
                             pal::teal.lighter(0.55));
                // i / 7 is a whole-number division that picks the row, and the second row is
                // shifted by 150 and lowered by 700. For i = 8 the disc is at (450, 900). Made
                // with a floating-point divisor, the rows would turn into slanting lines.
                for (int i = 0; i < 14; ++i) {
                    p.lw = 0;
                    p.disc((i % 7) * 300.0 + (i / 7) * 150, 200 + (i / 7) * 700.0, 90,
                           pal::white.withAlpha(0.25));
                }
                // Drawn after the discs so that the hill hides those it reaches.
                drawMound(p, 1920, 1280, 0.0, 0.5, pal::grassLight, 3, 0, pal::white, pal::white);
            },
            5);
        picture(pack, C + "about_android.png", 1600, 1000, about, 6);
        AtlasBuilder atlas;
        atlas.add(
            "pispa_head.png",
            render(
                260, 240, [](Pen& p) { drawPipsyHead(p, 130, 120, 232, Eyes::Open, Mouth::Smile); },
                5));
        atlas.add("pispa_hand.png",
                  render(
                      110, 150, [](Pen& p) { drawPipsyHand(p, 55, 70, 120); }, 5));
        atlas.write(pack, C + "Parents_center.plist", "Parents_center.png");
    });

    const std::string& S = req::kShareImage;
    job(jobs, S + "share pictures", [S](Pack& pack) {
        picture(
            pack, S + "shareBt.png", 120, 120,
            [](Pen& p) {
                p.disc(60, 64, 50, pal::rose.darker(0.25));
                p.disc(60, 60, 50, pal::rose);
                shareIcon(p, 62, 60, 44, pal::white);
            },
            5);
        // The panel: its close button sits at (1250, 773) and its share button at (630, 97).
        picture(
            pack, S + "shareBg.png", 1400, 860,
            [](Pen& p) {
                // The shadow box ends at y 850 and the cream one at 830, so 20 units of the darker
                // colour show along the bottom.
                p.box(10, 40, 1380, 810, 60, pal::purple.darker(0.3));
                p.box(10, 30, 1380, 800, 60, pal::cream);
                p.box(40, 60, 1320, 150, 50, pal::pink);
                // Centred on x 660 rather than on the middle at 700: at its limit of 1000 the text
                // ends at x 1160, short of the close button at x 1250.
                textFit(p.cr, "Share Pebblox with friends!", 660, 135, 1000,
                        {Font::Latin, 70, pal::white, pal::outline, 4});
                textFit(p.cr, "把小镇分享给好朋友吧！", 700, 300, 900,
                        {Font::Cjk, 62, pal::purple, pal::outline, 0});
                PipsyPose pose;
                pose.armL = pose.armR = 150;
                pose.eyes = Eyes::Happy;
                pose.mouth = Mouth::Grin;
                drawPipsy(p, 700, 690, 330, pose);
                // The extra 120 for the last two hearts opens a gap for Pipsy at x 700. The hearts
                // stand at x 360, 590, 940 and 1170; without it the third would be at 820. Odd
                // ones hang 60 lower.
                for (int i = 0; i < 4; ++i)
                    p.heart(360 + i * 230 + (i > 1 ? 120 : 0), 470 + (i % 2) * 60, 60)
                        .shape(i % 2 ? pal::pink : pal::rose);
                (void)kPi;
            },
            6);
        // Each button is made twice at one size, so the pressed picture can replace the other
        // without shifting. Only the face and its sign move; the shadow stays where it is.
        for (bool pressed : {false, true}) {
            picture(
                pack, S + (pressed ? "closeE.png" : "closeB.png"), 110, 110,
                [pressed](Pen& p) {
                    p.disc(55, 59, 46, pal::red.darker(0.3));
                    // Pressing lowers the face from y 54 to 58, one unit above its shadow at 59,
                    // and the cross follows through the same value.
                    p.disc(55, pressed ? 58 : 54, 46, pressed ? pal::red.darker(0.12) : pal::red);
                    double cy = pressed ? 58 : 54;
                    p.seg(38, cy - 17, 72, cy + 17, pal::white, 10);
                    p.seg(72, cy - 17, 38, cy + 17, pal::white, 10);
                },
                5);
            picture(
                pack, S + (pressed ? "shareE.png" : "shareB.png"), 380, 130,
                [pressed](Pen& p) {
                    // The face drops by 6 of the 8 units that separate it from the shadow. Icon
                    // and label add the same dy, or they would seem to slide across the button.
                    const double dy = pressed ? 6 : 0;
                    p.box(10, 18, 360, 100, 50, pal::grass.darker(0.3));
                    p.box(10, 10 + dy, 360, 100, 50, pressed ? pal::grass.darker(0.1) : pal::grass);
                    shareIcon(p, 80, 60 + dy, 50, pal::white);
                    textFit(p.cr, "Share", 225, 60 + dy, 200,
                            {Font::Latin, 56, pal::white, pal::outline, 3});
                },
                5);
        }
    });
}

}  // namespace assets
