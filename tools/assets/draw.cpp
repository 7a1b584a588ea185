/*
 * Draws with Cairo for the asset tools: a canvas, shape paths, text, gradients and a repeatable
 * number source. Pen's path builders each replace the current path and return the pen, and
 * shape(), fill() or line() then paints and clears it. Text goes through setFont(), which takes
 * its face from a cache kept per thread, and is drawn as a path so that it can be both stroked and
 * filled. Angles passed in are degrees and grow clockwise, because y points down.
 */
#include "tools/assets/draw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <filesystem>
#include <memory>

namespace assets::art {

namespace {
constexpr double kPi = 3.14159265358979323846;

const char* kLatinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* kCjkFontFile = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// One FreeType library and face per thread and font: FreeType faces are not shared between
// threads, and each thread's Cairo font face wraps its own FT_Face.
struct ThreadFonts {
    FT_Library library = nullptr;
    FT_Face faces[2] = {nullptr, nullptr};
    cairo_font_face_t* cairoFaces[2] = {nullptr, nullptr};
    ~ThreadFonts() {
        for (int i = 0; i < 2; ++i) {
            if (cairoFaces[i]) cairo_font_face_destroy(cairoFaces[i]);
            // The FT_Face is released by Cairo's destroy callback below.
        }
        // The library stays alive until process exit: Cairo may still hold faces in its caches.
    }
};

// Runs when Cairo drops the last reference to the font face, so the FT_Face outlives any use Cairo
// still makes of it.
void releaseFace(void* face) {
    FT_Done_Face(static_cast<FT_Face>(face));
}

// Opens a font on first use in each thread and returns the cached face later. The result is
// borrowed: callers must not destroy it. A file that fails to load gives null and isn't cached, so
// the next call tries again.
cairo_font_face_t* fontFace(Font font) {
    thread_local ThreadFonts fonts;
    const int i = font == Font::Cjk ? 1 : 0;
    if (fonts.cairoFaces[i]) return fonts.cairoFaces[i];
    if (!fonts.library) FT_Init_FreeType(&fonts.library);
    const char* file = i == 1 ? kCjkFontFile : kLatinFontFile;
    if (FT_New_Face(fonts.library, file, 0, &fonts.faces[i]) != 0) return nullptr;
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(fonts.faces[i], 0);
    static const cairo_user_data_key_t key{};
    cairo_font_face_set_user_data(face, &key, fonts.faces[i], releaseFace);
    fonts.cairoFaces[i] = face;
    return face;
}

// Hinting is off so that glyph shapes and advances scale evenly with size, which textFit() relies
// on when it works out a smaller size from one measurement. The font stays set on cr, so callers
// wrap this in save and restore.
void setFont(cairo_t* cr, Font font, double size) {
    cairo_set_font_face(cr, fontFace(font));
    cairo_set_font_size(cr, size);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, opts);
    cairo_font_options_destroy(opts);
}

void setColor(cairo_t* cr, Color c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}
}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

Pen& Pen::circle(double x, double y, double r) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * kPi);
    cairo_close_path(cr);
    return *this;
}

// A unit circle drawn under a scale, which is undone before returning so that a later stroke has
// even width all round. rx and ry must not be 0: Cairo puts the context into an error state for a
// scale it can't invert.
Pen& Pen::ellipse(double x, double y, double rx, double ry) {
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
    return *this;
}

Pen& Pen::rrect(double x, double y, double w, double h, double r) {
    cairo_new_path(cr);
    // Larger radii would make the corners overlap: a 100x20 box asked for r = 30 gets 10 and
    // becomes a pill.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    return *this;
}

Pen& Pen::poly(std::initializer_list<Pt> pts, bool close) {
    return poly(std::vector<Pt>(pts), close);
}

Pen& Pen::poly(const std::vector<Pt>& pts, bool close) {
    cairo_new_path(cr);
    bool first = true;
    for (const Pt& p : pts) {
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
    if (close) cairo_close_path(cr);
    return *this;
}

// Alternates outer and inner radius, starting at the top. Five points give 10 corners 36 degrees
// apart; rotation turns them clockwise, in degrees.
Pen& Pen::star(double cx, double cy, double outer, double inner, int points, double rotation) {
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        double r = (i % 2 == 0) ? outer : inner;
        double a = -kPi / 2 + rotation * kPi / 180 + i * kPi / points;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return poly(pts);
}

Pen& Pen::heart(double cx, double cy, double s) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.05, cx - s * 0.45, cy - s * 0.75, cx, cy - s * 0.3);
    cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.75, cx + s * 0.9, cy - s * 0.05, cx,
                   cy + s * 0.45);
    cairo_close_path(cr);
    return *this;
}

Pen& Pen::cloud(double cx, double cy, double w, double h) {
    // A flat-bottomed cartoon cloud made of overlapping circles.
    cairo_new_path(cr);
    const double b = cy + h / 2;
    const double r1 = h * 0.42, r2 = h * 0.55, r3 = h * 0.38;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx - w / 2 + r3, b);
    // The arcs run from left to right over the top: left cap, two humps, right cap, joined by
    // straight lines. The taller hump's centre is r2 below b - h, so its top reaches the full
    // height h, and closing the path gives the flat base at b.
    cairo_arc(cr, cx - w / 2 + r3, b - r3, r3, kPi / 2, 3 * kPi / 2);
    cairo_arc(cr, cx - w * 0.18, b - h * 0.55, r1, kPi * 1.05, kPi * 1.85);
    cairo_arc(cr, cx + w * 0.08, b - h + r2, r2, kPi * 1.1, kPi * 1.9);
    cairo_arc(cr, cx + w / 2 - r3, b - r3, r3, -kPi / 2, kPi / 2);
    cairo_close_path(cr);
    return *this;
}

Pen& Pen::arcPath(double x, double y, double r, double a0, double a1) {
    cairo_new_path(cr);
    cairo_arc(cr, x, y, r, a0 * kPi / 180, a1 * kPi / 180);
    return *this;
}

void Pen::shape(Color c) {
    setColor(cr, c);
    // Keeps the path so that the outline can follow it. With lw at 0 or less the path is dropped
    // below instead, so both ways leave it empty.
    cairo_fill_preserve(cr);
    if (lw > 0) {
        setColor(cr, pal::outline);
        cairo_set_line_width(cr, lw);
        cairo_stroke(cr);
    } else {
        cairo_new_path(cr);
    }
}

void Pen::fill(Color c) {
    setColor(cr, c);
    cairo_fill(cr);
}

void Pen::line(Color c, double width) {
    setColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Pen::shine(double x, double y, double rx, double ry, double alpha) {
    ellipse(x, y, rx, ry);
    fill(pal::white.withAlpha(alpha));
}

void Pen::seg(double x0, double y0, double x1, double y1, Color c, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    line(c, width);
}

void Pen::curve(Pt a, Pt c1, Pt c2, Pt b, Color c, double width) {
    cairo_new_path(cr);
    cairo_move_to(cr, a.x, a.y);
    cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, b.x, b.y);
    line(c, width);
}

void Pen::eye(double x, double y, double r, bool closedHappy) {
    if (closedHappy) {
        cairo_new_path(cr);
        cairo_arc(cr, x, y + r * 0.3, r, kPi * 1.15, kPi * 1.85);
        line(pal::outline, r * 0.45);
        return;
    }
    ellipse(x, y, r * 0.8, r);
    fill(pal::outline);
    circle(x - r * 0.25, y - r * 0.35, r * 0.32);
    fill(pal::white);
}

void Pen::smile(double x, double y, double w, double depth) {
    cairo_new_path(cr);
    cairo_move_to(cr, x - w / 2, y);
    // Both control points lie depth below the ends, so the curve sinks to three quarters of it:
    // depth 8 dips 6.
    cairo_curve_to(cr, x - w / 4, y + depth, x + w / 4, y + depth, x + w / 2, y);
    line(pal::outline, std::max(1.0, w * 0.12));
}

void Pen::blush(double x, double y, double r) {
    ellipse(x, y, r, r * 0.6);
    fill(pal::rose.withAlpha(0.45));
}

void Pen::rotate(double degrees) {
    cairo_rotate(cr, degrees * kPi / 180);
}

void text(cairo_t* cr, const std::string& utf8, double x, double y, const TextStyle& style) {
    cairo_save(cr);
    setFont(cr, style.font, style.size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    double startX = x;
    if (style.align == Align::Centre)
        startX = x - ext.x_advance / 2;
    else if (style.align == Align::Right)
        startX = x - ext.x_advance;
    cairo_new_path(cr);
    cairo_move_to(cr, startX, y);
    cairo_text_path(cr, utf8.c_str());
    if (style.outlineWidth > 0) {
        setColor(cr, style.outline);
        // The stroke is centred on the glyph edge and the fill painted afterwards hides its inner
        // half, so twice the width leaves outlineWidth showing outside.
        cairo_set_line_width(cr, style.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    setColor(cr, style.fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

double textWidth(cairo_t* cr, const std::string& utf8, Font font, double size) {
    cairo_save(cr);
    setFont(cr, font, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, utf8.c_str(), &ext);
    cairo_restore(cr);
    return ext.x_advance;
}

// Here x, y is the middle of the text, not a point on the baseline as in text(), and the caller's
// style.align is ignored.
void textFit(cairo_t* cr, const std::string& utf8, double x, double y, double maxWidth,
             TextStyle style) {
    double w = textWidth(cr, utf8, style.font, style.size) + style.outlineWidth * 2;
    // Shrinks only: without an outline, text 580 wide at size 17 fits 290 at size 8.5.
    if (w > maxWidth && w > 0) style.size *= maxWidth / w;
    style.outlineWidth *= 1.0;
    style.align = Align::Centre;
    // Centre vertically on the cap height (about 0.72 of the size for both fonts).
    text(cr, utf8, x, y + style.size * 0.36, style);
}

// Checks the files first so that the message can name the packages, then loads both through
// fontFace(), which fills the cache of the calling thread alone.
bool fontsAvailable(std::string& error) {
    for (const char* f : {kLatinFontFile, kCjkFontFile}) {
        if (!std::filesystem::exists(f)) {
            error = std::string("font file ") + f +
                    " is missing (install the Debian packages fonts-dejavu-core and "
                    "fonts-droid-fallback)";
            return false;
        }
    }
    if (!fontFace(Font::Latin) || !fontFace(Font::Cjk)) {
        error = "a font file could not be loaded by FreeType";
        return false;
    }
    return true;
}

void fillVertical(cairo_t* cr, double x, double y, double w, double h, Color top, Color bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r, Color inner, Color outer) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

Rng::Rng(const std::string& name) {
    // FNV-1a of the name.
    std::uint64_t h = 1469598103934665603ull;
    // unsigned char keeps bytes above 127 from being sign-extended, so UTF-8 names hash alike on
    // every platform.
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    state_ = h;
}

// Steps the state by a fixed odd amount and scrambles a copy. The state itself thus visits all
// 2^64 values before it repeats.
std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Rng::uniform(double lo, double hi) {
    // The top 53 bits divided by 2^53 give a fraction from 0 up to but not including 1, exact
    // because a double holds 53 bits. A draw of 2^63 gives 0.5.
    return lo + (hi - lo) * (static_cast<double>(next() >> 11) / 9007199254740992.0);
}

// Both ends are included: range(3, 6) takes the draw modulo 4 and adds 3. hi must not be below lo;
// hi = lo - 1 would divide by zero.
int Rng::range(int lo, int hi) {
    return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
}

}  // namespace assets::art
