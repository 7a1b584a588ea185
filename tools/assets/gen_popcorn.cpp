// Popcorn game (res/game_popcorn/image/): background, atlas (bucket, progress frame, pieces),
// progress bar, reward photo, the hand hint armature and the celebration particles.
#include "tools/assets/armature.h"
#include "tools/assets/gen_common.h"

#include <cmath>

namespace assets {

using namespace art;

namespace {
const std::string& D = req::kPopcornImage;
constexpr double kPi = 3.14159265358979323846;

// One curtain is described, for the left side, and drawn twice. The heights inside the curves are
// fixed numbers that suit h = 1280; only the hem follows h.
void curtains(Pen& p, double w, double h) {
    for (int side : {0, 1}) {
        const double x0 = side == 0 ? 0 : w - 300;
        p.save();
        if (side == 1) {
            // Moving to the right edge and then flipping x maps a point x to w - x, so the inner
            // edge at 150 lands at 1770 for w 1920. The save and restore around each pass keep the
            // flip from reaching later drawing.
            p.translate(w, 0);
            p.scale(-1, 1);
        }
        cairo_new_path(p.cr);
        cairo_move_to(p.cr, -10, -10);
        cairo_line_to(p.cr, 320, -10);
        cairo_curve_to(p.cr, 250, 300, 130, 420, 150, 600);
        cairo_curve_to(p.cr, 180, 800, 90, 1100, 120, h + 10);
        cairo_line_to(p.cr, -10, h + 10);
        cairo_close_path(p.cr);
        p.shape(pal::red);
        // The folds close up as the cloth narrows: the fourth goes from x 220 at the top to 85 at
        // the hem, staying inside the edge, which goes from 320 to 120.
        for (int i = 0; i < 4; ++i)
            p.curve({40.0 + i * 60, 0}, {30.0 + i * 45, 300}, {20.0 + i * 30, 700},
                    {10.0 + i * 25, h}, pal::red.darker(0.2), 8);
        // The tie sits where the edge curves meet, at x 150 and y 600, and covers the join.
        p.box(90, 560, 110, 40, 18, pal::gold);
        p.restore();
        (void)x0;
    }
}

// The order is the depth: sky, light, stars and bunting first, then the curtains over the ends of
// the bunting, and the floor last over the hems. All places are fixed for 1920 x 1280.
void background(Pen& p) {
    cairo_t* cr = p.cr;
    fillVertical(cr, 0, 0, 1920, 1280, rgb(0xffe9a8), rgb(0xffc46b));
    fillRadial(cr, 960, 520, 900, pal::white.withAlpha(0.55), pal::white.withAlpha(0));
    // Spotlight beams and stars.
    for (int side : {-1, 1}) {
        // side mirrors the beam about x 960. On the right it runs from 1460 to 1600 at the top
        // down to 980 to 1160 at the bottom, starting and ending outside the picture.
        p.poly({{960.0 + side * 500, -20},
                {960.0 + side * 640, -20},
                {960.0 + side * 200, 1300},
                {960.0 + side * 20, 1300}});
        p.fill(pal::white.withAlpha(0.18));
    }
    Rng rng(55);
    for (int i = 0; i < 24; ++i)
        drawSparkle(p, rng.uniform(280, 1640), rng.uniform(80, 700), rng.uniform(8, 18),
                    pal::white.withAlpha(0.8));
    // Bunting across the top.
    p.curve({0, 40}, {600, 170}, {1320, 170}, {1920, 40}, pal::outline, 5);
    const Color flags[] = {pal::coral, pal::yellow, pal::teal, pal::purple, pal::pink};
    for (int i = 0; i < 17; ++i) {
        // t is the middle of one of 17 equal slots, so no flag is centred on the very edge. The
        // flag tops follow a parabola of their own and not the cord's curve, so reshaping one
        // means adjusting the other. The middle flag, i = 8, has t 0.5 and lands at (960, 167.4).
        double t = (i + 0.5) / 17, x = 1920 * t;
        double y = 40 + 4 * t * (1 - t) * 130 * 0.98;
        p.poly({{x - 34, y}, {x + 34, y}, {x, y + 70}});
        p.shape(flags[i % 5]);
    }
    curtains(p, 1920, 1280);
    // The stage floor the bucket stands on.
    p.box(-20, 1130, 1960, 170, 0, rgb(0xb35a3a));
    for (int i = 0; i < 12; ++i) p.seg(i * 170.0, 1130, i * 170.0 - 60, 1280, rgb(0x9a4a30), 5);
}

// The empty tube of the progress bar (frame "progressBg.png"): 134 wide, the tube 211 high at
// the bottom, a popcorn cap above it.
void progressFrame(Pen& p) {
    // The cap takes the upper 70 of the 281 units and the tube the other 211. The tube repeats the
    // box of progressBar(), moved down by 70, so that the two pictures line up; change both
    // together.
    const double top = 70;
    p.box(4, top + 4, 126, 203, 30, pal::white.withAlpha(0.7));
    // 42.2 is a fifth of 211, so the four marks divide the tube into five equal parts, counted
    // from the bottom. The first is at y 238.8 and the last at 112.2.
    for (int i = 1; i < 5; ++i)
        p.seg(14, top + 211 - i * 42.2, 34, top + 211 - i * 42.2, pal::outline.withAlpha(0.5), 4);
    p.rrect(4, top + 4, 126, 203, 30).line(pal::outline, 7);
    for (int i = 0; i < 3; ++i)
        drawPuff(p, 32 + i * 35, 42 - (i % 2) * 12, 50, static_cast<std::uint64_t>(i) + 90);
}

// The full bar (progressBar.png, 134 x 211): the game shows its bottom L/5.
void progressBar(Pen& p) {
    // The clip holds the fill, discs and marks inside the rounded tube, and the restore lifts it.
    cairo_save(p.cr);
    p.rrect(4, 4, 126, 203, 30);
    cairo_clip(p.cr);
    fillVertical(p.cr, 0, 0, 134, 211, pal::yellow.lighter(0.3), pal::orange);
    for (int i = 0; i < 9; ++i)
        p.disc(24 + (i % 3) * 43, 30 + (i / 3) * 70 + (i % 2) * 14, 14, pal::cream.withAlpha(0.85));
    for (int i = 1; i < 5; ++i)
        p.seg(4, 211 - i * 42.2, 130, 211 - i * 42.2, pal::white.withAlpha(0.6), 3);
    p.rrect(14, 12, 18, 180, 9).fill(pal::white.withAlpha(0.45));
    cairo_restore(p.cr);
    // The outline waits until the clip is gone, because its stroke lies half outside the path and
    // that half would be cut off.
    p.rrect(4, 4, 126, 203, 30).line(pal::outline, 7);
}

// The bucket (frame "popcorn.png"): centred on the bottom edge of the screen, so its top half
// shows; the rim is about 370 above its centre and the landed pieces rest on it.
void bucket(Pen& p) {
    // These repeat the 760 x 760 size given where the frame is rendered. The same body path is
    // built three times, since clipping uses it up: once to fill, once as the clip for the stripes
    // and once for the outline.
    const double w = 760, h = 760;
    p.oval(w / 2, 30, 350, 34, pal::outline.lighter(0.25));
    p.poly({{30, 30}, {730, 30}, {640, h - 4}, {120, h - 4}});
    p.shape(pal::white);
    cairo_save(p.cr);
    p.poly({{30, 30}, {730, 30}, {640, h - 4}, {120, h - 4}});
    cairo_clip(p.cr);
    // Stripes are 52 wide at the top with white gaps of 52 between them. They lean less than the
    // sides of the bucket: the last one reaches x 704 at the bottom, where the body ends at 640,
    // so the clip has to trim it.
    for (int i = 0; i < 7; ++i) {
        double bx = 40 + i * 104;
        p.poly({{bx, 30}, {bx + 52, 30}, {bx + 40, h}, {bx - 6, h}});
        p.fill(pal::red);
    }
    cairo_restore(p.cr);
    // The stripes have painted over the inner half of the first outline, so it is drawn again on
    // top.
    p.poly({{30, 30}, {730, 30}, {640, h - 4}, {120, h - 4}});
    p.line(pal::outline, 8);
    p.box(10, 14, 740, 40, 16, pal::red.darker(0.1));
    p.box(250, 120, 260, 150, 40, pal::yellow);
    textFit(p.cr, "POP!", 380, 195, 220, {Font::Latin, 80, pal::red, pal::outline, 4});
    drawStar(p, 200, 240, 30, pal::yellow);
    drawStar(p, 560, 240, 30, pal::yellow);
}

void photo(Pen& p) {
    // Pipsy at the movies with a full bucket of popcorn.
    fillVertical(p.cr, 0, 0, 1000, 640, pal::navy.lighter(0.1), pal::purple.darker(0.2));
    p.box(120, 40, 760, 300, 16, pal::skyBlue.lighter(0.3));
    drawStar(p, 300, 150, 50, pal::yellow);
    drawMoon(p, 600, 70, 160, 160);
    // The seats begin at y 470 and run past the bottom edge at 640. Pipsy, the bucket and the
    // loose popcorn follow in that order, each in front of what came before.
    for (int i = 0; i < 7; ++i) p.box(30 + i * 140, 470, 120, 200, 30, pal::red.darker(0.15));
    PipsyPose pose;
    pose.eyes = Eyes::Happy;
    pose.mouth = Mouth::Grin;
    pose.armL = 60;
    pose.armR = 60;
    drawPipsy(p, 500, 640, 300, pose);
    drawPopcornBucket(p, 560, 400, 160, 200, true);
    for (int i = 0; i < 6; ++i)
        drawPuff(p, 180 + i * 130, 420 - (i % 2) * 50, 50, static_cast<std::uint64_t>(i) + 30);
}

// The two part pictures are written under D, while the bones name them by the path without D.
// Renaming the folder through parts keeps both in step.
void writeHand(Pack& pack) {
    const std::string parts = "xiaoshoutishi_parts/";
    // A pointing hand, fingertip at (30, 24) of its 220 x 240 picture.
    pack.png(D + parts + "hand.png", render(
                                         220, 240,
                                         [](Pen& p) {
                                             // The origin is moved to the fingertip before
                                             // turning, so the tip stays at (30, 24) whatever the
                                             // angle, and the boxes below are measured from it.
                                             p.save();
                                             p.translate(30, 24);
                                             p.rotate(-35);
                                             p.box(-16, -6, 32, 120, 16, pal::white);
                                             p.box(-44, 90, 120, 130, 50, pal::white);
                                             p.box(20, 96, 32, 60, 16, pal::white);
                                             p.box(50, 110, 30, 56, 15, pal::white);
                                             p.box(-60, 140, 40, 60, 20, pal::white);
                                             p.box(-40, 206, 100, 40, 12, pal::teal);
                                             p.restore();
                                         },
                                         6)
                                         .get());
    // The yellow line is half as wide as the white one beneath it, which leaves a white rim of 4
    // units on both sides.
    pack.png(D + parts + "ring.png", render(200, 200, [](Pen& p) {
                                         p.circle(100, 100, 80).line(pal::white, 16);
                                         p.circle(100, 100, 80).line(pal::yellow, 8);
                                     }).get());
    using namespace arm;
    Armature a;
    a.name = "xiaoshoutishi";
    a.box[0] = -160;
    a.box[1] = -240;
    a.box[2] = 320;
    a.box[3] = 300;
    // The last two numbers of the hand are its fingertip as a fraction of the picture, with y
    // counted from the bottom: 30 / 220 is about 0.14 and (240 - 24) / 240 is 0.9. They must
    // change if the tip or the picture size in the drawing above changes.
    a.bones = {
        {"root", "", "", 0, 0, 0},
        {"ring", "root", parts + "ring.png", -100, 0, 0},
        {"hand", "root", parts + "hand.png", -40, -30, 1, 30.0 / 220, (240.0 - 24) / 240},
    };
    // The hand goes to (-68, -6) and shrinks to 0.92 at time 0.3, then is back by 0.45. Its last
    // key repeats the starting position at 0.8, the length of the animation, so a repeat starts
    // without a jump.
    Animation an{"dianjipipsa", 0.8, true, {}};
    an.tracks.push_back({"hand",
                         {{0, -40, -30, 0, 1, 1},
                          {0.3, -68, -6, {}, 0.92, 0.92},
                          {0.45, -40, -30, {}, 1, 1},
                          {0.8, -40, -30}}});
    // The ring is timed to the hand: its last value climbs from 0 to 230 at 0.3, when the hand is
    // at its lowest scale, and falls to 0 at 0.8 while the ring grows to 1.3.
    an.tracks.push_back({"ring",
                         {{0, {}, {}, {}, 0.3, 0.3, 0},
                          {0.3, {}, {}, {}, 0.4, 0.4, 230},
                          {0.8, {}, {}, {}, 1.3, 1.3, 0}}});
    // This copies an, so tracks pushed after this line would not reach the file.
    a.animations = {an};
    pack.text(D + "xiaoshoutishi.ExportJson", toJson({a}));
}

plist::Value colour(double r, double g, double b, double a) {
    plist::Value v = plist::Value::array();
    v.push(plist::Value::real(r))
        .push(plist::Value::real(g))
        .push(plist::Value::real(b))
        .push(plist::Value::real(a));
    return v;
}
}  // namespace

// A particle system plist (formats.md); used by the popcorn, shadow and jigsaw games.
plist::Value particleSystem(const std::string& texture, int maxParticles, double rate,
                            double duration, double life, double lifeVar, double angleVar,
                            double speed, double speedVar, double gravityY, double posVar,
                            double startSize, double endSize, const double startColor[4],
                            const double endColor[4]) {
    // Callers do not control everything: the angle is centred on 90, there is no sideways gravity,
    // both axes share posVar, and the start size varies by 30 percent, 19.2 for a size of 64. The
    // colour parameters are plain pointers, so the [4] is not checked and the caller must supply
    // four numbers.
    plist::Value v = plist::Value::dict();
    v.set("texture", texture);
    v.set("maxParticles", maxParticles);
    v.set("emissionRate", rate);
    v.set("duration", duration);
    v.set("life", life).set("lifeVariance", lifeVar);
    v.set("angle", 90.0).set("angleVariance", angleVar);
    v.set("speed", speed).set("speedVariance", speedVar);
    v.set("gravityX", 0.0).set("gravityY", gravityY);
    v.set("positionVarianceX", posVar).set("positionVarianceY", posVar);
    v.set("startSize", startSize).set("startSizeVariance", startSize * 0.3).set("endSize", endSize);
    v.set("startColor", colour(startColor[0], startColor[1], startColor[2], startColor[3]));
    v.set("endColor", colour(endColor[0], endColor[1], endColor[2], endColor[3]));
    v.set("additive", false);
    return v;
}

void addPopcornJobs(std::vector<Job>& jobs) {
    job(jobs, D + "BG.png",
        [](Pack& pack) { picture(pack, D + "BG.png", 1920, 1280, background, 6); });
    job(jobs, D + "popcornList.plist + progressBar.png", [](Pack& pack) {
        AtlasBuilder atlas;
        atlas.add("popcorn.png", render(760, 760, bucket, 6));
        // The height is the 70 of the cap plus the 211 of the tube.
        atlas.add("progressBg.png", render(134, 281, progressFrame, 5));
        atlas.add("pop1.png", render(
                                  120, 140, [](Pen& p) { drawKernel(p, 60, 70, 120, 0); }, 4));
        atlas.add("pop2.png", render(
                                  160, 150, [](Pen& p) { drawPuff(p, 80, 75, 150, 2); }, 3));
        atlas.add("pop3.png", render(
                                  104, 100, [](Pen& p) { drawPuff(p, 52, 50, 98, 3); }, 3));
        atlas.write(pack, D + "popcornList.plist", "popcornList.png");
        // Kept out of the atlas as a picture of its own, at the exact size progressBar() draws
        // for.
        picture(pack, D + "progressBar.png", 134, 211, progressBar);
    });
    job(jobs, D + "baomihua.png",
        [](Pack& pack) { picture(pack, D + "baomihua.png", 1000, 640, photo, 5); });
    job(jobs, D + "xiaoshoutishi.ExportJson", writeHand);
    job(jobs, D + "xing.plist", [](Pack& pack) {
        // The star is saved beside the plist, which names it without a folder. It is white, so a
        // tint multiplied onto it would show unchanged.
        pack.png(D + "particle_star.png", render(64, 64, [](Pen& p) {
                                              p.lw = 0;
                                              drawStar(p, 32, 34, 30, pal::white);
                                          }).get());
        // The stars go from yellow to a pink with alpha 0, so they fade out. At a rate of 140 for
        // a duration of 1.0 about 140 are released, which stays under the limit of 160; a higher
        // rate or longer duration needs a higher limit.
        const double c0[4] = {1, 0.9, 0.35, 1}, c1[4] = {1, 0.45, 0.65, 0};
        pack.plist(D + "xing.plist", particleSystem("particle_star.png", 160, 140, 1.0, 1.5, 0.4,
                                                    80, 560, 160, -650, 40, 64, 12, c0, c1));
    });
}

}  // namespace assets
