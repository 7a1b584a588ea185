/*
 * Draws contact sheets of the pack's sounds, 18 to a page. The list built by sounds() fixes the
 * order; for each entry the audio is decoded, written as a WAV into a scratch directory, turned
 * into a spectrogram by sox and painted into its tile under a caption. A sound that fails adds an
 * error and leaves its picture out, while the rest of the page goes on. The scratch directory is
 * removed after the last page.
 */
#include "tools/assets/media/sound_sheet.h"

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "tools/assets/media/catalog.h"
#include "tools/assets/media/decode.h"
#include "tools/assets/media/process.h"
#include "tools/assets/media/synth.h"

namespace fs = std::filesystem;

namespace assets::media {

namespace {

// The sizes depend on each other: the picture starts 26 pixels down a tile, so it ends at 26 + 160
// = 186 of 200, and its 600 pixels leave a gap of 20 beside the next one.
constexpr int kTileW = 620, kTileH = 200;  // one sound: its name above its spectrogram
constexpr int kSpecW = 600, kSpecH = 160;
constexpr int kColumns = 3, kRows = 6;
constexpr int kMargin = 20, kTitleH = 50;

struct Sound {
    std::string what;  // "music", "effect" or "jingle"
    std::string path;  // relative to the pack
};

// Music comes first, then jingles, then effects. Videos with `host` set are left out.
std::vector<Sound> sounds() {
    std::vector<Sound> out;
    for (const MusicTrack& t : musicTracks()) out.push_back({"music", t.path});
    for (const Video& v : videos())
        if (!v.host) out.push_back({"jingle", v.path});
    for (const Effect& e : effects()) out.push_back({"effect", e.path});
    return out;
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// `y` is the baseline of the text, not its top, and the colour is whatever source the caller has
// set.
void label(cairo_t* cr, double x, double y, double size, const std::string& text) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

void writeSoundSheet(const fs::path& packRoot, const fs::path& outDir,
                     std::vector<std::string>& errors) {
    std::error_code ec;
    fs::create_directories(outDir, ec);
    for (const auto& entry : fs::directory_iterator(outDir, ec))
        if (entry.path().filename().string().rfind("sounds-", 0) == 0) fs::remove(entry.path(), ec);
    if (findProgram("sox").empty()) {
        errors.push_back("sound sheet: sox is not installed (Debian package sox)");
        return;
    }
    // The process id in the name keeps two runs that write to the same directory from sharing
    // scratch files.
    const fs::path scratch = outDir / (".sound-sheet-" + std::to_string(getpid()));
    fs::create_directories(scratch, ec);

    const std::vector<Sound> all = sounds();
    const int perPage = kColumns * kRows;
    // Rounds up: 19 sounds give (19 + 17) / 18 = 2 pages, and an empty list gives none.
    const int pages = (int(all.size()) + perPage - 1) / perPage;
    for (int page = 0; page < pages; ++page) {
        const int width = kMargin * 2 + kColumns * kTileW;
        const int height = kMargin * 2 + kTitleH + kRows * kTileH;
        Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                        cairo_surface_destroy);
        cairo_t* cr = cairo_create(surface.get());
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.15, 0.1, 0.3);
        label(cr, kMargin, kMargin + 30, 26,
              "Pebblox sounds, page " + std::to_string(page + 1) + " of " + std::to_string(pages) +
                  ": spectrograms, 0 to 11 kHz");
        for (int i = 0; i < perPage; ++i) {
            size_t index = size_t(page * perPage + i);
            if (index >= all.size()) break;
            const Sound& s = all[index];
            // The place comes from `i` alone, so a skipped sound leaves a gap and later ones do
            // not shift. On any page i = 4 is column 1, row 1: x = 20 + 620 = 640 and y = 70 + 200
            // = 270.
            const double x = kMargin + (i % kColumns) * kTileW;
            const double y = kMargin + kTitleH + (i / kColumns) * kTileH;
            DecodedAudio audio = decodeAudio(packRoot / s.path);
            if (!audio.error.empty() || audio.samples.empty()) {
                errors.push_back("sound sheet: " + s.path + ": " +
                                 (audio.error.empty() ? "no sound" : audio.error));
                continue;
            }
            char length[32];
            std::snprintf(length, sizeof length, "%.2f s", audio.seconds());
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            label(cr, x, y + 18, 14, s.what + "  " + length + "  " + s.path);

            fs::path wav = scratch / ("s" + std::to_string(index) + ".wav");
            fs::path png = scratch / ("s" + std::to_string(index) + ".png");
            Pcm pcm;
            pcm.rate = audio.sampleRate;
            pcm.samples = std::move(audio.samples);
            if (!writeWav(wav, pcm)) {
                errors.push_back("sound sheet: cannot write " + wav.string());
                continue;
            }
            // Resampling to 22050 Hz puts the top of the picture at 11025 Hz, which the page
            // title's "0 to 11 kHz" relies on. The raw option -r leaves out axes and legend, so
            // that the picture fits the tile.
            ProcessResult r = runProcess(
                {"sox", wav.string(), "-n", "rate", "22050", "spectrogram", "-r", "-x",
                 std::to_string(kSpecW), "-y", std::to_string(kSpecH), "-o", png.string()},
                scratch / "sox.log");
            if (!r.ok) {
                errors.push_back("sound sheet: " + s.path + ": " + r.failure);
                continue;
            }
            Surface spectrogram(cairo_image_surface_create_from_png(png.c_str()),
                                cairo_surface_destroy);
            // cairo reports a bad or absent PNG through the status of the surface it returns, not
            // through a null pointer.
            if (cairo_surface_status(spectrogram.get()) != CAIRO_STATUS_SUCCESS) {
                errors.push_back("sound sheet: cannot read the spectrogram of " + s.path);
                continue;
            }
            cairo_set_source_surface(cr, spectrogram.get(), x, y + 26);
            cairo_paint(cr);
        }
        cairo_destroy(cr);
        char name[32];
        std::snprintf(name, sizeof name, "sounds-%02d.png", page + 1);
        if (cairo_surface_write_to_png(surface.get(), (outDir / name).c_str()) !=
            CAIRO_STATUS_SUCCESS)
            errors.push_back("sound sheet: cannot write " + (outDir / name).string());
    }
    fs::remove_all(scratch, ec);
}

}  // namespace assets::media
