// The pack's stamp: a run finds its pack current only when the same program with the same
// settings made it and every file under its folders is as it left them.
#include "tools/assets/pack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Each object is a separate small pack with a host folder beside it, so a change made for one case
// cannot reach the next.
struct StampedTree {
    fs::path root, host;
    StampedTree() {
        // The clock makes the outer folder's name differ from run to run. `root` then moves one
        // level down, which leaves its parent to hold the host folder and the stamp file, and lets
        // the destructor remove all three at once.
        root = fs::temp_directory_path() /
               ("pack-stamp-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        root /= "assets";
        host = root.parent_path() / "host";
        write(root / "res/a.png", "aaaa");
        write(root / "res/deep/b.plist", "bb");
        write(host / "movie.mp4", "m");
    }
    ~StampedTree() {
        std::error_code ec;
        fs::remove_all(root.parent_path(), ec);
    }
    static void write(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a stamp is written.
        std::ofstream(p, std::ios::binary) << text;
    }
};

TEST(PackStamp, OnlyTheSameMakerWithUntouchedFilesIsCurrent) {
    const std::string maker = assets::packMaker("media sheet");
    EXPECT_EQ(maker, assets::packMaker("media sheet")) << "the same program and settings";
    EXPECT_NE(maker, assets::packMaker("no-media sheet"));
    struct Case {
        const char* what;
        std::function<void(StampedTree&)> change;
        bool current;
    };
    // Each change is applied after stamping. The host's file goes from "m" to "n", the same
    // length, so its size alone would not show the change.
    const Case cases[] = {
        {"untouched", [](StampedTree&) {}, true},
        {"a file rewritten with other bytes",
         [](StampedTree& t) { StampedTree::write(t.root / "res/a.png", "AAAAA"); }, false},
        {"a file's time changed",
         [](StampedTree& t) {
             // The bytes stay the same; a whole hour is far more than the coarsest file-time step.
             fs::last_write_time(
                 t.root / "res/deep/b.plist",
                 fs::last_write_time(t.root / "res/deep/b.plist") - std::chrono::hours(1));
         },
         false},
        {"a file removed", [](StampedTree& t) { fs::remove(t.root / "res/deep/b.plist"); }, false},
        {"a file added", [](StampedTree& t) { StampedTree::write(t.root / "res/c.png", "c"); },
         false},
        {"the host's file changed",
         [](StampedTree& t) { StampedTree::write(t.host / "movie.mp4", "n"); }, false},
        {"the stamp lost",
         [](StampedTree& t) { fs::remove(t.root.parent_path() / "assets.pack-stamp"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StampedTree t;
        // Must be false here, so that a true result later can only come from the stamp.
        EXPECT_FALSE(assets::packIsCurrent(t.root, maker, {t.root, t.host})) << "before any stamp";
        assets::writePackStamp(t.root, maker, {t.root, t.host});
        c.change(t);
        EXPECT_EQ(assets::packIsCurrent(t.root, maker, {t.root, t.host}), c.current);
        if (c.current) {
            EXPECT_FALSE(assets::packIsCurrent(t.root, assets::packMaker("no-media sheet"),
                                               {t.root, t.host}))
                << "made with other settings";
        }
    }
}

}  // namespace
