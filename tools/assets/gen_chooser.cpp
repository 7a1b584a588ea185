// World chooser (res/second_scene/image/scene/): hill, clouds, hanging stars, world icons.
#include "tools/assets/gen_common.h"

#include <cmath>

namespace assets {

using namespace art;

namespace {
// Queues the jobs that draw the world chooser's pictures: the hill, cloud banks, hanging clouds
// and stars, the round world icons and the slot shadows. Two helpers draw the parts that repeat,
// hanging for the string and world for the planet with its ribbon, and each takes a callback for
// what differs. The callbacks draw with the same pen and in the same coordinates as their helper.
// Drawing starts only when a job is called with a Pack.
const std::string& D = req::kChooserImage;
constexpr double kPi = 3.14159265358979323846;

// A string hanging from the top edge with a picture at its end.
void hanging(Pen& p, double w, double h, double bottomSize,
             const std::function<void(Pen&, double cx, double cy)>& thing) {
    // Leaves 6 units under the thing for its outline. With h 560 and bottomSize 240 the centre is
    // 560 - 120 - 6 = 434, and the bottom edge is at 554.
    const double cx = w / 2, cy = h - bottomSize / 2 - 6;
    // The string runs on to 0.3 of the size above the centre, past the thing's top edge. The thing
    // is painted afterwards and hides the end.
    p.seg(cx, 0, cx, cy - bottomSize * 0.3, pal::outline, 4);
    thing(p, cx, cy);
}

// A round world: a planet-island with things on it; `locked` worlds wear a "soon" ribbon.
void world(Pen& p, Color sea, Color land, const std::function<void(Pen&)>& things, bool locked,
           const std::string& label) {
    // The numbers here assume a 600 by 600 picture. This darker disc sits 18 units lower and shows
    // as a rim under the planet.
    p.disc(300, 318, 250, sea.darker(0.3));
    p.disc(300, 300, 250, sea);
    cairo_save(p.cr);
    // The land ovals are wider and reach lower than the planet, so they are clipped to its circle.
    p.circle(300, 300, 250);
    cairo_clip(p.cr);
    p.oval(300, 420, 260, 150, land);
    p.oval(300, 400, 200, 90, land.lighter(0.2));
    cairo_restore(p.cr);
    // Stroked again because the land has covered the inner half of the disc's outline.
    p.circle(300, 300, 250).line(pal::outline, 7);
    // Runs after the clip is lifted, so things may stick out over the planet's edge. The ribbon
    // and label follow with the same pen, so a callback should undo any transform it makes.
    things(p);
    p.shine(200, 140, 60, 30, 0.35);
    if (locked) {
        p.box(150, 470, 300, 80, 30, pal::purple);
        textFit(p.cr, label, 300, 510, 260, {Font::Latin, 48, pal::white, pal::outline, 3});
        // The upper half of a circle, stroked wide and dark and then narrower in grey, which
        // leaves a dark edge of 2.5 units on either side.
        p.arcPath(470, 140, 30, 180, 360).line(pal::outline, 10);
        p.arcPath(470, 140, 30, 180, 360).line(pal::grey, 5);
        // Painted after the shackle to cover both of its open ends.
        p.box(432, 136, 76, 62, 12, pal::yellow);
        p.disc(470, 162, 8, pal::outline);
    } else {
        p.box(150, 470, 300, 80, 30, pal::coral);
        textFit(p.cr, label, 300, 510, 260, {Font::Latin, 48, pal::white, pal::outline, 3});
    }
}
}  // namespace

// Appends four jobs, most of which write several files, so a job's label is not always a file
// name.
void addChooserJobs(std::vector<Job>& jobs) {
    job(jobs, D + "hillBg.png", [](Pack& pack) {
        picture(
            pack, D + "hillBg.png", 1920, 560,
            [](Pen& p) {
                // Painted from back to front: the far band, the near band, the path, then the
                // plants.
                drawHillBand(p, 1920, 560, 40, 150, 1, kPi, pal::grassLight, true);
                drawHillBand(p, 1920, 560, 230, 60, 2, 1.0, pal::grass, true);
                // A winding path and flowers.
                cairo_new_path(p.cr);
                // Starts 10 units below the 560 high picture so that the outline along the bottom
                // edge stays out of sight. The path is 120 wide there and about 60 at its far end,
                // which makes it recede.
                cairo_move_to(p.cr, 880, 570);
                cairo_curve_to(p.cr, 900, 420, 1080, 330, 1000, 180);
                cairo_line_to(p.cr, 940, 190);
                cairo_curve_to(p.cr, 1000, 330, 800, 420, 760, 570);
                cairo_close_path(p.cr);
                p.shape(pal::sand);
                // Clumps step 270 to the right and cycle through heights 420, 450 and 480. The
                // last argument, 20 to 26, differs for each clump.
                for (int i = 0; i < 7; ++i)
                    drawFlowers(p, 60 + i * 270, 420 + (i % 3) * 30, 150, 75,
                                static_cast<std::uint64_t>(i) + 20);
                drawTree(p, 120, 160, 150, 210, pal::forest);
                drawTree(p, 1680, 170, 150, 210, pal::grassDark);
                drawBush(p, 420, 270, 180, 100, pal::grassDark);
                drawBush(p, 1380, 280, 180, 100, pal::forest);
            },
            6);
    });
    job(jobs, D + "clouds and stars", [](Pack& pack) {
        // A wide bank of pale clouds behind the hill; only its top shows.
        picture(pack, D + "cloudBottom1.png", 2100, 800, [](Pen& p) {
            // Without an outline the overlapping discs merge into one bank instead of showing
            // their rings.
            p.lw = 0;
            for (int i = 0; i < 9; ++i) {
                // Radii cycle through 170, 210 and 250, and odd discs sit 50 higher. For i = 5 the
                // radius is 250 and the centre is at y 370, so the bank peaks at y 120.
                double cx = 120 + i * 235, r = 170 + (i % 3) * 40;
                p.disc(cx, 420 - (i % 2) * 50, r, pal::skyBlue.lighter(0.55));
            }
            // Fills everything from the discs' centre line to the bottom edge in the same colour,
            // closing the gaps between them.
            p.rrect(0, 420, 2100, 380, 0).fill(pal::skyBlue.lighter(0.55));
            // The centres are 240 apart and the discs 180 across, so the translucent puffs never
            // overlap into brighter patches.
            for (int i = 0; i < 8; ++i)
                p.disc(240 + i * 240, 300 - (i % 2) * 40, 90, pal::white.withAlpha(0.7));
        });
        picture(
            pack, D + "cloudBottom2.png", 900, 380,
            [](Pen& p) { drawCloudShape(p, 450, 200, 860, 330, pal::white); }, 6);
        // A cloud's side puffs reach about 0.36 w + 0.35 h from its centre and its low puffs
        // about 0.15 h below its flat bottom: the canvases leave room for both.
        picture(
            pack, D + "cloudUp.png", 400, 560,
            [](Pen& p) {
                hanging(p, 400, 560, 240, [](Pen& q, double cx, double cy) {
                    drawCloudShape(q, cx, cy, 320, 180, pal::white);
                });
            },
            5);
        picture(
            pack, D + "cloudUp1.png", 360, 500,
            [](Pen& p) {
                hanging(p, 360, 500, 220, [](Pen& q, double cx, double cy) {
                    drawCloudShape(q, cx, cy, 280, 160, pal::skyBlue.lighter(0.6));
                });
            },
            5);
        picture(
            pack, D + "star1.png", 170, 440,
            [](Pen& p) {
                // The face is placed relative to cx and cy, so it stays on the star if the canvas
                // or the size changes.
                hanging(p, 170, 440, 150, [](Pen& q, double cx, double cy) {
                    drawStar(q, cx, cy, 75, pal::yellow);
                    q.eye(cx - 18, cy + 4, 7);
                    q.eye(cx + 18, cy + 4, 7);
                    q.smile(cx, cy + 22, 20, 8);
                });
            },
            5);
        picture(
            pack, D + "star2.png", 170, 470,
            [](Pen& p) {
                hanging(p, 170, 470, 140, [](Pen& q, double cx, double cy) {
                    drawStar(q, cx, cy, 70, pal::gold);
                    q.eye(cx - 16, cy + 4, 7, true);
                    q.eye(cx + 16, cy + 4, 7, true);
                    q.smile(cx, cy + 22, 18, 8);
                });
            },
            5);
    });
    // The three icons must stay 600 by 600 to match the fixed coordinates in world.
    job(jobs, D + "world icons", [](Pack& pack) {
        picture(
            pack, D + "choose_android.png", 600, 600,
            [](Pen& p) {
                world(
                    p, pal::pink, pal::lilac,
                    [](Pen& q) {
                        drawCake(q, 170, 250, 150, 140);
                        drawJelly(q, 320, 240, 130, 130, pal::rose, 0);
                        for (int i = 0; i < 3; ++i) drawCookie(q, 210 + i * 90, 410, 28);
                    },
                    true, "SOON");
            },
            6);
        picture(
            pack, D + "choose2.png", 600, 600,
            [](Pen& p) {
                world(
                    p, pal::skyBlue, pal::grass,
                    [](Pen& q) {
                        drawHouse(q, 140, 230, 120, 150,
                                  {pal::cream, pal::coral, pal::brown, pal::skyBlue, Roof::Gable, 2,
                                   true});
                        drawHouse(q, 330, 250, 110, 130,
                                  {pal::sand, pal::blue, pal::red, pal::skyBlue, Roof::Round, 1});
                        drawTree(q, 250, 260, 90, 130, pal::grassDark);
                        drawPlanetariumDome(q, 400, 160, 110, 90, 0);
                        q.seg(300, 80, 300, 200, pal::outline, 5);
                        // The pennant begins 3 units right of the pole's middle, so its straight
                        // edge meets the pole.
                        q.poly({{303, 84}, {360, 100}, {303, 118}});
                        q.shape(pal::yellow);
                    },
                    false, "TOWN");
            },
            6);
        picture(
            pack, D + "choose3.png", 600, 600,
            [](Pen& p) {
                world(
                    p, pal::blue, pal::sand,
                    [](Pen& q) {
                        drawLighthouse(q, 160, 120, 110, 300);
                        drawBoat(q, 300, 260, 170, 120);
                        // Each arc spans about 45 units and the centres are 60 apart, which leaves
                        // gaps between the wave crests.
                        for (int i = 0; i < 4; ++i)
                            q.arcPath(230 + i * 60, 420, 24, 200, 340).line(pal::white, 5);
                    },
                    true, "SOON");
            },
            6);
    });
    job(jobs, D + "slot shadows", [](Pack& pack) {
        // The same shadow is written under three names.
        for (const char* n : {"leftShadow.png", "centreShadow.png", "rightShadow.png"}) {
            picture(pack, D + n, 600, 180, [](Pen& p) {
                cairo_save(p.cr);
                // The move must come before the scale; the other way round the centre would land
                // at y 27 instead of 90.
                cairo_translate(p.cr, 300, 90);
                // Flattens the circle of radius 295 to a half height of 88.5, which just fits the
                // 180 high picture.
                cairo_scale(p.cr, 1, 0.3);
                // Both ends use the same green and only the alpha falls to 0, so the edge fades
                // without a change of hue.
                fillRadial(p.cr, 0, 0, 295, pal::forest.withAlpha(0.45), pal::forest.withAlpha(0));
                cairo_restore(p.cr);
            });
        }
    });
}

}  // namespace assets
