/*
 * Turns drawn pictures and data into files under a pack root, and tells whether that work can be
 * skipped altogether. runJobs hands jobs to threads that share one Pack; text, PNG and plist
 * output all end in Pack::bytes, which compares before it writes. AtlasBuilder gathers frames,
 * trims them, lays them out in rows and sends a texture and its plist the same way. The stamp has
 * to be written after the last file is in place, because packIsCurrent later compares sizes and
 * times exactly.
 */
#include "tools/assets/pack.h"

#include "tools/assets/png_io.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

namespace assets {

namespace fs = std::filesystem;

void Pack::bytes(const std::string& rel, const std::vector<std::uint8_t>& data) {
    fs::path file = root_ / rel;
    std::error_code ec;
    // The size test is cheap and spares reading an old file that cannot match. A file that does
    // match keeps its modification time, which is part of what the stamp records.
    if (fs::exists(file, ec) && fs::file_size(file, ec) == data.size()) {
        std::ifstream in(file, std::ios::binary);
        std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        if (old == data) {
            ++unchanged_;
            return;
        }
    }
    fs::create_directories(file.parent_path(), ec);
    // Write to a temporary name and rename, so an interrupted run never leaves half a file.
    fs::path tmp = file;
    tmp += ".tmp";
    {
        // The inner block ends the stream's life, so its buffer is flushed and the file closed
        // before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        if (!out) {
            std::lock_guard lock(mutex_);
            errors_.push_back(file.string() + ": cannot be written");
            return;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) {
        std::lock_guard lock(mutex_);
        errors_.push_back(file.string() + ": cannot be written (" + ec.message() + ")");
        return;
    }
    ++written_;
}

void Pack::text(const std::string& rel, const std::string& data) {
    bytes(rel, std::vector<std::uint8_t>(data.begin(), data.end()));
}

void Pack::png(const std::string& rel, cairo_surface_t* surface) {
    bytes(rel, encodePng(surface));
}

namespace {

// The stamp sits beside the pack ("assets" -> "assets.pack-stamp"), so that the pack itself
// holds only what the game reads and comes out byte for byte the same on every run.
fs::path stampFile(const fs::path& root) {
    // A trailing slash leaves an empty file name, so "out/assets/" is first cut to "out/assets";
    // both spellings then give "out/assets.pack-stamp".
    fs::path r = root.lexically_normal();
    if (r.filename().empty()) r = r.parent_path();
    return r.parent_path() / (r.filename().string() + ".pack-stamp");
}

// Every file under the folders, as "size mtime path" lines in a stable order (the stamp
// itself and half-written temporaries left out).
std::string listing(const std::filesystem::path& root, const std::vector<fs::path>& folders) {
    std::vector<std::string> lines;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const fs::path& p = it->path();
            if (p.extension() == ".pack-stamp" || p.extension() == ".tmp") continue;
            auto size = fs::file_size(p, ec);
            auto time = fs::last_write_time(p, ec).time_since_epoch().count();
            if (ec) continue;
            lines.push_back(std::to_string(size) + " " + std::to_string(time) + " " +
                            fs::relative(p, root, ec).generic_string());
        }
    }
    // Directory iteration has no promised order; without the sort, two listings of the same tree
    // could differ as text.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

// The settings end up on the stamp's first line, so they must not hold a line break: packIsCurrent
// compares just one line with the maker and would never find a match.
std::string packMaker(const std::string& settings) {
    // FNV-1a over the program's own file: a rebuilt generator that draws anything
    // differently is a different maker.
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::uint64_t h = 1469598103934665603ull;
    std::vector<char> buf(1 << 16);
    while (in) {
        in.read(buf.data(), std::streamsize(buf.size()));
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            h ^= std::uint8_t(buf[size_t(i)]);
            h *= 1099511628211ull;
        }
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string(hex) + " " + settings;
}

// True when the first line equals `maker` and the remainder equals a listing made now. A missing
// stamp means not current, and so does an empty listing, so a pack without files is never taken as
// finished.
bool packIsCurrent(const fs::path& root, const std::string& maker,
                   const std::vector<fs::path>& folders) {
    std::ifstream in(stampFile(root), std::ios::binary);
    if (!in) return false;
    std::string first;
    if (!std::getline(in, first) || first != maker) return false;
    std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !rest.empty() && rest == listing(root, folders);
}

void writePackStamp(const fs::path& root, const std::string& maker,
                    const std::vector<fs::path>& folders) {
    std::string text = maker + "\n" + listing(root, folders);
    const fs::path stamp = stampFile(root);
    fs::path tmp = stamp;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return;  // no stamp: the next run draws everything, as before
    }
    std::error_code ec;
    fs::rename(tmp, stamp, ec);
}

std::vector<std::string> Pack::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

// The reference shares the canvas's pixels instead of copying them, so later drawing on the canvas
// would show in the kept surface too. The count raised here is lowered again by SurfaceDeleter.
Surface keep(const art::Canvas& canvas) {
    cairo_surface_flush(canvas.surface());
    return Surface(cairo_surface_reference(canvas.surface()));
}

void AtlasBuilder::add(const std::string& frameName, Surface surface) {
    frames_.emplace_back(frameName, std::move(surface));
}

bool AtlasBuilder::has(const std::string& frameName) const {
    for (const auto& f : frames_)
        if (f.first == frameName) return true;
    return false;
}

namespace {

struct Trimmed {
    const std::string* name;
    cairo_surface_t* surface;
    int sourceW, sourceH;
    int x0, y0, w, h;    // trimmed rectangle inside the source
    int px = 0, py = 0;  // place in the texture
};

// Finds the smallest rectangle holding every pixel with non-zero alpha. In a 10 x 10 frame with
// visible pixels in columns 3 to 6, minX is 3, maxX is 6 and the width is 6 - 3 + 1 = 4.
Trimmed trim(const std::string& name, cairo_surface_t* s) {
    cairo_surface_flush(s);
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            // Cairo's 32-bit ARGB pixels are native-endian words with alpha in the top eight bits;
            // a surface with another pixel size cannot be read this way.
            if ((row[x] >> 24) != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) return {&name, s, w, h, 0, 0, 1, 1};  // fully transparent: keep one pixel
    return {&name, s, w, h, minX, minY, maxX - minX + 1, maxY - minY + 1};
}

}  // namespace

void AtlasBuilder::write(Pack& pack, const std::string& plistPath,
                         const std::string& textureName) const {
    constexpr int pad = 2;
    std::vector<Trimmed> items;
    items.reserve(frames_.size());
    long long area = 0;
    int widest = 0;
    for (const auto& [name, surface] : frames_) {
        items.push_back(trim(name, surface.get()));
        area += static_cast<long long>(items.back().w + pad) * (items.back().h + pad);
        widest = std::max(widest, items.back().w + pad * 2);
    }
    std::vector<Trimmed*> order;
    for (auto& t : items) order.push_back(&t);
    // The name breaks ties between frames of equal size, so the layout does not depend on the
    // order in which they were added.
    std::sort(order.begin(), order.end(), [](const Trimmed* a, const Trimmed* b) {
        if (a->h != b->h) return a->h > b->h;
        if (a->w != b->w) return a->w > b->w;
        return *a->name < *b->name;
    });
    // Aims at a roughly square texture with a fifth more area than the frames and their gaps, for
    // the space that rows waste. Ten 30 x 30 frames give 10 * 32 * 32 = 10240; times 1.2 that is
    // 12288, whose root rounds up to 111, and then to 112 as a multiple of four.
    int texW = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(area) * 1.2)));
    texW = std::clamp(std::max(texW, widest), 16, 4096);
    texW = (texW + 3) / 4 * 4;
    int x = pad, y = pad, rowH = 0;
    for (Trimmed* t : order) {
        // At that width of 112, frames start at x 2, 34 and 66; a fourth at 98 would need 130, so
        // it opens a new row at y 34.
        if (x + t->w + pad > texW) {
            x = pad;
            y += rowH + pad;
            rowH = 0;
        }
        t->px = x;
        t->py = y;
        x += t->w + pad;
        rowH = std::max(rowH, t->h);
    }
    const int texH = (y + rowH + pad + 3) / 4 * 4;

    art::Canvas tex(texW, texH);
    cairo_t* cr = tex.cr();
    // SOURCE copies colour and alpha as they are instead of blending. It would also write
    // transparency outside the frame, over neighbours already placed, so each paint is clipped to
    // its own rectangle.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    for (const Trimmed& t : items) {
        cairo_save(cr);
        cairo_rectangle(cr, t.px, t.py, t.w, t.h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, t.surface, t.px - t.x0, t.py - t.y0);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    pack.png(fs::path(plistPath).parent_path().string() + "/" + textureName, tex);

    plist::Value frames = plist::Value::dict();
    for (const Trimmed& t : items) {
        plist::Value f = plist::Value::dict();
        f.set("x", t.px).set("y", t.py).set("w", t.w).set("h", t.h);
        f.set("sourceW", t.sourceW).set("sourceH", t.sourceH);
        f.set("offsetX", t.x0).set("offsetY", t.y0);
        frames.set(*t.name, std::move(f));
    }
    plist::Value root = plist::Value::dict();
    root.set("texture", textureName);
    root.set("frames", std::move(frames));
    pack.plist(plistPath, root);
}

void runJobs(const std::vector<Job>& jobs, Pack& pack, Progress& progress, int threads) {
    if (threads <= 1) {
        for (const Job& j : jobs) {
            j.run(pack);
            progress.step(j.what);
        }
        return;
    }
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        workers.emplace_back([&] {
            for (;;) {
                // fetch_add gives each index to one worker only, and an index past the end tells a
                // worker to stop. A worker that finishes early simply takes the next job.
                size_t k = next.fetch_add(1);
                if (k >= jobs.size()) return;
                jobs[k].run(pack);
                progress.step(jobs[k].what);
            }
        });
    }
    // The workers hold references to `next`, the jobs and the pack, so they must have ended before
    // this returns.
    for (auto& w : workers) w.join();
}

}  // namespace assets
