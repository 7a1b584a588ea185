/*
 * Draws short animated scenes with Cairo, turns each frame into planar 4:2:0 YUV bytes and makes a
 * jingle of the same length. renderVideoFrame and renderVideoFrames both go through FrameRenderer,
 * which looks the scene up by name in a table of drawing functions, runs it on its own surface,
 * puts the title on top and converts the pixels. A scene function gets the time and the progress
 * of the clip and works out its positions from these and from fixed hashes, so a frame can be
 * drawn without drawing the earlier ones. videoFrameCount ties the parts together: it sets the
 * progress, the size of the output and the length of the sound.
 */
#include "tools/assets/media/video.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "tools/assets/media/instruments.h"
#include "tools/assets/media/music.h"

namespace assets::media {

namespace {

// The scenes mix these with literal coordinates, such as 240 for the middle and floors that end at
// y = 320, so another frame size would mean laying the scenes out again.
constexpr double W = kVideoWidth;
constexpr double H = kVideoHeight;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};
// Splits 0xRRGGBB into the 0..1 channels Cairo expects: 0xffd54f gives 255/255 = 1.0, 213/255 =
// 0.835 and 79/255 = 0.310.
Rgb hex(unsigned v) {
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

void setColor(cairo_t* cr, unsigned v, double alpha = 1.0) {
    Rgb c = hex(v);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Paints the whole surface with a vertical gradient, so it has to be the first call of a scene;
// anything drawn before it would be covered.
void sky(cairo_t* cr, unsigned top, unsigned bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, H);
    Rgb a = hex(top), b = hex(bottom);
    cairo_pattern_add_color_stop_rgb(g, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(g, 1, b.r, b.g, b.b);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    // The context holds its own reference to the pattern after cairo_set_source, so this only
    // gives up the one taken at creation; without it each frame would leak a pattern.
    cairo_pattern_destroy(g);
}

void rect(cairo_t* cr, double x, double y, double w, double h, unsigned color, double alpha = 1.0) {
    setColor(cr, color, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Draws four quarter arcs clockwise from the top right corner; Cairo joins the end of one arc to
// the start of the next with a straight line, which makes the sides. Keep r at or below half the
// shorter side, or the corners overlap.
void rrect(cairo_t* cr, double x, double y, double w, double h, double r, unsigned color) {
    setColor(cr, color);
    // Starts without a current point, so that the first arc isn't joined by a line to whatever was
    // drawn before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Builds a unit circle under a scaled transform. It adds to the current path without clearing it,
// so it relies on the previous drawing step having ended in a fill or stroke, which empties the
// path.
void ellipse(cairo_t* cr, double x, double y, double rx, double ry, unsigned color,
             double alpha = 1.0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    // Restoring before the fill is fine because the path was already transformed when it was
    // built; cairo_restore brings back the matrix but leaves the path alone.
    cairo_restore(cr);
    setColor(cr, color, alpha);
    cairo_fill(cr);
}

void circle(cairo_t* cr, double x, double y, double r, unsigned color, double alpha = 1.0) {
    ellipse(cr, x, y, r, r, color, alpha);
}

// The round cap adds half the width beyond each end point. Cap and width stay set on the context,
// so a plain cairo_stroke later in the same scene also gets round ends, as the chute in "slide"
// does.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, unsigned color) {
    setColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

void triangle(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2,
              unsigned color) {
    setColor(cr, color);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A hilly strip from its wavy top edge down to the bottom of the frame. The edge is at y only on
// the left and ends 8 px higher on the right, so y is a rough level for placing feet, not an exact
// one.
void ground(cairo_t* cr, double y, unsigned color) {
    setColor(cr, color);
    cairo_move_to(cr, 0, y);
    cairo_curve_to(cr, W * 0.3, y - 18, W * 0.6, y + 14, W, y - 8);
    cairo_line_to(cr, W, H);
    cairo_line_to(cr, 0, H);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Ten rays 36 degrees apart turn at 0.8 rad/s. They run from 1.3 r to 1.7 r, so with r = 22 they
// start 28.6 px from the centre and leave a gap around the disc.
void sun(cairo_t* cr, double x, double y, double r, double t) {
    for (int i = 0; i < 10; ++i) {
        double a = t * 0.8 + i * 2 * kPi / 10;
        line(cr, x + std::cos(a) * r * 1.3, y + std::sin(a) * r * 1.3, x + std::cos(a) * r * 1.7,
             y + std::sin(a) * r * 1.7, 3, 0xffd54f);
    }
    circle(cr, x, y, r, 0xffca28);
}

// Here (x, y) is the centre of the left puff, not of the cloud. The rectangle fills the gaps below
// the three circles and gives a nearly flat base.
void cloud(cairo_t* cr, double x, double y, double s) {
    circle(cr, x, y, 16 * s, 0xffffff, 0.95);
    circle(cr, x + 18 * s, y - 8 * s, 20 * s, 0xffffff, 0.95);
    circle(cr, x + 38 * s, y, 15 * s, 0xffffff, 0.95);
    rect(cr, x, y, 38 * s, 15 * s, 0xffffff, 0.95);
}

// Walks ten corners in 36 degree steps, switching between the outer radius and 0.45 of it, which
// gives five points. The start at -90 degrees puts one point at the top, since y grows downwards.
void star(cairo_t* cr, double x, double y, double r, unsigned color, double alpha = 1.0) {
    setColor(cr, color, alpha);
    for (int i = 0; i < 10; ++i) {
        double a = -kPi / 2 + i * kPi / 5;
        double rr = (i % 2 == 0) ? r : r * 0.45;
        if (i == 0)
            cairo_move_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr);
        else
            cairo_line_to(cr, x + std::cos(a) * rr, y + std::sin(a) * rr);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Eyes and mouth only; the caller draws the head first. The smile is the lower part of a circle,
// from 27 to 153 degrees. The frown has its centre lower down and runs backwards from -27 to -153
// degrees, over the top of its circle.
void face(cairo_t* cr, double x, double y, double r, bool happy = true) {
    circle(cr, x - r * 0.35, y - r * 0.15, r * 0.12, 0x263238);
    circle(cr, x + r * 0.35, y - r * 0.15, r * 0.12, 0x263238);
    setColor(cr, 0x263238);
    // The lower bound keeps the mouth visible on small heads: r = 10 would give 1.0 and is raised
    // to 1.5.
    cairo_set_line_width(cr, std::max(1.5, r * 0.1));
    // cairo_arc draws a line from an existing current point to its start, so the path must be
    // empty here.
    cairo_new_path(cr);
    if (happy)
        cairo_arc(cr, x, y + r * 0.1, r * 0.4, 0.15 * kPi, 0.85 * kPi);
    else
        cairo_arc_negative(cr, x, y + r * 0.6, r * 0.35, -0.15 * kPi, -0.85 * kPi);
    cairo_stroke(cr);
}

// A round-headed person standing at (x, feet y); `wave` is the raised arm's angle.
void person(cairo_t* cr, double x, double y, double s, unsigned body, unsigned skin, double wave) {
    double headY = y - 78 * s;
    rrect(cr, x - 16 * s, y - 60 * s, 32 * s, 44 * s, 10 * s, body);
    line(cr, x - 8 * s, y - 18 * s, x - 10 * s, y, 6 * s, 0x37474f);
    line(cr, x + 8 * s, y - 18 * s, x + 10 * s, y, 6 * s, 0x37474f);
    line(cr, x - 14 * s, y - 52 * s, x - 28 * s, y - 28 * s, 5 * s, skin);
    double ax = x + 14 * s + std::cos(-kPi / 2 + wave) * 26 * s;
    double ay = y - 52 * s + std::sin(-kPi / 2 + wave) * 26 * s;
    line(cr, x + 14 * s, y - 52 * s, ax, ay, 5 * s, skin);
    circle(cr, x, headY, 18 * s, skin);
    face(cr, x, headY, 18 * s);
}

void note(cairo_t* cr, double x, double y, unsigned color, double alpha) {
    ellipse(cr, x, y, 7, 5, color, alpha);
    setColor(cr, color, alpha);
    cairo_set_line_width(cr, 2.5);
    cairo_move_to(cr, x + 6, y);
    cairo_line_to(cr, x + 6, y - 24);
    cairo_line_to(cr, x + 14, y - 18);
    cairo_stroke(cr);
}

// Here y is the base line and the walls go up from it. The roof overhangs by 10 px on each side
// and rises 0.55 w above the walls: with w = 130, h = 110 and y = 270 the walls end at 160 and the
// roof at 88.5.
void house(cairo_t* cr, double x, double y, double w, double h, unsigned wall, unsigned roof) {
    rect(cr, x, y - h, w, h, wall);
    triangle(cr, x - 10, y - h, x + w / 2, y - h - w * 0.55, x + w + 10, y - h, roof);
    rect(cr, x + w * 0.4, y - h * 0.45, w * 0.2, h * 0.45, 0x8d6e63);
    rect(cr, x + w * 0.12, y - h * 0.8, w * 0.2, h * 0.22, 0xbbdefb);
    rect(cr, x + w * 0.68, y - h * 0.8, w * 0.2, h * 0.22, 0xbbdefb);
}

// The titles' font, read straight from the Latin font the pack ships (no fontconfig lookup, so
// the same face on every machine that has the file). Made once, kept for the process.
cairo_font_face_t* titleFace() {
    // The initialiser runs once, and a null result is kept too, so a font that can't be opened
    // isn't tried again; title() then falls back to a font chosen by name.
    static cairo_font_face_t* face = []() -> cairo_font_face_t* {
        FT_Library lib = nullptr;
        FT_Face ft = nullptr;
        if (FT_Init_FreeType(&lib) != 0) return nullptr;
        for (const Font& f : fonts()) {
            // The first Latin font that opens wins, so the order of fonts() matters.
            if (f.coverage == "latin" && FT_New_Face(lib, f.source.c_str(), 0, &ft) == 0) break;
        }
        if (!ft) return nullptr;
        // The Cairo face goes on using the FreeType face, so neither that nor the library may be
        // released here.
        return cairo_ft_font_face_create_for_ft_face(ft, 0);
    }();
    return face;
}

// Draws text centred across the frame with its baseline at y. The text becomes a path that is
// first stroked dark and then filled white, which keeps it readable on light and dark scenes
// alike.
void title(cairo_t* cr, const std::string& text, double size, double y) {
    if (cairo_font_face_t* face = titleFace())
        cairo_set_font_face(cr, face);
    else
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // Centres the visible ink, not the advance width. With a width of 200 and a bearing of 4, the
    // origin is 4 px left of (W - 200) / 2, so the ink begins exactly there.
    double x = (W - ext.width) / 2 - ext.x_bearing;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    setColor(cr, 0x37474f);
    // The stroke lies half inside and half outside the letter edge, and the fill covers the inner
    // half: size 30 gives a stroke of 4.8 and a visible rim of 2.4 px.
    cairo_set_line_width(cr, size * 0.16);
    // Round joins prevent long spikes at the sharp corners of letters.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The plain cairo_stroke would drop the path that the fill below still needs.
    cairo_stroke_preserve(cr);
    setColor(cr, 0xffffff);
    cairo_fill(cr);
}

// Fixed pseudo-random numbers for scenery (stars, confetti), independent of the frame.
double fixedRandom(int i, int salt) {
    uint32_t h = uint32_t(i) * 2654435761u ^ uint32_t(salt) * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (h & 0xffff) / 65535.0;
}

using Scene = std::function<void(cairo_t*, double t, double p)>;

// The table that Video::scene is looked up in. Each function gets t in seconds and p running from
// 0 on the first frame to 1 on the last, and draws back to front, so the order of its calls
// decides what covers what. FrameRenderer keeps a pointer to an entry, which holds because the map
// is built once and never changed.
const std::map<std::string, Scene>& scenes() {
    static const std::map<std::string, Scene> all = {
        {"planetarium",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0x0b1a3a, 0x2a3a7a);
             for (int i = 0; i < 30; ++i) {
                 // Runs between 0 and 1, which keeps the alpha below between 0.3 and 1; the 1.7
                 // rad offset per star stops them from twinkling together.
                 double a = 0.5 + 0.5 * std::sin(t * 5 + i * 1.7);
                 star(cr, fixedRandom(i, 1) * W, 60 + fixedRandom(i, 2) * 150,
                      3 + 3 * fixedRandom(i, 3), 0xfff59d, 0.3 + 0.7 * a);
             }
             // The planet crosses from x = 60 to 420 on an arch that peaks at y = 100 halfway. The
             // ring is drawn first, so the disc hides its middle part.
             double px = 60 + 360 * p, py = 150 - 50 * std::sin(kPi * p);
             ellipse(cr, px, py, 30, 7, 0xffcc80);
             circle(cr, px, py, 16, 0xff8a65);
             rect(cr, 130, 250, 220, 70, 0xeceff1);
             setColor(cr, 0xffffff);
             // From pi to 2 pi is the upper half of the circle, as y grows downwards. The base at
             // 252 lies just inside the wall that starts at 250, so no gap shows.
             cairo_arc(cr, 240, 252, 95, kPi, 2 * kPi);
             cairo_fill(cr);
             rect(cr, 222, 280, 36, 40, 0x5c6bc0);
         }},
        {"singer",
         [](cairo_t* cr, double t, double) {
             sky(cr, 0x311b92, 0x6a1b9a);
             rect(cr, 0, 250, W, 70, 0x8d6e63);
             setColor(cr, 0xfff59d, 0.25);
             cairo_move_to(cr, 240, 0);
             cairo_line_to(cr, 170, 255);
             cairo_line_to(cr, 310, 255);
             cairo_close_path(cr);
             cairo_fill(cr);
             for (int side = 0; side < 2; ++side) {
                 double x0 = side == 0 ? 0 : W - 80;
                 rect(cr, x0, 0, 80, 260, 0xc62828);
                 for (int k = 0; k < 4; ++k)
                     line(cr, x0 + 10 + k * 20, 0, x0 + 10 + k * 20, 260, 3, 0x8e0000);
             }
             double x = 240 + 12 * std::sin(t * 4);
             person(cr, x, 262, 1.2, 0xec407a, 0xffcc80, 0.6 + 0.4 * std::sin(t * 6));
             line(cr, x - 20, 200, x - 16, 170, 3, 0x424242);
             circle(cr, x - 16, 168, 5, 0x9e9e9e);
             for (int i = 0; i < 5; ++i) {
                 // Each note loops through a phase from 0 to 1, a fifth of a cycle behind the
                 // next. At t = 1 note 3 has 0.6 + 0.6 = 1.2, so 0.2: it is 30 px up with alpha
                 // 0.8. It has faded out by the time the phase wraps, which hides the jump back.
                 double phase = std::fmod(t * 0.6 + i * 0.2, 1.0);
                 note(cr, x + 40 + i * 18 + 10 * std::sin(t * 3 + i), 220 - 150 * phase, 0xfff176,
                      1.0 - phase);
             }
         }},
        {"theatre",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0x4e342e, 0x3e2723);
             rect(cr, 40, 70, 400, 190, 0x1a237e);
             star(cr, 240, 120, 22, 0xffee58, 0.6 + 0.4 * std::sin(t * 5));
             circle(cr, 190, 180, 30, 0xfff9c4);
             face(cr, 190, 180, 30, true);
             circle(cr, 290, 180, 30, 0xb3e5fc);
             face(cr, 290, 180, 30, false);
             // The curtains finish opening at p = 0.625. Each starts 200 wide, so the two meet at
             // x = 240 and cover the 400 px stage, and ends 40 wide.
             double open = std::min(1.0, p * 1.6);
             double cw = 200 * (1.0 - 0.8 * open);
             rect(cr, 40, 70, cw, 190, 0xc62828);
             rect(cr, 440 - cw, 70, cw, 190, 0xc62828);
             for (int k = 0; k < 5; ++k) {
                 // Folds sit at fixed fractions of the curtain's width, so they bunch up as it
                 // opens: the first moves from 20 to 4 px off the outer edge.
                 line(cr, 40 + cw * (k + 0.5) / 5, 70, 40 + cw * (k + 0.5) / 5, 260, 2, 0x8e0000);
                 line(cr, 440 - cw * (k + 0.5) / 5, 70, 440 - cw * (k + 0.5) / 5, 260, 2, 0x8e0000);
             }
             rect(cr, 20, 60, 440, 16, 0xffb300);
             rect(cr, 0, 260, W, 60, 0x6d4c41);
         }},
        {"car",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0x81d4fa, 0xe1f5fe);
             sun(cr, 400, 70, 22, t);
             cloud(cr, 60 + 20 * p, 90, 1.0);
             cloud(cr, 250 - 15 * p, 70, 0.8);
             ground(cr, 215, 0x81c784);
             rect(cr, 0, 240, W, 45, 0x616161);
             for (int k = 0; k < 8; ++k) {
                 // Eight dashes 70 px apart repeat every 560 px. fmod keeps the sign of its first
                 // argument, so results can be negative; at t = 0.5 dash 0 gets -100 and is moved
                 // to 460. The limit of -60 leaves a 36 px dash time to slide fully off the left
                 // edge first.
                 double x = std::fmod(k * 70 - t * 200, 560.0);
                 if (x < -60) x += 560;
                 rect(cr, x, 260, 36, 5, 0xffffff);
             }
             // The body reaches 50 px to either side of cx, so the car starts completely outside
             // the left edge.
             double cx = -100 + 640 * p, cy = 255;
             rrect(cr, cx - 50, cy - 40, 100, 30, 10, 0xe53935);
             rrect(cr, cx - 28, cy - 62, 56, 26, 10, 0xe53935);
             rect(cr, cx - 22, cy - 57, 20, 16, 0xb3e5fc);
             rect(cr, cx + 2, cy - 57, 20, 16, 0xb3e5fc);
             for (double wx : {cx - 28, cx + 28}) {
                 circle(cr, wx, cy - 8, 13, 0x212121);
                 circle(cr, wx, cy - 8, 5, 0xbdbdbd);
                 double a = -t * 12;
                 line(cr, wx + std::cos(a) * 10, cy - 8 + std::sin(a) * 10, wx - std::cos(a) * 10,
                      cy - 8 - std::sin(a) * 10, 2, 0xbdbdbd);
             }
         }},
        {"seesaw",
         [](cairo_t* cr, double t, double) {
             sky(cr, 0x80deea, 0xe0f7fa);
             sun(cr, 70, 70, 20, t);
             ground(cr, 260, 0x9ccc65);
             triangle(cr, 240, 230, 215, 275, 265, 275, 0x6d4c41);
             double a = 0.28 * std::sin(t * 3);
             cairo_save(cr);
             // Moves the origin to the tip of the support, so that the rotation turns about the
             // pivot. Plank and riders are then placed relative to it and tilt as one, by at most
             // 0.28 rad or about 16 degrees.
             cairo_translate(cr, 240, 230);
             cairo_rotate(cr, a);
             rrect(cr, -150, -6, 300, 12, 5, 0xffa726);
             circle(cr, -125, -30, 22, 0x4fc3f7);
             face(cr, -125, -30, 22);
             circle(cr, 125, -30, 22, 0xf06292);
             face(cr, 125, -30, 22);
             cairo_restore(cr);
         }},
        {"slide",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0xb3e5fc, 0xe1f5fe);
             cloud(cr, 320, 80, 1.1);
             ground(cr, 275, 0xaed581);
             line(cr, 110, 120, 110, 280, 6, 0x8d6e63);
             line(cr, 140, 120, 140, 280, 6, 0x8d6e63);
             for (int k = 0; k < 6; ++k)
                 line(cr, 110, 140 + k * 25, 140, 140 + k * 25, 4, 0x8d6e63);
             setColor(cr, 0x29b6f6);
             cairo_set_line_width(cr, 14);
             cairo_move_to(cr, 140, 125);
             // These control points are repeated in the bez() calls below; change both together,
             // or the rider leaves the chute.
             cairo_curve_to(cr, 230, 130, 280, 270, 400, 272);
             cairo_stroke(cr);
             // The rider arrives at p = 0.8 and rests at the bottom for the remaining time.
             double s = std::min(1.0, p * 1.25);
             // Point on the Bezier curve at s.
             auto bez = [](double a, double b, double c, double d, double u) {
                 double v = 1 - u;
                 return v * v * v * a + 3 * v * v * u * b + 3 * v * u * u * c + u * u * u * d;
             };
             // At s = 0.5 this gives x = (140 + 3 * 230 + 3 * 280 + 400) / 8 = 258.75 and y =
             // 199.6. The ball is drawn 22 px higher so that it rides on the chute instead of
             // being centred in it.
             double x = bez(140, 230, 280, 400, s), y = bez(125, 130, 270, 272, s);
             circle(cr, x, y - 22, 18, 0xffb74d);
             face(cr, x, y - 22, 18);
             (void)t;
         }},
        {"fountain",
         [](cairo_t* cr, double t, double) {
             sky(cr, 0x90caf9, 0xe3f2fd);
             ground(cr, 240, 0x81c784);
             ellipse(cr, 240, 270, 150, 30, 0x90a4ae);
             ellipse(cr, 240, 266, 135, 22, 0x4fc3f7);
             rect(cr, 230, 180, 20, 86, 0xb0bec5);
             for (int i = 0; i < 40; ++i) {
                 // Forty drops spread evenly over one cycle make the jet look continuous; even and
                 // odd ones go to opposite sides.
                 double tau = std::fmod(t * 0.9 + i / 40.0, 1.0);
                 double dir = (i % 2 == 0) ? 1 : -1;
                 double vx = dir * (40 + fixedRandom(i, 5) * 80);
                 double x = 240 + vx * tau * 1.4;
                 // A parabola from the spout at 180: it peaks near y = 129 at tau = 0.39 and is
                 // down at 250, in the basin, when tau reaches 1 and the drop starts again.
                 double y = 180 - 260 * tau + 330 * tau * tau;
                 circle(cr, x, y, 3.5, 0x29b6f6, 0.9);
             }
         }},
        {"shopping",
         [](cairo_t* cr, double t, double) {
             sky(cr, 0xfff3e0, 0xffe0b2);
             rect(cr, 60, 90, 360, 190, 0xffffff);
             for (int k = 0; k < 9; ++k)
                 rect(cr, 50 + k * 42, 80, 42, 30, k % 2 ? 0xffffff : 0xef5350);
             rect(cr, 90, 140, 130, 90, 0xb3e5fc);
             rect(cr, 280, 150, 80, 130, 0x8d6e63);
             rect(cr, 0, 280, W, 40, 0xbcaaa4);
             // The absolute value turns the sine into bounces with a sharp turn at the bottom; a
             // plain sine would swing smoothly below the floor level too.
             double y = 230 - 40 * std::fabs(std::sin(t * 4));
             rrect(cr, 130, y - 50, 60, 60, 8, 0xab47bc);
             setColor(cr, 0x6a1b9a);
             cairo_set_line_width(cr, 4);
             cairo_new_path(cr);
             cairo_arc(cr, 160, y - 50, 16, kPi, 2 * kPi);
             cairo_stroke(cr);
             star(cr, 160, y - 22, 12, 0xffee58);
         }},
        {"dog",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0xb2ebf2, 0xe0f7fa);
             ground(cr, 250, 0x8bc34a);
             // The tail swings 0.6 rad to either side of a rest angle of 0.8, about its root at
             // (175, 205).
             double wag = 0.6 * std::sin(t * 14);
             line(cr, 175, 205, 175 - 30 * std::cos(wag + 0.8), 205 - 30 * std::sin(wag + 0.8), 8,
                  0xa1887f);
             ellipse(cr, 220, 215, 50, 28, 0xa1887f);
             for (double lx : {190.0, 205.0, 238.0, 252.0}) line(cr, lx, 230, lx, 262, 8, 0xa1887f);
             circle(cr, 275, 185, 26, 0xa1887f);
             ellipse(cr, 258, 170, 9, 18, 0x6d4c41);
             ellipse(cr, 292, 170, 9, 18, 0x6d4c41);
             face(cr, 275, 188, 22);
             circle(cr, 275, 198, 5, 0x3e2723);
             double bx = 330 + 90 * p, by = 250 - 70 * std::fabs(std::sin(t * 5));
             circle(cr, bx, by - 12, 12, 0xff7043);
         }},
        {"painter",
         [](cairo_t* cr, double, double p) {
             sky(cr, 0xfffde7, 0xfff9c4);
             rect(cr, 0, 270, W, 50, 0xd7ccc8);
             line(cr, 170, 280, 240, 90, 6, 0x8d6e63);
             line(cr, 310, 280, 240, 90, 6, 0x8d6e63);
             rect(cr, 130, 100, 220, 140, 0xffffff);
             const unsigned bands[] = {0xef5350, 0xffa726, 0xffee58, 0x66bb6a, 0x42a5f5, 0xab47bc};
             // The rainbow grows from the left end (pi) to the right end (2 pi) and is complete at
             // p = 0.83, leaving a moment to look at it.
             double end = kPi + kPi * std::min(1.0, p * 1.2);
             for (int i = 0; i < 6; ++i) {
                 setColor(cr, bands[i]);
                 cairo_set_line_width(cr, 9);
                 cairo_new_path(cr);
                 cairo_arc(cr, 240, 230, 95 - i * 10, kPi, end);
                 cairo_stroke(cr);
             }
             // The brush follows the end of the arcs at radius 70, midway between the outermost
             // band at 95 and the innermost at 45.
             double bx = 240 + std::cos(end) * 70, by = 230 + std::sin(end) * 70;
             line(cr, bx, by, bx + 30, by - 40, 5, 0x795548);
             circle(cr, bx, by, 6, 0x42a5f5);
         }},
        {"mouse",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0xefebe9, 0xd7ccc8);
             rect(cr, 0, 260, W, 60, 0xa1887f);
             triangle(cr, 40, 262, 110, 262, 110, 215, 0xffd54f);
             circle(cr, 85, 245, 5, 0xffb300);
             circle(cr, 100, 232, 4, 0xffb300);
             // The mouse runs left towards the cheese, which is why the tail is on the side of
             // larger x and the nose on the side of smaller x.
             double x = 430 - 230 * p, bob = 3 * std::sin(t * 20);
             setColor(cr, 0x9e9e9e);
             cairo_set_line_width(cr, 3);
             cairo_move_to(cr, x + 35, 245 + bob);
             cairo_curve_to(cr, x + 60, 230, x + 60, 260, x + 80, 240 + bob);
             cairo_stroke(cr);
             ellipse(cr, x, 240 + bob, 38, 22, 0x9e9e9e);
             circle(cr, x - 30, 225 + bob, 14, 0xbdbdbd);
             circle(cr, x - 30, 225 + bob, 8, 0xf8bbd0);
             circle(cr, x - 36, 242 + bob, 3, 0x212121);
             circle(cr, x - 40, 250 + bob, 3, 0xf06292);
         }},
        {"jelly",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0xfce4ec, 0xf8bbd0);
             rect(cr, 0, 260, W, 60, 0xffffff);
             ellipse(cr, 240, 262, 110, 16, 0xe0e0e0);
             // The wobble dies down to half its strength over the clip.
             double wob = 0.12 * std::sin(t * 11) * (1.0 - 0.5 * p);
             cairo_save(cr);
             // With the origin at the base, the scaling leaves the jelly standing on its plate.
             // Width and height change in opposite directions, 1.12 against 0.88 at the extreme,
             // so it seems to keep its volume.
             cairo_translate(cr, 240, 258);
             cairo_scale(cr, 1 + wob, 1 - wob);
             rrect(cr, -70, -110, 140, 110, 26, 0x66bb6a);
             rrect(cr, -70, -110, 140, 30, 14, 0x81c784);
             face(cr, 0, -55, 30);
             circle(cr, 0, -122, 12, 0xe53935);
             cairo_restore(cr);
         }},
        {"alpaca",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0xb3e5fc, 0xfff8e1);
             ground(cr, 240, 0xc5e1a5);
             double x = 200 + 40 * p, bob = 6 * std::sin(t * 4);
             for (int i = 0; i < 5; ++i)
                 circle(cr, x - 40 + i * 20, 205 + (i % 2) * 6, 24, 0xfff3e0);
             for (double lx : {x - 35, x - 15, x + 25, x + 45})
                 line(cr, lx, 225, lx, 268, 8, 0xffe0b2);
             // Neck, head, ears and face share bob while the body stays still. The neck's lower
             // end moves between 204 and 216, inside the body's last circle, so they stay joined.
             rrect(cr, x + 45, 120 + bob, 22, 90, 10, 0xfff3e0);
             ellipse(cr, x + 62, 118 + bob, 26, 20, 0xfff3e0);
             triangle(cr, x + 48, 100 + bob, x + 54, 80 + bob, x + 60, 100 + bob, 0xffe0b2);
             triangle(cr, x + 66, 100 + bob, x + 72, 80 + bob, x + 78, 100 + bob, 0xffe0b2);
             face(cr, x + 64, 120 + bob, 16);
         }},
        {"bread",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0xfff8e1, 0xffecb3);
             rect(cr, 0, 250, W, 70, 0x8d6e63);
             // The loaf grows from three quarters to full size by p = 0.67; scaling about the
             // table line at y = 250 makes it rise upwards only.
             double s = 0.75 + 0.25 * std::min(1.0, p * 1.5);
             cairo_save(cr);
             cairo_translate(cr, 240, 250);
             cairo_scale(cr, s, s);
             rrect(cr, -100, -90, 200, 90, 40, 0xd7a15a);
             for (int k = 0; k < 3; ++k)
                 line(cr, -50 + k * 45, -75, -30 + k * 45, -50, 5, 0xb07c3c);
             face(cr, 0, -35, 28);
             cairo_restore(cr);
             for (int i = 0; i < 3; ++i) {
                 // Three wisps a third of a cycle apart; alpha reaches 0 as the phase wraps, so
                 // the return to the start isn't seen.
                 double ph = std::fmod(t * 0.7 + i / 3.0, 1.0);
                 double x = 190 + i * 50, y = 150 - 90 * ph;
                 setColor(cr, 0xffffff, 1.0 - ph);
                 cairo_set_line_width(cr, 5);
                 cairo_move_to(cr, x, y);
                 cairo_curve_to(cr, x - 12, y - 15, x + 12, y - 25, x, y - 40);
                 cairo_stroke(cr);
             }
         }},
        {"cat",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0xe8eaf6, 0xc5cae9);
             rect(cr, 0, 260, W, 60, 0x9fa8da);
             double swing = 0.5 * std::sin(t * 4);
             setColor(cr, 0xff9800);
             cairo_set_line_width(cr, 10);
             cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
             // The tail starts inside the body ellipse, which is drawn next and hides the root.
             // Its tip swings 25 px either way.
             cairo_move_to(cr, 210, 250);
             cairo_curve_to(cr, 170, 240, 160 + 30 * swing, 200, 170 + 50 * swing, 170);
             cairo_stroke(cr);
             ellipse(cr, 240, 225, 45, 40, 0xff9800);
             circle(cr, 240, 160, 34, 0xffa726);
             triangle(cr, 212, 142, 218, 110, 236, 132, 0xffa726);
             triangle(cr, 268, 142, 262, 110, 244, 132, 0xffa726);
             face(cr, 240, 162, 28);
             for (int k = -1; k <= 1; ++k) {
                 line(cr, 222, 170 + k * 5, 195, 168 + k * 9, 1.5, 0x5d4037);
                 line(cr, 258, 170 + k * 5, 285, 168 + k * 9, 1.5, 0x5d4037);
             }
             double yx = 300 + 120 * p;
             circle(cr, yx, 248, 16, 0xe91e63);
             // Distance divided by radius is the angle of a ball rolling without slipping: the 120
             // px path at radius 16 turns it by 7.5 rad. Keep the divisor equal to the radius
             // drawn above.
             double a = yx / 16.0;
             line(cr, yx + std::cos(a) * 14, 248 + std::sin(a) * 14, yx - std::cos(a) * 14,
                  248 - std::sin(a) * 14, 2, 0xf8bbd0);
         }},
        {"rabbit",
         [](cairo_t* cr, double, double p) {
             sky(cr, 0xc8e6c9, 0xf1f8e9);
             ground(cr, 255, 0x66bb6a);
             for (int k = 0; k < 4; ++k) {
                 double x = 70 + k * 110;
                 triangle(cr, x - 7, 262, x + 7, 262, x, 292, 0xff7043);
                 line(cr, x, 262, x - 6, 250, 3, 0x388e3c);
                 line(cr, x, 262, x + 6, 250, 3, 0x388e3c);
             }
             double x = 60 + 360 * p;
             // Three hops of 120 px each, touching the ground at p = 0, 1/3, 2/3 and 1; at p = 1/6
             // the rabbit is at x = 120 and 70 px up.
             double y = 250 - 70 * std::fabs(std::sin(kPi * 3 * p));
             ellipse(cr, x, y - 25, 30, 24, 0xffffff);
             circle(cr, x + 26, y - 48, 20, 0xffffff);
             ellipse(cr, x + 18, y - 86, 7, 22, 0xffffff);
             ellipse(cr, x + 34, y - 84, 7, 22, 0xffffff);
             ellipse(cr, x + 18, y - 86, 3, 15, 0xf8bbd0);
             ellipse(cr, x + 34, y - 84, 3, 15, 0xf8bbd0);
             face(cr, x + 28, y - 48, 16);
             circle(cr, x - 30, y - 28, 8, 0xffffff);
         }},
        {"family",
         [](cairo_t* cr, double t, double) {
             sky(cr, 0xffe0b2, 0xfff3e0);
             ground(cr, 270, 0xa5d6a7);
             house(cr, 290, 270, 130, 110, 0xfff59d, 0xe57373);
             // The phase offsets of 0, 1 and 2 rad keep the three from waving in step.
             person(cr, 110, 272, 1.15, 0x42a5f5, 0xffcc80, 0.4 + 0.5 * std::sin(t * 6));
             person(cr, 175, 272, 1.05, 0xef5350, 0xffcc80, 0.4 + 0.5 * std::sin(t * 6 + 1));
             person(cr, 232, 272, 0.75, 0xffca28, 0xffcc80, 0.4 + 0.5 * std::sin(t * 6 + 2));
             double hy = 110 - 20 * std::sin(t * 2);
             circle(cr, 163, hy, 11, 0xe91e63);
             circle(cr, 181, hy, 11, 0xe91e63);
             triangle(cr, 153, hy + 4, 191, hy + 4, 172, hy + 26, 0xe91e63);
         }},
        {"neighbour",
         [](cairo_t* cr, double t, double) {
             sky(cr, 0x81d4fa, 0xe1f5fe);
             sun(cr, 240, 70, 20, t);
             ground(cr, 272, 0x9ccc65);
             house(cr, 30, 272, 120, 100, 0xffcc80, 0x8d6e63);
             house(cr, 330, 272, 120, 100, 0xb39ddb, 0x5c6bc0);
             for (int k = 0; k < 6; ++k) rect(cr, 190 + k * 18, 240, 8, 34, 0xffffff);
             rect(cr, 186, 250, 110, 6, 0xffffff);
             person(cr, 165, 280, 0.9, 0x26a69a, 0xffcc80, 0.5 + 0.6 * std::sin(t * 7));
             person(cr, 315, 280, 0.9, 0xff7043, 0x8d5524, 0.5 + 0.6 * std::sin(t * 7 + 2));
         }},
        {"pipsy",
         [](cairo_t* cr, double t, double) {
             sky(cr, 0xfff176, 0xffb74d);
             for (int i = 0; i < 30; ++i) {
                 // Each piece falls at its own speed of 60 to 100 px/s from its own start height,
                 // and fmod brings it back in at the top.
                 double y = std::fmod(fixedRandom(i, 7) * H + t * (60 + 40 * fixedRandom(i, 8)), H);
                 const unsigned colors[] = {0xe91e63, 0x42a5f5, 0x66bb6a, 0xab47bc, 0xffffff};
                 cairo_save(cr);
                 cairo_translate(cr, fixedRandom(i, 9) * W, y);
                 cairo_rotate(cr, t * 3 + i);
                 rect(cr, -4, -2, 8, 4, colors[i % 5]);
                 cairo_restore(cr);
             }
             double bounce = std::fabs(std::sin(t * 4));
             // Widest on landing: a bounce of 0 gives 1.12 wide and 1 / 1.12 = 0.89 tall, while
             // the top of the jump gives the plain shape. The inverse factor keeps the area
             // constant.
             double squash = 1.0 + 0.12 * (1.0 - bounce);
             double y = 250 - 60 * bounce;
             cairo_save(cr);
             cairo_translate(cr, 240, y);
             cairo_scale(cr, squash, 1.0 / squash);
             line(cr, -55, -50, -85, -80 - 20 * std::sin(t * 8), 8, 0xf57c00);
             line(cr, 55, -50, 85, -80 - 20 * std::sin(t * 8 + 3), 8, 0xf57c00);
             circle(cr, 0, -55, 60, 0xff9800);
             circle(cr, -22, -68, 16, 0xffffff);
             circle(cr, 22, -68, 16, 0xffffff);
             circle(cr, -20, -66, 8, 0x263238);
             circle(cr, 24, -66, 8, 0x263238);
             setColor(cr, 0x263238);
             cairo_set_line_width(cr, 5);
             cairo_new_path(cr);
             cairo_arc(cr, 0, -42, 22, 0.15 * kPi, 0.85 * kPi);
             cairo_stroke(cr);
             cairo_restore(cr);
         }},
        {"cinema",
         [](cairo_t* cr, double t, double) {
             sky(cr, 0x4a148c, 0x880e4f);
             rect(cr, 70, 70, 340, 150, 0xfafafa);
             double flick = 0.85 + 0.15 * std::sin(t * 40);
             rect(cr, 70, 70, 340, 150, 0xfff9c4, 0.5 * flick);
             for (int k = 0; k < 8; ++k) {
                 // Eight pictures 50 px apart repeat every 400 px. The test below drops those that
                 // would stick out of the screen, which spans 70 to 410; each is 30 wide, hence
                 // the limit of 380.
                 double x = std::fmod(k * 50 + t * 80, 400.0) + 40;
                 if (x > 70 && x < 380) rect(cr, x, 80, 30, 20, 0x90a4ae, 0.6);
             }
             // Popcorn bucket with popping kernels.
             triangle(cr, 190, 200, 290, 200, 275, 310, 0xffffff);
             triangle(cr, 190, 200, 205, 310, 275, 310, 0xffffff);
             for (int k = 0; k < 4; ++k) {
                 double x0 = 195 + k * 24;
                 triangle(cr, x0, 200, x0 + 12, 200, x0 + 10 + (k - 1.5) * 1.5, 310, 0xe53935);
             }
             for (int i = 0; i < 14; ++i)
                 circle(cr, 196 + i * 6.5, 196 - 8 * fixedRandom(i, 11), 9, 0xfff8e1);
             for (int i = 0; i < 10; ++i) {
                 double ph = std::fmod(t * 1.3 + i / 10.0, 1.0);
                 double dir = (i % 2 == 0) ? 1 : -1;
                 double x = 240 + dir * (20 + 60 * fixedRandom(i, 12)) * ph;
                 // A popped kernel rises about 45 px above the rim level, peaking at ph = 0.45,
                 // and has dropped to y = 210 when it starts again.
                 double y = 190 - 200 * ph + 220 * ph * ph;
                 circle(cr, x, y, 7, 0xfff8e1);
                 circle(cr, x + 3, y - 2, 4, 0xffe082);
             }
         }},
        {"intro",
         [](cairo_t* cr, double t, double p) {
             sky(cr, 0x26c6da, 0x5c6bc0);
             const unsigned colors[] = {0xef5350, 0xffa726, 0xffee58, 0x66bb6a,
                                        0x42a5f5, 0xab47bc, 0xec407a};
             for (int i = 0; i < 7; ++i) {
                 double start = 0.15 * i;
                 // Each ball starts 0.15 s after the one before and takes 0.6 s, so the last lands
                 // at 1.5 s. The clamp holds it above the frame at y = -30 until its turn and at
                 // 230 afterwards. At u = 0.5 it is at -30 + 260 * 0.75 - 60 * 0.075 = 160.5.
                 double u = std::clamp((t - start) / 0.6, 0.0, 1.0);
                 // Drop and bounce: an eased fall with a small rebound.
                 double fall = 1.0 - std::pow(1.0 - u, 2.0);
                 double rebound = u >= 1.0 ? 0.0 : std::sin(kPi * u) * 0.15 * u;
                 double y = -30 + (230 + 30) * fall - 60 * rebound;
                 double x = 75 + i * 55;
                 ellipse(cr, x, y, 22, 17, colors[i]);
                 ellipse(cr, x - 7, y - 6, 7, 4, 0xffffff, 0.6);
             }
             double s = std::min(1.0, p * 2.2);
             cairo_save(cr);
             // This translate, scale and translate back zooms about (W / 2, 140), so title() can
             // go on using ordinary frame coordinates. Full size is reached at p = 0.45.
             cairo_translate(cr, W / 2, 140);
             cairo_scale(cr, 0.3 + 0.7 * s, 0.3 + 0.7 * s);
             cairo_translate(cr, -W / 2, -140);
             title(cr, "Pebblox", 72, 165);
             cairo_restore(cr);
         }},
    };
    return all;
}

// Mixes in one byte at a time by xor and multiply, wrapping at 64 bits, so the order of letters
// counts. The unsigned char gives the same result whether plain char is signed or not, and unlike
// std::hash the value doesn't depend on the standard library.
uint64_t seedOf(const std::string& name) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ULL;
    return h;
}

}  // namespace

// Rounds to the nearest whole frame: at 10 frames per second, 2.46 s would give 25 frames.
int videoFrameCount(const Video& video) {
    return int(std::lround(video.seconds * kVideoFps));
}

namespace {

// Cairo ARGB32 (opaque) to planar 4:2:0 Y'CbCr, BT.601 limited range, chroma averaged over 2x2.
void toYuv420(const unsigned char* bgra, int stride, uint8_t* out) {
    const int w = kVideoWidth, h = kVideoHeight;
    uint8_t* yPlane = out;
    uint8_t* uPlane = out + size_t(w) * h;
    uint8_t* vPlane = uPlane + size_t(w / 2) * (h / 2);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = bgra + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
            // Cairo stores a pixel as a 32-bit word in native byte order, so blue comes first in
            // memory on little-endian machines, which this order assumes.
            int b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2];
            // The weights are scaled by 256 and 128 is the rounding half. White gives (220 * 255 +
            // 128) >> 8 = 219, plus 16 is 235, the top of the limited range; black gives 16.
            yPlane[size_t(y) * w + x] = uint8_t(16 + ((66 * r + 129 * g + 25 * b + 128) >> 8));
        }
    }
    for (int y = 0; y < h / 2; ++y) {
        const unsigned char* r0 = bgra + size_t(2 * y) * size_t(stride);
        const unsigned char* r1 = r0 + stride;
        for (int x = 0; x < w / 2; ++x) {
            int b = 0, g = 0, r = 0;
            // A chroma sample x covers pixels 2x and 2x + 1, which at 4 bytes each start at byte
            // 8x, in two neighbouring rows.
            for (const unsigned char* px :
                 {r0 + 8 * x, r0 + 8 * x + 4, r1 + 8 * x, r1 + 8 * x + 4}) {
                b += px[0];
                g += px[1];
                r += px[2];
            }
            // Sums of four pixels: divide by 4 inside the rounding.
            uPlane[size_t(y) * (w / 2) + x] =
                uint8_t(128 + ((-38 * r - 74 * g + 112 * b + 512) >> 10));
            vPlane[size_t(y) * (w / 2) + x] =
                uint8_t(128 + ((112 * r - 94 * g - 18 * b + 512) >> 10));
        }
    }
}

// Owns one surface and context, which are reused for all frames it renders. It keeps only a
// reference to the Video, which must therefore outlive it.
class FrameRenderer {
  public:
    explicit FrameRenderer(const Video& video) : video_(video) {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kVideoWidth, kVideoHeight);
        cr_ = cairo_create(surface_);
        const auto& all = scenes();
        auto it = all.find(video.scene);
        // An unknown scene name isn't an error: the pointer stays null and render() shows the
        // title on plain white.
        scene_ = it == all.end() ? nullptr : &it->second;
    }
    ~FrameRenderer() {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    // Writes frame f to out, which must have room for videoFrameBytes() bytes.
    void render(int f, uint8_t* out) {
        const int frames = videoFrameCount(video_);
        double t = double(f) / kVideoFps;
        // Dividing by frames - 1 makes the last frame exactly 1, so that animations reach their
        // end; a clip of one frame would divide by zero and uses 0.
        double p = frames > 1 ? double(f) / (frames - 1) : 0.0;
        // Undoes the transforms, colours and line settings a scene leaves behind, before the title
        // and the next frame are drawn.
        cairo_save(cr_);
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
        if (scene_) (*scene_)(cr_, t, p);
        cairo_restore(cr_);
        // The intro draws its own zooming title, so a second one is left out.
        if (video_.scene != "intro") title(cr_, video_.title, 30, 42);
        // Cairo may still hold pending drawing; the flush must come before the pixels are read
        // directly.
        cairo_surface_flush(surface_);
        toYuv420(cairo_image_surface_get_data(surface_), cairo_image_surface_get_stride(surface_),
                 out);
    }

  private:
    const Video& video_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    const Scene* scene_;
};

}  // namespace

// One byte per pixel for Y and a quarter each for U and V make 3/2: a 480x320 frame would take
// 153600 + 2 * 38400 = 230400 bytes.
size_t videoFrameBytes() {
    return size_t(kVideoWidth) * kVideoHeight * 3 / 2;
}

// Sets up a renderer for a single frame. The index counts from 0, and videoFrameCount(video) - 1
// is the last; for several frames renderVideoFrames avoids repeating the setup.
std::vector<uint8_t> renderVideoFrame(const Video& video, int index) {
    std::vector<uint8_t> out(videoFrameBytes());
    FrameRenderer(video).render(index, out.data());
    return out;
}

// Returns the whole clip in one buffer, with frame f at f * videoFrameBytes(). Memory grows with
// the length, and a clip that rounds to zero frames gives an empty vector.
std::vector<uint8_t> renderVideoFrames(const Video& video) {
    const int frames = videoFrameCount(video);
    std::vector<uint8_t> out(videoFrameBytes() * size_t(frames));
    FrameRenderer renderer(video);
    for (int f = 0; f < frames; ++f) renderer.render(f, out.data() + size_t(f) * videoFrameBytes());
    return out;
}

// Derives the music from the scene name and the length alone, so the same scene always asks for
// the same jingle, whatever its title says.
Pcm videoSoundTrack(const Video& video) {
    uint64_t seed = seedOf(video.scene);
    // The root takes the lowest three bits of the seed, giving 60 to 67, and the lead uses the
    // bits from 8 upwards, so the two choices don't simply follow each other.
    int root = 60 + int(seed % 8);
    static const int leads[3] = {gm::kMarimba, gm::kFlute, gm::kMusicBox};
    int lead = leads[(seed >> 8) % 3];
    // Uses the rounded frame count instead of video.seconds, so that the sound lasts as long as
    // the pictures do.
    double seconds = double(videoFrameCount(video)) / kVideoFps;
    Pcm pcm = composeJingle(seed, seconds, root, lead);
    // Cuts the jingle or pads it with silence to the exact number of samples, whatever length the
    // composer returned.
    pcm.samples.resize(size_t(std::lround(seconds * kAudioRate)), 0.0f);
    return pcm;
}

}  // namespace assets::media
