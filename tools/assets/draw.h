// The drawing vocabulary of the pack: one palette, one flat cartoon style (solid fills, a
// soft plum outline, a white highlight), shapes, and text rendered from font files.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace assets::art {

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    Color mix(Color o, double t) const {
        return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
    }
    Color lighter(double t) const { return mix({1, 1, 1, a}, t); }
    Color darker(double t) const { return mix({0, 0, 0, a}, t); }
};

constexpr Color rgb(std::uint32_t hex, double a = 1) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, a};
}

// The one palette of the game.
namespace pal {
inline constexpr Color outline = rgb(0x4a3b5c);
inline constexpr Color white = rgb(0xffffff);
inline constexpr Color cream = rgb(0xfff4dc);
inline constexpr Color sky = rgb(0xa7ffee);  // title sky (167, 255, 238)
inline constexpr Color skyBlue = rgb(0x8fd8ff);
inline constexpr Color blue = rgb(0x4fa3f7);
inline constexpr Color deepBlue = rgb(0x3a6fd8);
inline constexpr Color navy = rgb(0x2f3d78);
inline constexpr Color night = rgb(0x26305e);
inline constexpr Color teal = rgb(0x2ec4b6);
inline constexpr Color mint = rgb(0xbbffe2);  // map 1 background (187, 255, 226)
inline constexpr Color grass = rgb(0x7fd36b);
inline constexpr Color grassLight = rgb(0xa8e67c);
inline constexpr Color grassDark = rgb(0x4fae57);
inline constexpr Color forest = rgb(0x3c8f4e);
inline constexpr Color yellow = rgb(0xffd84d);
inline constexpr Color gold = rgb(0xffb83d);
inline constexpr Color orange = rgb(0xff9a3d);
inline constexpr Color coral = rgb(0xff6f61);
inline constexpr Color red = rgb(0xe8484f);
inline constexpr Color pink = rgb(0xff9ec4);
inline constexpr Color rose = rgb(0xf25f8f);
inline constexpr Color purple = rgb(0x9b7bea);
inline constexpr Color lilac = rgb(0xcdb8ff);
inline constexpr Color brown = rgb(0xb97a4a);
inline constexpr Color darkBrown = rgb(0x7d5232);
inline constexpr Color tan = rgb(0xe8c38e);
inline constexpr Color sand = rgb(0xf6dfa8);
inline constexpr Color grey = rgb(0xc8c6d6);
inline constexpr Color darkGrey = rgb(0x7c7891);
inline constexpr Color skin = rgb(0xffd2ad);
inline constexpr Color skinDark = rgb(0xc98d63);
inline constexpr Color pipsy = rgb(0xffa64d);  // the mascot's fur
inline constexpr Color silhouette = rgb(0x3b3250);
}  // namespace pal

// An ARGB32 picture being drawn; owns its Cairo surface and context.
class Canvas {
  public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

  private:
    int width_, height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

struct Pt {
    double x, y;
};

// Drawing helpers around a Cairo context. `lw` is the outline width in current units.
class Pen {
  public:
    Pen(cairo_t* cr, double lineWidth) : cr(cr), lw(lineWidth) {}
    cairo_t* cr;
    double lw;

    // Paths (replace the current path).
    Pen& circle(double x, double y, double r);
    Pen& ellipse(double x, double y, double rx, double ry);
    Pen& rrect(double x, double y, double w, double h, double r);
    Pen& poly(std::initializer_list<Pt> pts, bool close = true);
    Pen& poly(const std::vector<Pt>& pts, bool close = true);
    Pen& star(double cx, double cy, double outer, double inner, int points, double rotation = 0);
    Pen& heart(double cx, double cy, double size);
    Pen& cloud(double cx, double cy, double w, double h);
    Pen& arcPath(double x, double y, double r, double a0, double a1);

    // Paint the current path: fill and outline; fill only; outline only.
    void shape(Color fill);
    void fill(Color fill);
    void line(Color c, double width);
    void line(Color c) { line(c, lw); }
    // A soft white highlight ellipse (for roundness).
    void shine(double x, double y, double rx, double ry, double alpha = 0.45);

    // Shorthands.
    void disc(double x, double y, double r, Color c) { circle(x, y, r).shape(c); }
    void oval(double x, double y, double rx, double ry, Color c) { ellipse(x, y, rx, ry).shape(c); }
    void box(double x, double y, double w, double h, double r, Color c) {
        rrect(x, y, w, h, r).shape(c);
    }
    void seg(double x0, double y0, double x1, double y1, Color c, double width);
    void curve(Pt a, Pt c1, Pt c2, Pt b, Color c, double width);

    // Cartoon face bits.
    void eye(double x, double y, double r, bool closedHappy = false);
    void smile(double x, double y, double w, double depth);
    void blush(double x, double y, double r);

    void save() { cairo_save(cr); }
    void restore() { cairo_restore(cr); }
    void translate(double x, double y) { cairo_translate(cr, x, y); }
    void rotate(double degrees);
    void scale(double sx, double sy) { cairo_scale(cr, sx, sy); }
};

// Fonts: loaded from their files through FreeType (no fontconfig), so output does not depend on
// the machine's font set. Latin: DejaVu Sans Bold; CJK: Droid Sans Fallback.
enum class Font { Latin, Cjk };

enum class Align { Left, Centre, Right };

struct TextStyle {
    Font font = Font::Latin;
    double size = 40;
    Color fill = pal::white;
    Color outline = pal::outline;
    double outlineWidth = 0;  // 0: no outline
    Align align = Align::Centre;
};

// Draws one line of text with its baseline at y.
void text(cairo_t* cr, const std::string& utf8, double x, double y, const TextStyle& style);
// Width of one line of text in current units.
double textWidth(cairo_t* cr, const std::string& utf8, Font font, double size);
// Draws text centred on (x, y) (vertically by the font's cap height), shrinking it to fit maxWidth.
void textFit(cairo_t* cr, const std::string& utf8, double x, double y, double maxWidth,
             TextStyle style);
// Fails with a plain message when a font file is missing (called once at start).
bool fontsAvailable(std::string& error);

// Gradient helpers.
void fillVertical(cairo_t* cr, double x, double y, double w, double h, Color top, Color bottom);
void fillRadial(cairo_t* cr, double cx, double cy, double r, Color inner, Color outer);

// A deterministic pseudo-random sequence (SplitMix64), seeded per picture.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    explicit Rng(const std::string& name);
    std::uint64_t next();
    double uniform(double lo, double hi);
    int range(int lo, int hi);  // inclusive

  private:
    std::uint64_t state_;
};

}  // namespace assets::art
