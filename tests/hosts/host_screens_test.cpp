// The window's host screens, driven frame by frame without a window: what each one reports
// back to the game, and when.
#include "hosts/desktop/host_screens.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/audio/audio.h"
#include "engine/resources/file_system.h"

using namespace pebblox;
namespace fs = std::filesystem;

namespace {

// Sixty steps make one second, so the frame counts below read as seconds times 60: 300 frames are
// five seconds.
constexpr float kFrame = 1.0f / 60.0f;

// The audio recorder is declared before the screens that hold its address, so it is built first
// and destroyed last.
struct HostScreensTest : ::testing::Test {
    px::RecordingAudio audio;
    HostScreens screens{1920, &audio};
    int reports = 0;
    void SetUp() override {
        const char* b = std::getenv("PEBBLOX_BUILD_DIR");
        build = b ? fs::path(b) : fs::current_path();
        px::FileSystem::setAssetRoot((build / "assets").string());
    }
    // Steps until the count of reports changes or `frames` have passed; returns the frames.
    int framesUntilReport(int frames) {
        // Reports are compared with the count at entry, so one made before the call is not
        // counted. The frame number starts at 1, and -1 means that every frame passed without a
        // report.
        int before = reports;
        for (int i = 1; i <= frames; ++i) {
            screens.step(kFrame);
            if (reports != before) return i;
        }
        return -1;
    }
    void tapButton(size_t i) {
        auto centres = screens.buttonCentres();
        // A failed ASSERT leaves this helper but not the test that called it; it is here to keep
        // the index below within the list.
        ASSERT_LT(i, centres.size());
        screens.tap(centres[i]);
    }
    fs::path build;
};

TEST_F(HostScreensTest, ConfirmedShareReportsOnceAfterAMoment) {
    screens.showShare([&] { ++reports; });
    ASSERT_EQ(screens.buttonCentres().size(), 2u);
    tapButton(0);  // Share
    EXPECT_FALSE(screens.open()) << "the sheet closes when the share is confirmed";
    int frames = framesUntilReport(600);
    // Adding 0.5 before the cast rounds to the nearest frame. Without it a product that floating
    // point puts just below a whole number would lose a frame.
    EXPECT_EQ(frames, int(HostScreens::kShareDelay * 60 + 0.5f));
    EXPECT_EQ(framesUntilReport(600), -1) << "one share, one completion";
}

TEST_F(HostScreensTest, CancelledShareOrDeclinedExitReportsNothing) {
    struct Case {
        const char* what;
        bool exitDialog;
        bool useKey;  // the back key instead of the last button
    };
    // The same screens object serves all four cases in turn, so a sheet or dialog left behind by
    // one would disturb the next.
    for (Case c : {Case{"share, Cancel", false, false}, Case{"share, back key", false, true},
                   Case{"exit, No", true, false}, Case{"exit, back key", true, true}}) {
        SCOPED_TRACE(c.what);
        reports = 0;
        if (c.exitDialog)
            screens.showExitDialog([&] { ++reports; });
        else
            screens.showShare([&] { ++reports; });
        if (c.useKey)
            screens.key();
        else
            tapButton(1);
        EXPECT_FALSE(screens.open());
        EXPECT_EQ(framesUntilReport(300), -1);
    }
}

TEST_F(HostScreensTest, ExitDialogYesSendsTheCloseRequestAtOnce) {
    screens.showExitDialog([&] { ++reports; });
    screens.tap({5, 5});  // outside the panel: nothing
    EXPECT_TRUE(screens.open());
    EXPECT_EQ(reports, 0);
    tapButton(0);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(screens.open());
}

TEST_F(HostScreensTest, MovieEndIsReportedOnceWhenSkippedEndedOrUnplayable) {
    fs::path clip = build / "host" / "intro.mp4";
    ASSERT_TRUE(fs::exists(clip)) << "the host files are made with the asset pack";
    struct Case {
        const char* what;
        fs::path file;
        bool skip;
        // The longest wait for the report, in frames: 60 * 60 allows the clip a full minute, while
        // a skip must report on the very next step.
        int withinFrames;
    };
    for (Case c :
         {Case{"skipped by a tap", clip, true, 1}, Case{"played to its end", clip, false, 60 * 60},
          Case{"missing file", build / "host" / "no-such-movie.mp4", false, 2}}) {
        SCOPED_TRACE(c.what);
        reports = 0;
        screens.showMovie(c.file.string(), [&] { ++reports; });
        ASSERT_TRUE(screens.open());
        if (c.skip) {
            // One step runs before the tap, which shows that merely starting the movie does not
            // report its end.
            screens.step(kFrame);
            ASSERT_EQ(reports, 0);
            screens.tap({960, 640});
            screens.key();  // a second skip before the report changes nothing
        }
        int frames = framesUntilReport(c.withinFrames);
        if (!c.skip && c.file == clip) {
            EXPECT_GT(frames, 30) << "a real clip plays a while";
        }
        EXPECT_NE(frames, -1);
        EXPECT_EQ(reports, 1);
        EXPECT_FALSE(screens.open());
        // Another second of frames shows that neither the second skip nor the finished movie
        // produces a late report.
        EXPECT_EQ(framesUntilReport(60), -1);
    }
}

}  // namespace
