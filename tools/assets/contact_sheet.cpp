/*
 * Renders an asset tree into PNG pages for viewing. writeContactSheet() first gathers a sorted
 * list of items, one per atlas frame and one per loose picture, then draws the town map previews
 * one after another on the calling thread, and last lets worker threads take page numbers from a
 * shared counter. A page decodes its pictures, scales each into a grid cell over a checkerboard
 * and captions it. A picture that can't be read doesn't stop the run but becomes a line in the
 * shared error list.
 */
#include "tools/assets/contact_sheet.h"

#include "tools/assets/draw.h"
#include "tools/assets/pack.h"
#include "tools/assets/plist.h"
#include "tools/assets/png_io.h"
#include "tools/assets/requirements.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace assets {

namespace fs = std::filesystem;
using namespace art;

namespace {

constexpr int kCols = 8, kRows = 6;
constexpr int kCellW = 300, kCellH = 262;
constexpr int kHeader = 96, kMargin = 20;
constexpr int kThumbW = 280, kThumbH = 190;
constexpr int kPageW = kMargin * 2 + kCols * kCellW;
constexpr int kPageH = kHeader + kMargin + kRows * kCellH;

// One thumbnail to draw. The rectangle, source size and offsets count only when frame is set; for
// a whole picture drawPage() takes the size from the decoded image.
struct Item {
    std::string label;   // path, or atlas path + "#" + frame
    std::string source;  // the PNG to read
    bool frame = false;
    int x = 0, y = 0, w = 0, h = 0;  // frame rectangle in the texture
    int sourceW = 0, sourceH = 0, offX = 0, offY = 0;
};

// Builds the item list in two passes, because a PNG can be told apart as an atlas texture only
// after all plists have been read. Plists that can't be parsed, or that lack a texture string or a
// frames dictionary, are passed over without a message.
std::vector<Item> collect(const fs::path& root) {
    std::vector<std::string> pngs, plists;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file()) continue;
        std::string rel = fs::relative(it->path(), root).generic_string();
        if (rel.ends_with(".png"))
            pngs.push_back(rel);
        else if (rel.ends_with(".plist"))
            plists.push_back(rel);
    }
    std::vector<Item> items;
    std::set<std::string> textures;
    for (const std::string& rel : plists) {
        std::string err;
        auto v = plist::read(root / rel, err);
        if (!v || !v->isDict()) continue;
        const plist::Value* tex = v->find("texture");
        const plist::Value* frames = v->find("frames");
        if (!tex || tex->kind() != plist::Value::Kind::String || !frames || !frames->isDict())
            continue;
        std::string dir = fs::path(rel).parent_path().generic_string();
        std::string texRel = dir.empty() ? tex->str() : dir + "/" + tex->str();
        // Noted so that the second pass leaves the texture out as a whole picture. The match is on
        // the exact text, so this path has to be spelled like the relative paths collected above.
        textures.insert(texRel);
        for (const auto& entry : frames->entries()) {
            // Named, not structured bindings: clang 14 cannot capture those in the lambda.
            const auto& name = entry.first;
            const auto& f = entry.second;
            if (!f.isDict()) continue;
            auto get = [&](const char* k, int def) {
                const plist::Value* x = f.find(k);
                return x && x->asInteger() ? static_cast<int>(*x->asInteger()) : def;
            };
            Item it;
            it.label = rel + "#" + name;
            it.source = texRel;
            it.frame = true;
            it.x = get("x", 0);
            it.y = get("y", 0);
            it.w = get("w", 0);
            it.h = get("h", 0);
            it.sourceW = get("sourceW", it.w);
            it.sourceH = get("sourceH", it.h);
            it.offX = get("offsetX", 0);
            it.offY = get("offsetY", 0);
            items.push_back(it);
        }
    }
    for (const std::string& rel : pngs)
        if (!textures.count(rel)) items.push_back({rel, rel});
    // Directory order differs between systems, so sorting is what makes page contents repeatable.
    // It also keeps the frames of one atlas together, which suits the per-page image cache in
    // drawPage().
    std::sort(items.begin(), items.end(),
              [](const Item& a, const Item& b) { return a.label < b.label; });
    return items;
}

// Draws the light and dark squares that make transparent parts of a picture visible. 280 by 190
// needs 18 columns and 12 rows of 16-pixel squares, so the last ones stick out and the clip cuts
// them off.
void checker(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.93, 0.93, 0.96);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.84, 0.84, 0.89);
    for (int j = 0; j * 16 < h; ++j)
        for (int i = 0; i * 16 < w; ++i)
            if ((i + j) % 2) cairo_rectangle(cr, x + i * 16, y + j * 16, 16, 16);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Draws items[first, last) as one page. The range must not be empty, as the subtitle reads
// items[first] and items[last - 1]. Runs on several threads at once: the canvas and cache are
// local, the items are only read, and errors is touched under errMutex.
void drawPage(const fs::path& root, const std::vector<Item>& items, size_t first, size_t last,
              int page, int pages, const fs::path& outFile, std::vector<std::string>& errors,
              std::mutex& errMutex) {
    Canvas c(kPageW, kPageH);
    cairo_t* cr = c.cr();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    fillVertical(cr, 0, 0, kPageW, kHeader - 10, pal::teal.lighter(0.2), pal::teal);
    TextStyle title{Font::Latin, 34, pal::white, pal::outline, 0, Align::Left};
    text(cr,
         "Pebblox assets - contact sheet " + std::to_string(page) + " / " + std::to_string(pages),
         kMargin, 44, title);
    TextStyle sub{Font::Latin, 20, pal::white.withAlpha(0.92), pal::outline, 0, Align::Left};
    text(cr, items[first].label + "   ...   " + items[last - 1].label, kMargin, 76, sub);

    std::map<std::string, std::optional<Image>> cache;
    for (size_t i = first; i < last; ++i) {
        const Item& it = items[i];
        const int col = static_cast<int>((i - first) % kCols),
                  row = static_cast<int>((i - first) / kCols);
        // For the eleventh item of a page, i - first = 10 gives column 2, row 1, so the cell
        // starts at x = 20 + 2 * 300 = 620, y = 96 + 10 + 262 = 368 and the thumbnail at 630, 374.
        const double cx = kMargin + col * kCellW, cy = kHeader + kMargin / 2 + row * kCellH;
        const double tx = cx + (kCellW - kThumbW) / 2.0, ty = cy + 6;
        checker(cr, tx, ty, kThumbW, kThumbH);
        auto& img = cache[it.source];
        if (!img) {
            std::string err;
            img = decodePng(root / it.source, err);
            if (!img) {
                std::lock_guard lock(errMutex);
                errors.push_back((root / it.source).string() + ": contact sheet: " + err);
            }
        }
        int pw = 0, ph = 0;
        if (img) {
            Surface full(imageToSurface(*img));
            // The picture as the game sees it: a frame is shown at its untrimmed size.
            int sx = 0, sy = 0, sw = img->width, sh = img->height, ox = 0, oy = 0;
            pw = img->width;
            ph = img->height;
            if (it.frame) {
                sx = it.x;
                sy = it.y;
                sw = it.w;
                sh = it.h;
                ox = it.offX;
                oy = it.offY;
                pw = it.sourceW;
                ph = it.sourceH;
            }
            // Shrinks to fit but never enlarges, and max(1, ...) avoids dividing by zero for an
            // empty size. A 560x190 picture gets k = min(1, 0.5, 1) = 0.5 and is drawn 280x95,
            // centred in the thumbnail.
            double k = std::min({1.0, kThumbW / static_cast<double>(std::max(1, pw)),
                                 kThumbH / static_cast<double>(std::max(1, ph))});
            double dw = pw * k, dh = ph * k;
            double dx = tx + (kThumbW - dw) / 2, dy = ty + (kThumbH - dh) / 2;
            cairo_save(cr);
            cairo_rectangle(cr, dx, dy, dw, dh);
            cairo_set_source_rgba(cr, 0.3, 0.2, 0.5, 0.5);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_translate(cr, dx, dy);
            cairo_scale(cr, k, k);
            // Limits painting to the frame's own pixels; otherwise its neighbours in the texture
            // would show in the trimmed margin.
            cairo_rectangle(cr, ox, oy, sw, sh);
            cairo_clip(cr);
            // Shifts the texture so that its pixel (sx, sy) lands on (ox, oy). With x = 100 and
            // offsetX = 6 the texture starts at -94, and its column 100 is drawn at 6.
            cairo_set_source_surface(cr, full.get(), ox - sx, oy - sy);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
            cairo_restore(cr);
        } else {
            TextStyle bad{Font::Latin, 22, pal::red, pal::outline, 0, Align::Centre};
            text(cr, "does not decode", tx + kThumbW / 2.0, ty + kThumbH / 2.0, bad);
        }
        std::string label = it.label;
        std::string dir, name = label;
        // A frame name may hold slashes, so '#' is tried first: ui/a.plist#b.png splits into
        // ui/a.plist# and b.png.
        auto cut = label.rfind('#');
        if (cut == std::string::npos) cut = label.rfind('/');
        if (cut != std::string::npos) {
            dir = label.substr(0, cut + 1);
            name = label.substr(cut + 1);
        }
        TextStyle ns{Font::Latin, 17, pal::outline, pal::outline, 0, Align::Centre};
        textFit(cr, name, cx + kCellW / 2.0, ty + kThumbH + 18, kCellW - 10, ns);
        TextStyle ds{Font::Latin, 12, pal::darkGrey, pal::outline, 0, Align::Centre};
        textFit(cr, dir + "  " + std::to_string(pw) + "x" + std::to_string(ph), cx + kCellW / 2.0,
                ty + kThumbH + 42, kCellW - 10, ds);
    }
    Pack out(outFile.parent_path());
    out.png(outFile.filename().string(), c);
    for (const auto& e : out.errors()) {
        std::lock_guard lock(errMutex);
        errors.push_back(e);
    }
}

// A picture of the tree by reference: a file path, or "atlas.plist#frame" (untrimmed).
Surface loadRef(const fs::path& root, const std::string& ref) {
    std::string err;
    auto hash = ref.find('#');
    if (hash == std::string::npos) {
        auto img = decodePng(root / ref, err);
        return img ? Surface(imageToSurface(*img)) : Surface();
    }
    const std::string atlas = ref.substr(0, hash), frame = ref.substr(hash + 1);
    auto v = plist::read(root / atlas, err);
    if (!v || !v->isDict()) return {};
    const plist::Value* tex = v->find("texture");
    const plist::Value* frames = v->find("frames");
    if (!tex || !frames) return {};
    const plist::Value* f = frames->find(frame);
    if (!f || !f->isDict()) return {};
    auto get = [&](const char* k, int def) {
        const plist::Value* x = f->find(k);
        return x && x->asInteger() ? static_cast<int>(*x->asInteger()) : def;
    };
    auto img = decodePng(root / fs::path(atlas).parent_path() / tex->str(), err);
    if (!img) return {};
    Surface full(imageToSurface(*img));
    const int w = get("w", 1), h = get("h", 1);
    // The canvas has the untrimmed size, so anchors that drawMapPreview() computes from the
    // surface size match the picture before trimming. The offsets work as in drawPage().
    Canvas c(std::max(1, get("sourceW", w)), std::max(1, get("sourceH", h)));
    cairo_rectangle(c.cr(), get("offsetX", 0), get("offsetY", 0), w, h);
    cairo_clip(c.cr());
    cairo_set_source_surface(c.cr(), full.get(), get("offsetX", 0) - get("x", 0),
                             get("offsetY", 0) - get("y", 0));
    cairo_paint(c.cr());
    return keep(c);
}

// One page showing a whole town map as the game lays it out after its entrance (content at
// offset 0, half size), with the place rectangles outlined and numbered.
void drawMapPreview(const fs::path& root, const req::MapGeometry& g, int index,
                    const fs::path& outFile, std::vector<std::string>& errors,
                    std::mutex& errMutex) {
    constexpr double k = 0.5;
    constexpr int W = 3840, H = 1280;
    Canvas c(static_cast<int>(W * k), static_cast<int>(H * k) + kHeader);
    cairo_t* cr = c.cr();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    fillVertical(cr, 0, 0, W * k, kHeader - 10, pal::teal.lighter(0.2), pal::teal);
    text(cr, "Town map " + std::to_string(index) + " as laid out by " + g.layout, kMargin, 44,
         {Font::Latin, 30, pal::white, pal::outline, 0, Align::Left});
    text(cr, "content 3840 x 1280 at half size; place rectangles outlined and numbered", kMargin,
         76, {Font::Latin, 18, pal::white, pal::outline, 0, Align::Left});
    cairo_translate(cr, 0, kHeader);
    cairo_scale(cr, k, k);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_set_source_rgb(cr, ((g.background >> 16) & 255) / 255.0,
                         ((g.background >> 8) & 255) / 255.0, (g.background & 255) / 255.0);
    cairo_fill(cr);

    // A picture to place: x and y are in content units, y counted upwards from the bottom; ax and
    // ay are the fractions of its width and height, from its lower left corner, that sit on that
    // point; rot is in degrees.
    struct Sprite {
        Surface s;
        double x, y, ax, ay, rot;
        int z;
        int order;
    };
    std::vector<Sprite> layer, content;
    int order = 0;
    auto missing = [&](const std::string& what) {
        std::lock_guard lock(errMutex);
        errors.push_back((root / what).string() + ": map preview: picture missing or broken");
    };
    for (const auto& f : g.fixed) {
        Surface s = loadRef(root, f.picture);
        if (!s) {
            missing(f.picture);
            continue;
        }
        (f.layer ? layer : content)
            .push_back({std::move(s), f.x, f.y, f.anchorX, f.anchorY, 0, f.z, order++});
    }
    std::string err;
    auto layout = plist::read(root / g.layout, err);
    // The layout requirement tells which groups to read and where their images live. With no
    // matching one, or an unreadable layout plist, the preview holds just the fixed pictures and
    // the places.
    const req::Layout* lreq = nullptr;
    for (const auto& l : req::layouts())
        if (l.plist == g.layout) lreq = &l;
    if (layout && layout->isDict() && lreq) {
        for (const auto& grp : lreq->groups) {
            const plist::Value* arr = layout->find(grp.name);
            if (!arr || !arr->isArray()) continue;
            for (const plist::Value& it : arr->items()) {
                const plist::Value* img = it.find("image");
                auto num = [&](const char* key) {
                    const plist::Value* v = it.find(key);
                    return v && v->asInteger() ? static_cast<int>(*v->asInteger()) : 0;
                };
                if (!img) continue;
                const int tag = num("tag");
                if (g.layout.find("scene_plist1") != std::string::npos && tag == 30)
                    continue;  // never shown
                std::string ref =
                    grp.framesFromAtlas ? lreq->atlas + "#" + img->str() : lreq->dir + img->str();
                Surface s = loadRef(root, ref);
                if (!s) {
                    missing(ref);
                    continue;
                }
                double x = num("pos_x"), y = num("pos_y"), rot = 0;
                // Hillside items with a listed final x are drawn there at height 0 instead of at
                // their plist position, which gives the state after the entrance.
                for (auto [t, fx] : g.hillsideFinalX)
                    if (t == tag && grp.name == "hillside") {
                        x = fx;
                        y = 0;
                    }
                for (auto [t, r] : g.rotations)
                    if (t == tag) rot = r;
                content.push_back({std::move(s), x, y, 0.5, 0, rot, num("zoder"), order++});
            }
        }
    }
    auto paint = [&](std::vector<Sprite>& list) {
        // Lower z is painted first. The sort must be stable so that pictures of equal z keep the
        // order in which they were added.
        std::stable_sort(list.begin(), list.end(),
                         [](const Sprite& a, const Sprite& b) { return a.z < b.z; });
        for (const Sprite& sp : list) {
            const double w = cairo_image_surface_get_width(sp.s.get()),
                         h = cairo_image_surface_get_height(sp.s.get());
            cairo_save(cr);
            // Content y grows upwards and Cairo's downwards, hence H - y. Rotation comes after the
            // move so that the picture turns about its anchor, clockwise for positive degrees.
            cairo_translate(cr, sp.x, H - sp.y);
            cairo_rotate(cr, sp.rot * 3.14159265358979323846 / 180);
            // ay counts from the bottom, so the top edge lies (1 - ay) * h above the anchor. A
            // 200x100 picture with anchor (0.5, 0) is drawn from (-100, -100), its bottom centre
            // on the point.
            cairo_set_source_surface(cr, sp.s.get(), -sp.ax * w, -(1 - sp.ay) * h);
            cairo_paint(cr);
            cairo_restore(cr);
        }
    };
    paint(layer);
    paint(content);
    for (size_t i = 0; i < g.places.size(); ++i) {
        const auto& r = g.places[i];
        // r.y is the lower edge, so the top is H - y - h: y = 200 with h = 300 gives 1280 - 500 =
        // 780.
        cairo_rectangle(cr, r.x, H - r.y - r.h, r.w, r.h);
        cairo_set_source_rgba(cr, 0.9, 0.1, 0.3, 0.9);
        cairo_set_dash(cr, std::vector<double>{18, 10}.data(), 2, 0);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        // Back to solid lines, or the outline of the number drawn next would be dashed too.
        cairo_set_dash(cr, nullptr, 0, 0);
        text(cr, std::to_string(i), r.x + 10, H - r.y - r.h + 44,
             {Font::Latin, 40, pal::white, rgb(0xe01a4f), 5, Align::Left});
    }
    Pack out(outFile.parent_path());
    out.png(outFile.filename().string(), c);
}

}  // namespace

int contactSheetStepCount() {
    return 20;
}

void writeContactSheet(const fs::path& packRoot, const fs::path& outDir, Progress& progress,
                       int threads, std::vector<std::string>& errors) {
    std::vector<Item> items = collect(packRoot);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    // Remove pages of an earlier, longer run.
    for (auto& e : fs::directory_iterator(outDir, ec)) {
        std::string n = e.path().filename().string();
        if (n.starts_with("sheet-") && n.ends_with(".png")) fs::remove(e.path(), ec);
    }
    // No worker runs yet while the previews are drawn, so this mutex needn't be the one the
    // workers share below.
    std::mutex mapMutex;
    for (size_t m = 0; m < req::maps().size(); ++m) {
        if (!fs::exists(packRoot / req::maps()[m].layout)) continue;
        drawMapPreview(packRoot, req::maps()[m], static_cast<int>(m + 1),
                       outDir / ("map-" + std::to_string(m + 1) + ".png"), errors, mapMutex);
        progress.step("map preview " + std::to_string(m + 1));
    }
    if (items.empty()) return;
    const size_t perPage = kCols * kRows;
    // Rounds up: 100 items give (100 + 47) / 48 = 3 pages, the last with items 96 to 99.
    const int pages = static_cast<int>((items.size() + perPage - 1) / perPage);
    std::atomic<int> next{0};
    std::mutex errMutex;
    std::vector<std::thread> workers;
    for (int t = 0; t < std::max(1, threads); ++t) {
        workers.emplace_back([&] {
            for (;;) {
                // Each fetch_add hands out a page number once, so no two workers draw or write the
                // same page.
                int p = next.fetch_add(1);
                if (p >= pages) return;
                size_t first = static_cast<size_t>(p) * perPage,
                       last = std::min(items.size(), first + perPage);
                char name[32];
                std::snprintf(name, sizeof name, "sheet-%02d.png", p + 1);
                drawPage(packRoot, items, first, last, p + 1, pages, outDir / name, errors,
                         errMutex);
                // Called from several workers with no lock held here, so step() has to cope with
                // concurrent calls.
                progress.step(std::string("contact sheet ") + name);
            }
        });
    }
    // The workers hold references to locals of this function, so it must not return before they
    // finish.
    for (auto& w : workers) w.join();
}

}  // namespace assets
