/*
 * Carries three Java callbacks onto the game-loop thread. Each wraps its work in a lambda for
 * runOnGameThread, which hands it to runOnGameLoop together with a fallback that goes through the
 * director. The lambdas look up the player or director when they run, not when Java calls, because
 * the work may wait for a later frame.
 */
#include "hosts/launch/native_entry.h"

#include "app/android_play_movie.h"
#include "app/map1_share.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "hosts/launch/launcher.h"

void runOnGameThread(std::function<void()> work) {
    runOnGameLoop(std::move(work), [](std::function<void()> w) {
        // No launched game: an engine made some other way (a test's harness) hands work over
        // through its director.
        px::Director* director = px::Director::getInstance();
        // Without a director there is no queue to wait in, so the work runs on the calling thread.
        if (!director || director->isGameThread()) {
            w();
            return;
        }
        director->performOnGameThread(std::move(w));
    });
}

extern "C" {

JNIEXPORT void JNICALL
Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(JNIEnv*, jclass) {
    runOnGameThread([] {
        px::log("########ANDROIDPlayMovie  removeMoviePlayer");
        // With no player, the end of a movie is only logged.
        if (ANDROIDPlayMovie* player = ANDROIDPlayMovie::sharePlayer()) player->moviePlayEnd();
    });
}

JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_shareOnComplete(JNIEnv*,
                                                                                           jclass) {
    runOnGameThread([] { runMap1ShareCallback(); });
}

JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp(JNIEnv*,
                                                                                          jclass) {
    runOnGameThread([] {
        if (px::Director* director = px::Director::getInstance()) director->end();
    });
}

}  // extern "C"
