/*
 * Builds the whole asset pack in a fixed order and reports progress on stderr. generate first
 * checks whether the existing output is current, then runs the picture jobs on several threads,
 * and continues to media, contact sheet, icons and sound sheet if those succeeded. The contact
 * sheet has its own thread beside the media part, so both share the progress object, whose step
 * takes a lock. The stamp that lets a later run skip the work is written last, after an error-free
 * build.
 */
#include "tools/assets/generator.h"

#include "tools/assets/contact_sheet.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "tools/assets/media/media.h"
#include "tools/assets/media/sound_sheet.h"

namespace assets {

namespace fs = std::filesystem;

// generateStepCount also calls this just for the size, so adding a job should queue work, not do
// it.
std::vector<Job> pictureJobs() {
    std::vector<Job> jobs;
    addPublicJobs(jobs);
    addTitleJobs(jobs);
    addChooserJobs(jobs);
    addMap1Jobs(jobs);
    addMap2Jobs(jobs);
    addMap3Jobs(jobs);
    addPopcornJobs(jobs);
    addShadowJobs(jobs);
    addCardJobs(jobs);
    addParentJobs(jobs);
    addJigsawJobs(jobs);
    addReadmeJob(jobs);
    return jobs;
}

namespace {
// A positive setting is used as given, even above 8. Otherwise 16 usable cores give 8 threads, and
// an unknown count gives 2.
int threadCount(const GenerateOptions& o) {
    if (o.threads > 0) return o.threads;
    // The cores this process may run on (taskset, container limits), not the machine's.
    unsigned n = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = unsigned(CPU_COUNT(&set));
    if (n == 0) n = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(n == 0 ? 2u : n, 1u, 8u));
}
}  // namespace

int generateStepCount(const GenerateOptions& options) {
    int n = static_cast<int>(pictureJobs().size());
    if (!options.sheetDir.empty()) n += contactSheetStepCount();
    return n;
}

// Appends to errors and treats any entry as failure, so callers should pass it in empty.
bool generate(const GenerateOptions& options, Progress& progress,
              std::vector<std::string>& errors) {
    std::string fontError;
    if (!art::fontsAvailable(fontError)) {
        errors.push_back(fontError);
        return false;
    }
    std::error_code ec;
    fs::create_directories(options.root, ec);
    if (ec) {
        errors.push_back(options.root.string() + ": cannot create the output directory (" +
                         ec.message() + ")");
        return false;
    }
    // An up-to-date pack made by this very program with these settings is left as it is.
    std::vector<fs::path> outputs{options.root};
    // The default host directory is a sibling of the root: out/res gives out/host. The same rule
    // is repeated below and has to stay identical.
    if (options.media)
        outputs.push_back(options.hostDir.empty() ? options.root.parent_path() / "host"
                                                  : options.hostDir);
    if (!options.sheetDir.empty()) outputs.push_back(options.sheetDir);
    // The settings are part of the maker text, so switching media or the sheet on or off no longer
    // matches the old stamp.
    const std::string maker = packMaker(std::string(options.media ? "media" : "no-media") +
                                        (options.sheetDir.empty() ? " no-sheet" : " sheet"));
    if (packIsCurrent(options.root, maker, outputs)) return true;
    Pack pack(options.root);
    const int threads = threadCount(options);
    // Pictures, atlases, layouts and data first: the media part reads cardList.plist.
    runJobs(pictureJobs(), pack, progress, threads);
    for (const auto& e : pack.errors()) errors.push_back(e);
    if (!errors.empty()) return false;

    // The contact sheet only reads pictures, so it is drawn while the media part encodes.
    std::thread sheet;
    // Until the join, errors belongs to this thread; the media call in between does not receive
    // it. max keeps one worker when threads is 1, as 1 / 2 is 0.
    if (!options.sheetDir.empty())
        sheet = std::thread([&] {
            writeContactSheet(options.root, options.sheetDir, progress, std::max(1, threads / 2),
                              errors);
        });
    if (options.media) {
        fs::path host =
            options.hostDir.empty() ? options.root.parent_path() / "host" : options.hostDir;
        fs::create_directories(host, ec);
        generateMedia(options.root, host, progress);
    }
    if (sheet.joinable()) sheet.join();
    // The application icons go with the host's files (after the sheet: both report to errors).
    if (options.media)
        writeIcons(options.hostDir.empty() ? options.root.parent_path() / "host" : options.hostDir,
                   errors);
    // The sounds' pages need the sounds, so they come last.
    if (options.media && !options.sheetDir.empty())
        media::writeSoundSheet(options.root, options.sheetDir, errors);
    if (errors.empty()) writePackStamp(options.root, maker, outputs);
    return errors.empty();
}

ConsoleProgress::ConsoleProgress(int expectedSteps, bool quiet)
    : expected_(std::max(1, expectedSteps)), tty_(isatty(2) != 0), quiet_(quiet) {}

void ConsoleProgress::step(const std::string& what) {
    std::lock_guard lock(mutex_);
    ++done_;
    if (quiet_) return;
    // Extra steps hold the percentage at 100, while done_ is printed uncapped.
    const int shown = std::min(done_, expected_);
    if (tty_) {
        // Long names keep their end: three dots plus the last 57 characters make 60.
        std::string w = what.size() > 60 ? "..." + what.substr(what.size() - 57) : what;
        std::fprintf(stderr, "\r\033[K[%3d%%] %d steps  %s", shown * 100 / expected_, done_,
                     w.c_str());
        std::fflush(stderr);
        return;
    }
    // Without a terminal a line is printed only when the tenth changes: with 200 expected steps,
    // at 20, 40 and so on.
    const int tenth = shown * 10 / expected_;
    if (tenth != lastTenth_) {
        lastTenth_ = tenth;
        std::fprintf(stderr, "pebblox-assets: %3d%% (%d steps, last: %s)\n", tenth * 10, done_,
                     what.c_str());
    }
}

void ConsoleProgress::finish(const std::string& summary) {
    std::lock_guard lock(mutex_);
    if (quiet_) return;
    if (tty_) std::fprintf(stderr, "\r\033[K");
    std::fprintf(stderr, "pebblox-assets: %s\n", summary.c_str());
}

}  // namespace assets
