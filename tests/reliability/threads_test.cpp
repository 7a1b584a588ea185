// The native entry points called from other threads while the game runs on its own: touches,
// keys, background and foreground, the movie's end, share completions and the host's queries
// arrive from three threads at once, a second launch comes half way, and the close request
// from a fourth thread. Under the tsan preset ThreadSanitizer fails the run on any race:
//   cmake --preset tsan && cmake --build --preset tsan --target reliability_thread_tests
//   ctest --preset tsan -R ReliabilityThreads
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "engine/platform/log.h"
#include "hosts/launch/launcher.h"
#include "hosts/launch/native_entry.h"

extern "C" {
// These declarations repeat by hand the exported names that the Java side binds to. C linkage
// carries no parameter types, so a signature that drifts from its definition would still link and
// then pass wrong arguments; change both together. The other entry points used below are declared
// by the included headers.
JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeTouch(JNIEnv*,
                                                                                       jclass, jint,
                                                                                       jfloat,
                                                                                       jfloat);
JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeKey(JNIEnv*,
                                                                                     jclass, jint,
                                                                                     jboolean);
JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativePause(JNIEnv*,
                                                                                       jclass);
JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeResume(JNIEnv*,
                                                                                        jclass);
JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeStep(JNIEnv*,
                                                                                      jclass,
                                                                                      jfloat);
JNIEXPORT jboolean JNICALL
Java_com_vellomir_nativetools_AndroidToolsForNative_nativeIsRunning(JNIEnv*, jclass);
}

namespace fs = std::filesystem;

namespace {

// Falls back to the working directory when PEBBLOX_BUILD_DIR is unset, so the test then has to be
// started from the build folder.
fs::path pack() {
    const char* b = std::getenv("PEBBLOX_BUILD_DIR");
    return (b ? fs::path(b) : fs::current_path()) / "assets";
}

// Sleeps 50 to 449 microseconds. Each caller passes its own generator, because std::mt19937 must
// not be shared between threads without a lock.
void pauseBriefly(std::mt19937& rng) {
    std::this_thread::sleep_for(std::chrono::microseconds(50 + rng() % 400));
}

}  // namespace

TEST(ReliabilityThreads, EntryPointsFromOtherThreadsWhileTheGameRuns) {
    std::string t = (fs::temp_directory_path() / "pebblox-threads-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, which is why the template sits in a writable string.
    const fs::path data = mkdtemp(t.data());
    px::setLogToStderr(false);
    LaunchOptions o;
    o.assetRoot = pack().string();
    o.dataDir = data;
    o.readEnvironment = false;
    // A fatal check is allowed here because no thread has been started yet.
    ASSERT_NE(launchGame(o), nullptr);

    // Atomic because the callers read it while this thread writes it; a plain bool would itself be
    // a race for ThreadSanitizer to report. The lambdas hold it by reference, so they must be
    // joined before it goes out of scope.
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    callers.emplace_back([&] {  // a finger
        std::mt19937 rng(1);
        // The flag is tested after the body, so each caller makes at least one full pass however
        // late it gets scheduled.
        do {
            const float x = float(rng() % 1920), y = float(rng() % 1280);
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativeTouch(nullptr, nullptr, 0, x,
                                                                            y);
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativeTouch(nullptr, nullptr, 1,
                                                                            x + 30, y);
            // The pause leaves room for a frame to run between the second and the third touch
            // call.
            pauseBriefly(rng);
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativeTouch(nullptr, nullptr, 2,
                                                                            x + 30, y);
        } while (!stop);
    });
    callers.emplace_back([&] {  // keys and the lifecycle
        std::mt19937 rng(2);
        do {
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativeKey(nullptr, nullptr, 4,
                                                                          JNI_TRUE);
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativeKey(nullptr, nullptr, 4,
                                                                          JNI_FALSE);
            // Pause and resume come in pairs and the flag is read only after the resume, so this
            // thread cannot end with the game left paused. The frame and the checks after the join
            // rely on that.
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativePause(nullptr, nullptr);
            pauseBriefly(rng);
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativeResume(nullptr, nullptr);
            pauseBriefly(rng);
        } while (!stop);
    });
    callers.emplace_back([&] {  // the host's notices and queries
        std::mt19937 rng(3);
        do {
            Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(nullptr,
                                                                                   nullptr);
            // The answers of the two queries that follow depend on timing and are dropped; what
            // matters is that they are asked while a frame or the second launch is under way.
            Java_com_vellomir_nativetools_AndroidToolsForNative_shareOnComplete(nullptr, nullptr);
            (void)gameRunningScene();
            (void)Java_com_vellomir_nativetools_AndroidToolsForNative_nativeIsRunning(nullptr,
                                                                                      nullptr);
            pauseBriefly(rng);
        } while (!stop);
    });

    // Frames paced a little, so that the callers' work lands between and during them; half way
    // the game is launched again, replacing the director the callers hand their work to.
    for (int f = 0; f < 400; ++f) {
        if (f == 200) {
            // Must not become an ASSERT: returning from the test here would destroy joinable
            // threads, and that calls std::terminate.
            EXPECT_NE(launchGame(o), nullptr);
        }
        // Steps are made from this thread only. Each advances the game by 1/60 s but waits just
        // 500 microseconds, so 400 frames cover about 6.7 s of game time in a fraction of that.
        Java_com_vellomir_nativetools_AndroidToolsForNative_nativeStep(nullptr, nullptr,
                                                                       1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    stop = true;
    for (auto& c : callers) c.join();
    // With the callers joined no more work can arrive, so this extra frame picks up what they
    // handed over after the last frame of the loop.
    Java_com_vellomir_nativetools_AndroidToolsForNative_nativeStep(nullptr, nullptr, 1.0f / 60.0f);
    EXPECT_TRUE(gameIsRunning());
    EXPECT_NE(gameRunningScene(), "") << "the movie's end from another thread started a scene";
    std::thread closer([] {
        Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp(nullptr, nullptr);
    });
    // Joined before the next step, so the close request has certainly been made when the frames
    // below run.
    closer.join();
    // Gives the request up to 10 frames to take effect and stops stepping as soon as the game has
    // ended.
    for (int f = 0; f < 10 && gameIsRunning(); ++f)
        Java_com_vellomir_nativetools_AndroidToolsForNative_nativeStep(nullptr, nullptr,
                                                                       1.0f / 60.0f);
    EXPECT_FALSE(gameIsRunning()) << "the close request from another thread ended the engine";
    // Comes before the removal of the data folder the game was launched with, so the game is shut
    // down before its files go.
    shutdownGame();
    px::setLogToStderr(true);
    fs::remove_all(data);
}
