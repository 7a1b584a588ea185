// The asset tree being written, the unit of work of the generator, and the atlas packer.
#pragma once

#include "tools/assets/draw.h"
#include "tools/assets/plist.h"
#include "tools/assets/progress.h"

#include <cairo.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace assets {

// Writes files under a root. Thread-safe. A file whose bytes are already on disk is left
// untouched (keeps its time stamp), so a re-run only rewrites what changed.
class Pack {
  public:
    explicit Pack(std::filesystem::path root) : root_(std::move(root)) {}
    const std::filesystem::path& root() const { return root_; }

    void bytes(const std::string& rel, const std::vector<std::uint8_t>& data);
    void text(const std::string& rel, const std::string& data);
    void png(const std::string& rel, cairo_surface_t* surface);
    void png(const std::string& rel, const art::Canvas& canvas) { png(rel, canvas.surface()); }
    void plist(const std::string& rel, const plist::Value& root) { text(rel, plist::write(root)); }

    int filesWritten() const { return written_; }
    int filesUnchanged() const { return unchanged_; }
    // Failures to write (disk full, permissions); reported by the generator at the end.
    std::vector<std::string> errors() const;

  private:
    std::filesystem::path root_;
    std::atomic<int> written_{0}, unchanged_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> errors_;
};

// One independent piece of work: draws and writes a few files. Jobs run in parallel.
struct Job {
    std::string what;  // shown in the progress display
    std::function<void(Pack&)> run;
};

// A surface owned by a unique_ptr.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Takes the surface of a finished canvas (adds a reference).
Surface keep(const art::Canvas& canvas);

// Collects named frames and writes them as one texture and one atlas plist (formats.md).
// Frames are trimmed of fully transparent borders (sourceW/H and offsetX/Y keep their
// untrimmed geometry) and packed in rows, tallest first, 2 pixels apart.
class AtlasBuilder {
  public:
    void add(const std::string& frameName, Surface surface);
    void add(const std::string& frameName, const art::Canvas& canvas) {
        add(frameName, keep(canvas));
    }
    bool has(const std::string& frameName) const;
    // Writes `plistPath` and, next to it, `textureName`.
    void write(Pack& pack, const std::string& plistPath, const std::string& textureName) const;

  private:
    std::vector<std::pair<std::string, Surface>> frames_;
};

// A record of a finished pack, kept beside its root as "<root>.pack-stamp": what made it (the
// running program's bytes and the run's settings) and the size and time of every file written under
// the given folders. A run that finds the same maker and every file as recorded has nothing
// to draw, and stops in milliseconds instead of drawing every picture again to compare.
std::string packMaker(const std::string& settings);
bool packIsCurrent(const std::filesystem::path& root, const std::string& maker,
                   const std::vector<std::filesystem::path>& folders);
// Writes the stamp after a run that succeeded; a missing folder is left out.
void writePackStamp(const std::filesystem::path& root, const std::string& maker,
                    const std::vector<std::filesystem::path>& folders);

// Runs the jobs on `threads` worker threads (1: in order on this thread).
void runJobs(const std::vector<Job>& jobs, Pack& pack, Progress& progress, int threads);

}  // namespace assets
