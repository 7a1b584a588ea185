// pebblox-assets: writes the game's asset pack, and checks an asset tree.
//
//   pebblox-assets generate OUT [--host DIR] [--sheet DIR] [--no-media] [--no-sheet] [--threads N]
//   [--quiet] pebblox-assets check DIR pebblox-assets sheet DIR OUT

#include "tools/assets/checker.h"
#include "tools/assets/contact_sheet.h"
#include "tools/assets/generator.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace fs = std::filesystem;

namespace {

// Prints to stderr even when help was asked for; the caller chooses the exit code, 0 after a help
// request and 2 after a bad command line.
void usage() {
    std::fprintf(
        stderr,
        "usage:\n"
        "  pebblox-assets generate OUT [options]   write the asset pack into OUT\n"
        "      --host DIR    where the host's own files go (default: OUT/../host)\n"
        "      --sheet DIR   where the contact-sheet pages go (default: OUT/../contact-sheet)\n"
        "      --no-sheet    do not draw the contact sheet\n"
        "      --no-media    do not write sounds, videos and fonts\n"
        "      --threads N   worker threads (default: one per core, at most 8)\n"
        "      --quiet       no progress display\n"
        "  pebblox-assets check DIR                report what the game would miss in the tree "
        "DIR\n"
        "  pebblox-assets sheet DIR OUT            draw contact-sheet pages of the tree DIR into "
        "OUT\n");
}

// Builds the path of `name` beside `out`. The path is made absolute first, so that a bare relative
// name still has a parent: run in /w, "assets" becomes /w/assets and gives /w/host.
fs::path sibling(const fs::path& out, const char* name) {
    fs::path abs = fs::absolute(out).lexically_normal();
    // A trailing slash leaves an empty last part. Without this extra step "build/assets/" would
    // give build/assets/host, inside the asset tree, instead of build/host.
    if (abs.filename().empty()) abs = abs.parent_path();
    return abs.parent_path() / name;
}

// Exits with 0 when the pack was written, 1 when generate() failed and 2 for a bad command line.
int generateCommand(int argc, char** argv) {
    if (argc < 3) {
        usage();
        return 2;
    }
    assets::GenerateOptions o;
    o.root = argv[2];
    bool sheet = true, quiet = false;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and moves `i` onto it, so the loop does
        // not read it again as an option. With nothing left it ends the program with status 2.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "pebblox-assets: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--host")
            o.hostDir = value();
        else if (a == "--sheet")
            o.sheetDir = value();
        else if (a == "--no-sheet")
            sheet = false;
        else if (a == "--no-media")
            o.media = false;
        else if (a == "--threads")
            o.threads = std::atoi(value());
        else if (a == "--quiet")
            quiet = true;
        else {
            std::fprintf(stderr, "pebblox-assets: unknown option %s\n", a.c_str());
            usage();
            return 2;
        }
    }
    // Defaults wait until all options are read. An empty hostDir would mean no media, so it is
    // filled in here and --no-media travels in o.media instead.
    if (o.hostDir.empty()) o.hostDir = sibling(o.root, "host");
    // --no-sheet wins over --sheet in either order; the empty path is what tells generate() to
    // draw none.
    if (!sheet)
        o.sheetDir.clear();
    else if (o.sheetDir.empty())
        o.sheetDir = sibling(o.root, "contact-sheet");

    const auto start = std::chrono::steady_clock::now();
    assets::ConsoleProgress progress(assets::generateStepCount(o), quiet);
    std::vector<std::string> errors;
    bool ok = assets::generate(o, progress, errors);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    // A longer text, as with very long paths, is cut to 255 characters.
    char summary[256];
    std::snprintf(summary, sizeof summary, "%s %s in %.1f s%s%s", ok ? "wrote" : "FAILED to write",
                  o.root.c_str(), secs, o.sheetDir.empty() ? "" : "; contact sheet in ",
                  o.sheetDir.c_str());
    progress.finish(summary);
    return ok ? 0 : 1;
}

// Problems go to stdout, one per line, and the verdict to stderr, so the list can be piped on its
// own. Exits with 0 for none, 1 for some and 2 for bad usage or a path that is not a directory.
int checkCommand(int argc, char** argv) {
    if (argc != 3) {
        usage();
        return 2;
    }
    fs::path root = argv[2];
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "pebblox-assets: %s is not a directory\n", argv[2]);
        return 2;
    }
    assets::Checker checker(root);
    checker.checkAll();
    for (const auto& p : checker.problems()) std::printf("%s\n", p.c_str());
    // Stdout may be buffered; flushing keeps the list ahead of the verdict when both streams share
    // one destination.
    std::fflush(stdout);
    if (checker.problems().empty()) {
        std::fprintf(stderr,
                     "pebblox-assets: %s is complete: no problems in %d files the game names\n",
                     argv[2], checker.filesChecked());
        return 0;
    }
    std::fprintf(stderr, "pebblox-assets: %zu problem%s found in %s\n", checker.problems().size(),
                 checker.problems().size() == 1 ? "" : "s", argv[2]);
    return 1;
}

int sheetCommand(int argc, char** argv) {
    if (argc != 4) {
        usage();
        return 2;
    }
    assets::ConsoleProgress progress(assets::contactSheetStepCount(), false);
    std::vector<std::string> errors;
    assets::writeContactSheet(argv[2], argv[3], progress, 4, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
    progress.finish(std::string("contact sheet written to ") + argv[3]);
    // The outcome is read from the error list alone: one entry is enough for status 1.
    return errors.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    std::string cmd = argv[1];
    if (cmd == "generate") return generateCommand(argc, argv);
    if (cmd == "check") return checkCommand(argc, argv);
    if (cmd == "sheet") return sheetCommand(argc, argv);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") {
        usage();
        return 0;
    }
    std::fprintf(stderr, "pebblox-assets: unknown command %s\n", cmd.c_str());
    usage();
    return 2;
}
