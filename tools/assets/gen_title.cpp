// Title scene (res/mainScene/image/): background, buttons and the balloon character "qiqiu".
#include "tools/assets/armature.h"
#include "tools/assets/gen_common.h"

#include <cmath>

namespace assets {

using namespace art;

namespace {
// Output prefix for the pictures here. File names are appended without a separator, so it has to
// end in a slash.
const std::string& D = req::kTitleImage;
constexpr double kPi = 3.14159265358979323846;

// The title character: Pipsy 420 pixels tall (1.4 pixels per model unit).
constexpr double kPipsyH = 420, kK = kPipsyH / 300;
// The feet stand 10 pixels above the lower edge of the body picture (470 - 460). feetAnchor below
// is derived from the same two numbers, so the picture can be resized without moving the feet.
constexpr int kBodyW = 520, kBodyH = 470, kFeetY = 460;

// The darker copy goes first and 8 pixels lower, so it shows as a lip under the face. The drawing
// is therefore h + 8 tall: a button at y 10 with h 104 ends at 122 and fits a 130-pixel picture.
void pill(Pen& p, double x, double y, double w, double h, Color c) {
    p.box(x, y + 8, w, h, h / 2, c.darker(0.3));
    p.box(x, y, w, h, h / 2, c);
    p.shine(x + w * 0.3, y + h * 0.25, w * 0.2, h * 0.1, 0.45);
}

void mainBackground(Pen& p) {
    cairo_t* cr = p.cr;
    fillVertical(cr, 0, 0, 1920, 900, pal::sky.lighter(0.35), pal::sky);
    // The sun and the title stay below y 200: the background is anchored at its bottom and
    // scaled to cover, so a 16:9 screen crops that much off its top (a 2:1 screen 320).
    fillRadial(cr, 1620, 350, 230, pal::yellow.withAlpha(0.5), pal::yellow.withAlpha(0));
    p.disc(1620, 350, 95, pal::yellow);
    // Twelve rays, 30 degrees apart, run from radius 120 to 160. The disc has radius 95, so a gap
    // stays between it and the rays.
    for (int i = 0; i < 12; ++i) {
        double a = i * kPi / 6;
        p.seg(1620 + std::cos(a) * 120, 350 + std::sin(a) * 120, 1620 + std::cos(a) * 160,
              350 + std::sin(a) * 160, pal::yellow, 12);
    }
    drawCloudShape(p, 260, 300, 360, 130, pal::white);
    drawCloudShape(p, 1260, 200, 300, 110, pal::white);
    drawCloudShape(p, 760, 420, 240, 90, pal::white.withAlpha(0.9));
    // Rolling hills, back to front.
    drawHillBand(p, 1920, 1280, 760, 120, 2, 0.5, pal::grassLight.lighter(0.25), true);
    drawHillBand(p, 1920, 1280, 900, 90, 3, 2.0, pal::grassLight, true);
    drawHillBand(p, 1920, 1280, 1040, 50, 2, 4.0, pal::grass, true);
    // Odd trees are pushed 30 right and 40 down to break up the row: x comes out as 60, 230, 340
    // and 510.
    for (int i = 0; i < 4; ++i)
        drawTree(p, 60 + i * 140 + (i % 2) * 30, 700 + (i % 2) * 40, 140, 200,
                 i % 2 ? pal::grassDark : pal::forest);
    for (int i = 0; i < 3; ++i)
        drawTree(p, 1480 + i * 150, 720 + (i % 2) * 50, 140, 200,
                 i % 2 ? pal::forest : pal::grassDark);
    drawHouse(p, 1320, 760, 140, 150,
              {pal::cream, pal::coral, pal::brown, pal::skyBlue, Roof::Gable, 2, true});
    drawHouse(p, 470, 800, 120, 130,
              {pal::sand, pal::blue, pal::brown, pal::skyBlue, Roof::Round, 1});
    for (int i = 0; i < 6; ++i)
        drawFlowers(p, 80 + i * 320, 1150 + (i % 2) * 30, 160, 80,
                    static_cast<std::uint64_t>(i) + 3);
    // The title.
    TextStyle t{Font::Latin, 140, pal::white, pal::outline, 12};
    // One string per letter, because each gets its own colour, tilt and height. The loop below
    // runs to a literal 7, which has to match the length of both arrays.
    const char* letters[] = {"P", "e", "b", "b", "l", "o", "x"};
    const Color colours[] = {pal::coral, pal::orange, pal::yellow, pal::grass,
                             pal::teal,  pal::blue,   pal::purple};
    double total = 0;
    // The 6-pixel gap is also counted after the last letter, exactly as the drawing loop advances
    // x. The visible word is thus centred 3 pixels left of 820.
    for (const char* l : letters) total += textWidth(cr, l, Font::Latin, 140) + 6;
    // Left of centre, clear of the balloon that the character holds up on the right.
    double x = 820 - total / 2;
    for (int i = 0; i < 7; ++i) {
        t.fill = colours[i];
        t.align = Align::Left;
        // Each letter is placed in its own saved state. Without the restore, shifts and tilts
        // would pile up from letter to letter. x itself advances along the untilted line, so the
        // widths measured for the total still add up.
        cairo_save(cr);
        cairo_translate(cr, x, 350 + (i % 2 ? -10 : 8));
        cairo_rotate(cr, (i % 2 ? 4 : -4) * kPi / 180);
        text(cr, letters[i], 0, 0, t);
        cairo_restore(cr);
        x += textWidth(cr, letters[i], Font::Latin, 140) + 6;
    }
}

Surface balloonPart(const std::string& label, Font font, Color c) {
    return render(
        260, 520,
        [&](Pen& p) {
            // The last argument is what is left between the underside of the balloon and y 515:
            // 515 - 130 - 126.5 = 258.5. The string's end at y 515 is also the pivot of the
            // balloon bone (5.0 / 520 from the bottom), so change both together.
            drawBalloon(p, 130, 130, 110, c, 515 - 130 - 110 * 1.15);
            textFit(p.cr, label, 130, 130, 150, {font, 70, pal::white, pal::outline, 4});
        },
        5);
}

Surface eyesPart(Eyes e) {
    // Over the face at 1.4 px per unit: eyes at +-42 px of the centre.
    return render(
        140, 64,
        [&](Pen& p) {
            // From here on coordinates are model units. The origin lands at 50 * 1.4 = 70 and 23 *
            // 1.4 = 32.2, the middle of the 140 by 64 picture. The line width passed to render is
            // divided by kK for the same reason, so it comes out at 4 pixels again.
            p.scale(kK, kK);
            p.translate(50, 23);
            // These pictures lie over the body, so closed and happy eyes first need a patch in the
            // body colour to cover what is drawn there. Open eyes are painted directly.
            if (e != Eyes::Open) {
                p.ellipse(-30, 0, 17, 19).fill(pal::pipsy);
                p.ellipse(30, 0, 17, 19).fill(pal::pipsy);
            }
            for (double x : {-30.0, 30.0}) {
                if (e == Eyes::Open)
                    p.eye(x, 0, 12);
                else if (e == Eyes::Happy)
                    p.eye(x, 0, 12, true);
                else
                    p.seg(x - 12, 0, x + 12, 0, pal::outline, 5);
            }
        },
        4 / kK);
}

void writeBalloonCharacter(Pack& pack) {
    // Relative to the title directory: pack paths put D in front, while the armature stores the
    // names without it.
    const std::string parts = "qiqiu_parts/";
    PipsyPose body;
    // The right arm is a separate picture on its own bone so that it can swing. Leaving it in the
    // body as well would show two.
    body.hideArmR = true;
    body.armL = 20;
    pack.png(
        D + parts + "body.png",
        render(
            kBodyW, kBodyH, [&](Pen& p) { drawPipsy(p, kBodyW / 2.0, kFeetY, kPipsyH, body); }, 4)
            .get());
    // The raised right arm, from the shoulder (image 30, 170) to the hand.
    const Pt shoulder{30, 170};
    // The hand ends up at (124.5, 79). The balloon bone repeats the offsets 67.5 and 65 with y
    // pointing up, so a change here must be made there too or the string leaves the hand.
    const Pt hand{shoulder.x + 67.5 * kK, shoulder.y - 65 * kK};
    pack.png(D + parts + "arm.png",
             render(200, 200, [&](Pen& p) {
                 p.lw = 4;
                 const double w = 24 * kK;
                 p.seg(shoulder.x, shoulder.y, hand.x, hand.y, pal::outline, w + 8);
                 p.seg(shoulder.x, shoulder.y, hand.x, hand.y, pal::pipsy, w);
                 p.disc(hand.x, hand.y, 15 * kK, pal::pipsy);
             }).get());
    pack.png(D + parts + "balloon_en.png", balloonPart("Hi!", Font::Latin, pal::red).get());
    pack.png(D + parts + "balloon_zh.png", balloonPart("你好", Font::Cjk, pal::red).get());
    pack.png(D + parts + "eyes_open.png", eyesPart(Eyes::Open).get());
    pack.png(D + parts + "eyes_blink.png", eyesPart(Eyes::Blink).get());
    pack.png(D + parts + "eyes_happy.png", eyesPart(Eyes::Happy).get());
    pack.png(D + parts + "shadow.png",
             render(240, 50, [](Pen& p) {
                 p.ellipse(120, 25, 115, 22).fill(pal::outline.withAlpha(0.2));
             }).get());

    using namespace arm;
    Armature a;
    a.name = "qiqiu";
    // Sized for the resting pose. The balloon picture reaches x 81.2 + 94.5 + 130 = 305.7 and y
    // 140 + 91 + 515 = 746, inside -240 + 550 = 310 and 760.
    a.box[0] = -240;
    a.box[1] = 0;
    a.box[2] = 550;
    a.box[3] = 760;
    // Measured from the bottom: 10 / 470, about 0.021. It puts the body's pivot at the soles, so
    // squashing and stretching leave the feet on the ground.
    const double feetAnchor = static_cast<double>(kBodyH - kFeetY) / kBodyH;
    // Offsets are relative to the parent bone with y up. The balloon hangs on the arm and the arm
    // on the body, so one movement carries along the chain. The shadow hangs on the root instead
    // and stays on the ground when the body rises. The arm's pivot 30 / 200 is the shoulder: 30
    // from the left and 200 - 170 = 30 from the bottom.
    a.bones = {
        {"root", "", "", 0, 0, 0},
        {"shadow", "root", parts + "shadow.png", 0, 0, 0},
        {"body", "root", parts + "body.png", 0, 0, 1, 0.5, feetAnchor},
        {"balloon", "arm", parts + "balloon_en.png", 67.5 * kK, 65 * kK, 2, 0.5, 5.0 / 520},
        {"arm", "body", parts + "arm.png", (52 + 6) * kK - (kBodyW / 2.0 - kBodyW / 2.0), 100 * kK,
         3, 30.0 / 200, 30.0 / 200},
        {"eyes", "body", parts + "eyes_open.png", 0, 182 * kK, 4},
    };
    // A repeating 2.4-second sway. Each moving track ends on the values it starts with, so the
    // loop has no jump. Empty braces mark values that a key leaves unset.
    auto idle = [&](const std::string& name, const std::string& balloon, double sway) {
        Animation an{name, 2.4, true, {}};
        an.tracks.push_back(
            {"body", {{0, 0, 0, 0, 1, 1}, {1.2, {}, 4, 1.5, 1.01, 0.97}, {2.4, {}, 0, 0, 1, 1}}});
        an.tracks.push_back({"arm", {{0, {}, {}, 0}, {1.2, {}, {}, -5}, {2.4, {}, {}, 0}}});
        an.tracks.push_back(
            {"balloon",
             {{0, {}, {}, -sway, 1, 1, 255, balloon}, {1.2, {}, {}, sway}, {2.4, {}, {}, -sway}}});
        // These keys swap pictures instead of moving the bone: the eyes close at 1.6 and open
        // again at 1.75, a blink of 0.15 seconds.
        an.tracks.push_back({"eyes",
                             {{0, {}, {}, {}, {}, {}, {}, parts + "eyes_open.png"},
                              {1.6, {}, {}, {}, {}, {}, {}, parts + "eyes_blink.png"},
                              {1.75, {}, {}, {}, {}, {}, {}, parts + "eyes_open.png"}}});
        // The tap animation ends with the shadow shrunk and faded, so idle states the full size
        // and opacity itself.
        an.tracks.push_back({"shadow", {{0, {}, {}, {}, 1, 1, 255}}});
        return an;
    };
    // Plays once: a squash at 0.12, a stretch while leaving the ground at 0.3, then a rise to 320.
    // It ends in the air, with the shadow down to 0.45 of its size to suggest height.
    auto tap = [&](const std::string& name, const std::string& balloon) {
        Animation an{name, 0.7, false, {}};
        an.tracks.push_back({"body",
                             {{0, 0, 0, 0, 1, 1},
                              {0.12, {}, 0, {}, 1.08, 0.86},
                              {0.3, {}, 70, {}, 0.96, 1.08},
                              {0.7, {}, 320, -4, 1, 1}}});
        an.tracks.push_back({"arm", {{0, {}, {}, 0}, {0.3, {}, {}, -12}, {0.7, {}, {}, -16}}});
        an.tracks.push_back({"balloon",
                             {{0, {}, {}, 0, 1, 1, 255, balloon},
                              {0.3, {}, {}, 4, 1.15, 1.15},
                              {0.7, {}, {}, -3, 1.25, 1.25}}});
        an.tracks.push_back({"eyes", {{0, {}, {}, {}, {}, {}, {}, parts + "eyes_happy.png"}}});
        an.tracks.push_back(
            {"shadow", {{0, {}, {}, {}, 1, 1, 255}, {0.7, {}, {}, {}, 0.45, 0.45, 70}}});
        return an;
    };
    // The digit selects the balloon text: 1 uses the English picture, 2 the Chinese one. Both
    // share one skeleton, as the first balloon key names the picture.
    a.animations = {
        idle("DAIJI1", parts + "balloon_en.png", 5), idle("DAIJI2", parts + "balloon_zh.png", 7),
        tap("DIANJI1", parts + "balloon_en.png"), tap("DIANJI2", parts + "balloon_zh.png")};
    pack.text(D + "qiqiu.ExportJson", toJson({a}));
}
}  // namespace

void addTitleJobs(std::vector<Job>& jobs) {
    job(jobs, D + "main_bg.png",
        [](Pack& pack) { picture(pack, D + "main_bg.png", 1920, 1280, mainBackground, 6); });
    // One job writes four small pictures, so its label is not a file name.
    job(jobs, D + "title buttons", [](Pack& pack) {
        // The language button shows the language in force.
        picture(
            pack, D + "English.png", 220, 130,
            [](Pen& p) {
                pill(p, 10, 10, 200, 104, pal::blue);
                textFit(p.cr, "EN", 110, 62, 150, {Font::Latin, 64, pal::white, pal::outline, 4});
            },
            5);
        picture(
            pack, D + "Chinese.png", 220, 130,
            [](Pen& p) {
                pill(p, 10, 10, 200, 104, pal::red);
                textFit(p.cr, "中文", 110, 62, 150, {Font::Cjk, 64, pal::white, pal::outline, 4});
            },
            5);
        // More apps: a bubble of app tiles with Pipsy's tail curling out of it.
        picture(
            pack, D + "weiba.png", 200, 200,
            [](Pen& p) {
                // The tail is drawn before the bubble, which then covers its root. The restore
                // puts the bubble and tiles back into plain picture coordinates.
                p.save();
                p.translate(150, 150);
                p.rotate(-30);
                p.oval(10, 0, 50, 22, pal::pipsy);
                p.oval(48, 0, 16, 14, pal::cream);
                p.restore();
                p.box(20, 20, 140, 140, 36, pal::teal);
                const Color tiles[] = {pal::coral, pal::yellow, pal::purple, pal::grass};
                // i % 2 is the column and i / 2 the row. Tiles of 44 at a pitch of 52 span 42 to
                // 138, leaving 22 pixels inside the bubble on each side.
                for (int i = 0; i < 4; ++i)
                    p.box(42 + (i % 2) * 52, 42 + (i / 2) * 52, 44, 44, 12, tiles[i]);
            },
            5);
        // Parents: a grown-up's and a child's heads with a little padlock.
        picture(
            pack, D + "parent_bt.png", 200, 200,
            [](Pen& p) {
                p.disc(100, 104, 86, pal::lilac.darker(0.25));
                p.disc(100, 96, 86, pal::lilac);
                p.disc(78, 78, 26, pal::skin);
                p.arcPath(78, 78, 27, 180, 360).fill(pal::darkBrown);
                p.box(52, 106, 52, 50, 20, pal::blue);
                p.disc(130, 100, 19, pal::skin);
                p.box(112, 120, 38, 36, 14, pal::coral);
                // The shackle's ends stop at y 150 and the lock body starts at 148, so drawing the
                // body afterwards hides them.
                p.arcPath(150, 150, 14, 180, 360).line(pal::outline, 6);
                p.box(134, 148, 32, 26, 6, pal::yellow);
            },
            5);
    });
    job(jobs, D + "qiqiu.ExportJson", writeBalloonCharacter);
}

}  // namespace assets
