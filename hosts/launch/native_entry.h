// The native functions the host activity calls: the movie's end, a finished share and the
// request to close. Each may be called on any thread; work off the game-loop thread is handed
// to it and runs at the start of the next frame.
#pragma once
#include <jni.h>

#include <functional>

extern "C" {
JNIEXPORT void JNICALL
Java_com_vellomir_nativetools_AndroidToolsForNative_nativePlayMovieEnd(JNIEnv* env, jclass clazz);
JNIEXPORT void JNICALL
Java_com_vellomir_nativetools_AndroidToolsForNative_shareOnComplete(JNIEnv* env, jclass clazz);
JNIEXPORT void JNICALL
Java_com_vellomir_nativetools_AndroidToolsForNative_nativeCloseApp(JNIEnv* env, jclass clazz);
}

// Runs `work` now when called on the game-loop thread (or when no engine runs), otherwise
// queues it for the game-loop thread's next frame and returns at once.
void runOnGameThread(std::function<void()> work);
