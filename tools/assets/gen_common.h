// Helpers shared by the area generators (gen_*.cpp).
#pragma once

#include "tools/assets/art/characters.h"
#include "tools/assets/art/things.h"
#include "tools/assets/draw.h"
#include "tools/assets/generator.h"
#include "tools/assets/pack.h"
#include "tools/assets/requirements.h"

#include <functional>
#include <string>

namespace assets {

using DrawFn = std::function<void(art::Pen&)>;

// A new w x h picture drawn by `fn` with the default outline width.
inline Surface render(int w, int h, const DrawFn& fn, double lineWidth = 4) {
    art::Canvas c(w, h);
    art::Pen p(c.cr(), lineWidth);
    fn(p);
    return keep(c);
}

// Draws and writes one picture file.
inline void picture(Pack& pack, const std::string& rel, int w, int h, const DrawFn& fn,
                    double lineWidth = 4) {
    Surface s = render(w, h, fn, lineWidth);
    pack.png(rel, s.get());
}

// The same surface with every pixel turned into `color`, keeping its coverage times `alpha`.
inline Surface silhouette(cairo_surface_t* src, art::Color color, double alpha = 1) {
    const int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    art::Canvas c(w, h);
    cairo_set_source_rgba(c.cr(), color.r, color.g, color.b, alpha);
    cairo_mask_surface(c.cr(), src, 0, 0);
    return keep(c);
}

// Copies `src` onto `dst`'s context at (x, y) (integer offsets copy pixels exactly).
inline void blit(cairo_t* cr, cairo_surface_t* src, double x, double y, double alpha = 1) {
    cairo_save(cr);
    cairo_set_source_surface(cr, src, x, y);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Adds a job.
inline void job(std::vector<Job>& jobs, const std::string& what, std::function<void(Pack&)> fn) {
    jobs.push_back({what, std::move(fn)});
}

// A particle system plist (formats.md), emitting upward with the given spread (gen_popcorn.cpp).
plist::Value particleSystem(const std::string& texture, int maxParticles, double rate,
                            double duration, double life, double lifeVar, double angleVar,
                            double speed, double speedVar, double gravityY, double posVar,
                            double startSize, double endSize, const double startColor[4],
                            const double endColor[4]);

// Content (y up, as the game places things) to picture (y down) for a picture of height h.
inline double flipY(double h, double y) {
    return h - y;
}

}  // namespace assets
