// Shared pictures (res/public/image/): buttons, the reward sequence's pictures, the loading
// animation and Pipsy's reactions.
#include "tools/assets/gen_common.h"

#include <cmath>

namespace assets {

using namespace art;

namespace {
constexpr double kPi = 3.14159265358979323846;
const std::string& D = req::kPublicImage;

// A round button: a coloured disc with a thick rim; `pressed` sinks it and darkens it.
void roundButton(Pen& p, double size, Color c, bool pressed,
                 const std::function<void(Pen&, double cx, double cy, double r)>& icon) {
    // The button is two discs, and `pressed` closes the gap between them. At size 150 the dark
    // base is centred at y 82.5; the raised face is at 70.5, which leaves 12 pixels of rim below
    // it, while the sunk face is at 75 + 6 = 81 and leaves 1.5.
    const double r = size * 0.42, cx = size / 2, cy = size / 2 - (pressed ? 0 : size * 0.03);
    p.disc(size / 2, size / 2 + size * 0.05, r, c.darker(0.35));
    const Color face = pressed ? c.darker(0.12) : c;
    p.disc(cx, cy + (pressed ? size * 0.04 : 0), r, face);
    if (!pressed) p.shine(cx - r * 0.35, cy - r * 0.5, r * 0.35, r * 0.18, 0.5);
    // The icon gets the face's own centre, so it sinks together with the face.
    icon(p, cx, cy + (pressed ? size * 0.04 : 0), r);
}

void backIcon(Pen& p, double cx, double cy, double r) {
    p.poly({{cx - r * 0.55, cy},
            {cx - r * 0.05, cy - r * 0.45},
            {cx - r * 0.05, cy - r * 0.18},
            {cx + r * 0.5, cy - r * 0.18},
            {cx + r * 0.5, cy + r * 0.18},
            {cx - r * 0.05, cy + r * 0.18},
            {cx - r * 0.05, cy + r * 0.45}});
    p.shape(pal::white);
}

// Both cards turn about the face centre. Each has its own save and restore, as otherwise the
// second rotation would add to the first and the white card would end at -6 instead of 8. The
// lilac card is drawn first so that the white one covers it.
void cardIcon(Pen& p, double cx, double cy, double r) {
    p.save();
    p.translate(cx, cy);
    p.rotate(-14);
    p.box(-r * 0.42, -r * 0.55, r * 0.74, r * 1.0, r * 0.1, pal::lilac);
    p.restore();
    p.save();
    p.translate(cx, cy);
    p.rotate(8);
    p.box(-r * 0.3, -r * 0.5, r * 0.74, r * 1.0, r * 0.1, pal::white);
    drawStar(p, r * 0.07, -r * 0.02, r * 0.24, pal::yellow);
    p.restore();
}

// The triangle reaches further right than left (0.5 r against 0.3 r) because its mass lies near
// the flat side. The mean x of the corners is about 0.03 r from cx, so it looks centred.
void playIcon(Pen& p, double cx, double cy, double r) {
    p.poly({{cx - r * 0.3, cy - r * 0.45}, {cx + r * 0.5, cy}, {cx - r * 0.3, cy + r * 0.45}});
    p.shape(pal::white);
}

// Pipsy in a 400 x 440 frame, feet near the bottom.
void pipsyFrame(Pack& pack, const std::string& base, int i, const PipsyPose& pose,
                const DrawFn& extra = {}) {
    // `i` is the frame number, counted from 1 by the callers. The extra drawing comes after Pipsy
    // and so lands on top; it is tested first because it is empty by default. The lambda holds
    // references to the arguments, so it is valid only while this call runs.
    picture(pack, req::frameName(D + base, i), 400, 440, [&](Pen& p) {
        drawPipsy(p, 200, 430, 360, pose);
        if (extra) extra(p);
    });
}

// The two small discs trail down to the left and keep their size. `scale` changes just the main
// disc and its glyph, which is how two frames give a pulsing bubble.
void bubble(Pen& p, double cx, double cy, double r, const std::string& glyph, double scale) {
    p.disc(cx - r * 0.9, cy + r * 1.1, r * 0.16, pal::white);
    p.disc(cx - r * 0.6, cy + r * 0.75, r * 0.24, pal::white);
    p.disc(cx, cy, r * scale, pal::white);
    textFit(p.cr, glyph, cx, cy, r * 1.2 * scale,
            {Font::Latin, r * 1.2 * scale, pal::purple, pal::outline, 0});
}

void rays(Pen& p, double size, int beams, Color c, double width, double phase) {
    const double cx = size / 2, cy = size / 2, r = size / 2;
    for (int i = 0; i < beams; ++i) {
        // Each beam has a slot of 2 pi / beams and fills the share `width` of it, as hw is half
        // the beam's angle. With 12 beams and width 0.9 a slot is 30 degrees and a beam 27; at
        // width 1 neighbours would touch.
        double a = 2 * kPi * i / beams + phase;
        double hw = width * kPi / beams;
        cairo_new_path(p.cr);
        cairo_move_to(p.cr, cx, cy);
        // cairo_arc adds a straight line from the current point, here the centre, to the start of
        // the arc, so closing the path completes the wedge.
        cairo_arc(p.cr, cx, cy, r, a - hw, a + hw);
        cairo_close_path(p.cr);
        // The alpha falls to 0 at radius r, so the beams fade out towards the picture's edge and
        // show no cut.
        cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, r * 0.1, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(g, 0, c.r, c.g, c.b, c.a);
        cairo_pattern_add_color_stop_rgba(g, 1, c.r, c.g, c.b, 0);
        cairo_set_source(p.cr, g);
        cairo_fill(p.cr);
        // The context holds its own reference to the pattern, so this drops ours and nothing piles
        // up over the loop.
        cairo_pattern_destroy(g);
    }
}
}  // namespace

// Registers one job per group of files. The text given to job() names the group and need not be a
// file that is written. The lambdas capture nothing, so they can run after this function has
// returned.
void addPublicJobs(std::vector<Job>& jobs) {
    job(jobs, D + "buttons", [](Pack& pack) {
        // The raised face is saved under the Began names and the sunk one under the Ended names.
        for (bool pressed : {false, true}) {
            picture(
                pack, D + (pressed ? "backEnded.png" : "backBegan.png"), 150, 150,
                [&](Pen& p) { roundButton(p, 150, pal::coral, pressed, backIcon); }, 5);
            picture(
                pack, D + (pressed ? "cardEnded.png" : "cardBegan.png"), 150, 150,
                [&](Pen& p) { roundButton(p, 150, pal::purple, pressed, cardIcon); }, 5);
        }
        picture(
            pack, D + "start.png", 240, 240,
            [](Pen& p) {
                roundButton(p, 240, pal::grass, false, [](Pen& q, double cx, double cy, double r) {
                    q.arcPath(cx, cy, r * 0.68, -60, 240).line(pal::white, r * 0.12);
                    playIcon(q, cx + r * 0.04, cy, r * 0.8);
                });
            },
            6);
    });

    job(jobs, D + "frame_ios.png", [](Pack& pack) {
        // A photo frame 1100 x 840 with a see-through 1000 x 640 window whose centre is 40 above
        // the frame's centre (the photo sits at y 680, the frame at 640).
        picture(
            pack, D + "frame_ios.png", 1100, 840,
            [](Pen& p) {
                p.box(6, 6, 1088, 828, 36, pal::white);
                // CLEAR erases to transparent whatever the fill colour, and just inside the path.
                // The operator must go back to OVER before the outline, which would otherwise be
                // erased from the frame too. The window spans y 60 to 700, so its centre is at 380
                // against the frame's 420.
                cairo_set_operator(p.cr, CAIRO_OPERATOR_CLEAR);
                p.rrect(50, 60, 1000, 640, 18).fill(pal::white);
                cairo_set_operator(p.cr, CAIRO_OPERATOR_OVER);
                p.rrect(50, 60, 1000, 640, 18).line(pal::outline, 6);
                for (int side : {-1, 1}) {
                    p.save();
                    p.translate(550 + side * 470, 40);
                    p.rotate(side * 30);
                    p.rrect(-70, -22, 140, 44, 6).fill(pal::yellow.withAlpha(0.85));
                    p.restore();
                }
                for (int i = 0; i < 5; ++i)
                    drawStar(p, 330 + i * 110, 770, i % 2 ? 22 : 30,
                             i % 2 ? pal::pink : pal::yellow);
            },
            6);
        // The video placeholder: the photo's size, invisible in the game (a dim card here).
        picture(pack, D + "shadow.png", 1000, 640, [](Pen& p) {
            p.lw = 0;
            p.box(0, 0, 1000, 640, 18, pal::outline.withAlpha(0.35));
            textFit(p.cr, "video", 500, 320, 400,
                    {Font::Latin, 90, pal::white.withAlpha(0.6), pal::outline, 0});
        });
    });

    job(jobs, D + "guang1-3.png", [](Pack& pack) {
        picture(pack, D + "guang1.png", 900, 900,
                [](Pen& p) { rays(p, 900, 12, pal::yellow.withAlpha(0.75), 0.9, 0); });
        picture(pack, D + "guang2.png", 900, 900,
                [](Pen& p) { rays(p, 900, 8, pal::white.withAlpha(0.7), 0.6, 0.2); });
        picture(pack, D + "guang3.png", 700, 700, [](Pen& p) {
            rays(p, 700, 16, pal::gold.withAlpha(0.55), 0.45, 0.1);
            for (int i = 0; i < 8; ++i) {
                double a = 2 * kPi * i / 8;
                drawSparkle(p, 350 + std::cos(a) * 250, 350 + std::sin(a) * 250, 26, pal::white);
            }
        });
    });

    job(jobs, D + "LoadingPlist.plist", [](Pack& pack) {
        AtlasBuilder atlas;
        const Color dots[] = {pal::coral, pal::orange, pal::yellow, pal::grass, pal::teal,
                              pal::blue,  pal::purple, pal::pink,   pal::red};
        for (int f = 0; f < 9; ++f) {
            atlas.add(req::frameName("loading", f + 1), render(360, 400, [&](Pen& p) {
                          for (int i = 0; i < 9; ++i) {
                              // Dot 0 is at the top, and as y grows downwards the others follow
                              // clockwise.
                              double a = -kPi / 2 + 2 * kPi * i / 9;
                              // How many frames ago dot i was the leading one; adding 9 keeps the
                              // left side of % from going negative. In frame f = 2, dot 2 has age
                              // 0 and radius 24, dot 1 has age 1 and radius 18, and dot 8 has age
                              // 3 and radius 14. From age 5 on the radius stays at 10 and the dot
                              // turns pale.
                              int age = (f - i + 9) % 9;
                              double r = age == 0 ? 24 : std::max(10.0, 20 - age * 2.0);
                              p.disc(180 + std::cos(a) * 120, 180 + std::sin(a) * 120, r,
                                     dots[i].withAlpha(age < 5 ? 1 : 0.45));
                          }
                          // One full sine turn over the nine frames, so the last leads back into
                          // the first without a jump.
                          drawBalloon(p, 180, 160 - std::sin(f * 2 * kPi / 9) * 12, 40, pal::red,
                                      40);
                          textFit(p.cr, "LOADING", 180, 370, 300,
                                  {Font::Latin, 40, pal::purple, pal::outline, 0});
                      }));
        }
        atlas.write(pack, D + "LoadingPlist.plist", "LoadingPlist.png");
    });

    job(jobs, D + "mascot reactions", [](Pack& pack) {
        // Shy (reaction 1).
        for (int i = 1; i <= 2; ++i) {
            // Each frame starts from a fresh default pose, so fields that are not set here keep
            // their defaults and nothing carries over from the frame before.
            PipsyPose s;
            s.handsOnFace = true;
            s.eyes = Eyes::Happy;
            s.mouth = Mouth::Wavy;
            s.blush = 1;
            s.tilt = i == 1 ? -4 : 5;
            s.tailWag = i == 1 ? 0 : 12;
            pipsyFrame(pack, "haixiu-", i, s, [&](Pen& p) {
                if (i == 2) {
                    p.heart(330, 110, 40).shape(pal::rose);
                    p.heart(360, 60, 26).shape(pal::pink);
                }
            });
        }
        // Hi (reaction 2): a wave.
        const double wave[] = {120, 165, 135, 170};
        for (int i = 1; i <= 4; ++i) {
            PipsyPose s;
            s.armR = wave[i - 1];
            s.mouth = i % 2 ? Mouth::Open : Mouth::Smile;
            s.tailWag = (i % 2) ? -10 : 10;
            pipsyFrame(pack, "hi-", i, s, [&](Pen& p) {
                for (int k = 0; k < 2; ++k)
                    p.arcPath(300, 150, 50 + k * 22, -60 + i * 5, -20 + i * 5).line(pal::teal, 6);
            });
        }
        // Laugh (reaction 3).
        for (int i = 1; i <= 2; ++i) {
            PipsyPose s;
            s.eyes = Eyes::Happy;
            s.mouth = Mouth::Grin;
            s.bounce = i == 1 ? 0 : 14;
            s.tilt = i == 1 ? -5 : 5;
            s.armL = s.armR = i == 1 ? 40 : 60;
            pipsyFrame(pack, "laugh-", i, s, [&](Pen& p) {
                TextStyle ha{Font::Latin, 46, pal::coral, pal::outline, 3};
                text(p.cr, "ha", i == 1 ? 60 : 70, i == 1 ? 90 : 70, ha);
                text(p.cr, "ha", i == 1 ? 340 : 330, i == 1 ? 70 : 100, ha);
            });
        }
        // Thinking (reaction 4).
        for (int i = 1; i <= 2; ++i) {
            PipsyPose s;
            s.handOnChin = true;
            s.eyes = Eyes::Side;
            s.mouth = Mouth::Small;
            s.tilt = i == 1 ? 0 : 4;
            pipsyFrame(pack, "sikao-", i, s,
                       [&](Pen& p) { bubble(p, 320, 70, 50, "?", i == 1 ? 0.85 : 1.0); });
        }
        // Talking loop.
        const Mouth talk[] = {Mouth::Small, Mouth::Open, Mouth::O};
        const double gestures[] = {25, 55, 35};
        for (int i = 1; i <= 3; ++i) {
            PipsyPose s;
            s.mouth = talk[i - 1];
            s.armR = gestures[i - 1];
            s.armL = 25 + (i == 2 ? 15 : 0);
            s.tailWag = (i - 2) * 8;
            pipsyFrame(pack, "shuohua-", i, s);
        }
        // Tap tap (popcorn intro): points up and nods.
        for (int i = 1; i <= 3; ++i) {
            // Frame 2 is the low point of the nod: the head tilts, the arm goes from 150 to 165
            // and the kernel drops by 10.
            PipsyPose s;
            s.armR = 150 + (i == 2 ? 15 : 0);
            s.tilt = i == 2 ? 6 : 0;
            s.mouth = i == 3 ? Mouth::Open : Mouth::Smile;
            s.eyes = i == 2 ? Eyes::Happy : Eyes::Open;
            pipsyFrame(pack, "diandian-", i, s, [&](Pen& p) {
                drawKernel(p, 330, 70 + (i == 2 ? 10 : 0), 60, 10);
                if (i != 1) drawSparkle(p, 280, 40, 14, pal::yellow);
            });
        }
        // Cheering (popcorn finale).
        for (int i = 1; i <= 3; ++i) {
            PipsyPose s;
            s.armL = s.armR = 140 + i * 10;
            s.bounce = (i - 1) * 14;
            s.eyes = Eyes::Happy;
            s.mouth = Mouth::Grin;
            s.tailWag = (i - 2) * 14;
            pipsyFrame(pack, "huanhu-", i, s, [&](Pen& p) {
                for (int k = 0; k < i + 1; ++k)
                    drawStar(p, 50 + k * 100, 60 + (k % 2) * 30, 18 + i * 3,
                             k % 2 ? pal::yellow : pal::pink);
            });
        }
    });

    job(jobs, D + "picture0001-0004 (flash)", [](Pack& pack) {
        // The camera flash: a white burst that fades (scaled over the whole screen by the game).
        const double alpha[] = {1.0, 0.85, 0.55, 0.2};
        for (int i = 1; i <= 4; ++i) {
            picture(
                pack, req::frameName(D + "picture", i), 480, 320,
                [&](Pen& p) {
                    // The corners lie about 288 from the centre, so a radius of 300 reaches them.
                    fillRadial(p.cr, 240, 160, 300, pal::white.withAlpha(alpha[i - 1]),
                               pal::yellow.lighter(0.6).withAlpha(alpha[i - 1] * 0.8));
                    cairo_rectangle(p.cr, 0, 0, 480, 320);
                    cairo_set_source_rgba(p.cr, 1, 1, 1, alpha[i - 1] * 0.6);
                    cairo_fill(p.cr);
                    if (i <= 3) {
                        p.lw = 0;
                        drawSparkle(p, 240, 160, 70 - i * 14, pal::white);
                        // The sparkles spread as the flash fades: the radii of the ellipse they
                        // lie on grow from 90 x 60 to 150 x 100, and it turns one radian per
                        // frame. Frame 4 has none.
                        for (int k = 0; k < 4; ++k)
                            drawSparkle(p, 240 + std::cos(k * kPi / 2 + i) * (60 + i * 30),
                                        160 + std::sin(k * kPi / 2 + i) * (40 + i * 20), 16,
                                        pal::yellow.withAlpha(0.8));
                    }
                },
                0);
        }
    });

    job(jobs, D + "tail0001-0004", [](Pack& pack) {
        // The flying card's sparkle trail; the top-right corner is where the card is.
        for (int i = 1; i <= 4; ++i) {
            picture(
                pack, req::frameName(D + "tail", i), 200, 200,
                [&](Pen& p) {
                    // A fixed seed per frame gives the same picture on each run.
                    Rng rng(100 + i);
                    for (int k = 0; k < 14; ++k) {
                        // t runs from 0 at the card to about 0.98 at the far end. Each frame moves
                        // the sparkles a quarter of a slot along, so one more step after frame 4
                        // would bring each to the next one's place, apart from the random offsets,
                        // and the loop closes.
                        double t = (k + (i - 1) * 0.25) / 14.0;
                        double x = 196 - t * 180 + rng.uniform(-14, 14),
                               y = 4 + t * 180 + rng.uniform(-14, 14);
                        double r = 20 * (1 - t) + 4;
                        Color c = k % 3 == 0 ? pal::yellow : (k % 3 == 1 ? pal::white : pal::pink);
                        drawSparkle(p, x, y, r, c.withAlpha(1 - t * 0.7));
                    }
                },
                2);
        }
    });
}

}  // namespace assets
