// The native methods of com.vellomir.nativetools.AndroidToolsForNative that drive the engine:
// start-up, frames, touches, keys, background and foreground, and two queries. The host calls
// them on its game-loop thread (the one that calls nativeInit and nativeStep); input and
// lifecycle calls made on another thread are handed to that thread.
#include <jni.h>

#include <memory>
#include <string>

#include "engine/platform/host.h"
#include "hosts/launch/launcher.h"
#include "hosts/launch/modified_utf8.h"
#include "hosts/launch/native_entry.h"
#include "hosts/lib/jni_host.h"

#include <EGL/egl.h>

#include "engine/render/gles_renderer.h"

namespace {

constexpr const char* kToolsClass = "com/vellomir/nativetools/AndroidToolsForNative";

// Replaced by the next nativeInit, on the thread that owns the context; never destroyed at
// process exit, when no context is current any more.
px::GlesRenderer* gRenderer = nullptr;

std::string utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        clearPendingException(env, "reading a string argument");
        return {};
    }
    std::string out = fromModifiedUtf8(chars);
    env->ReleaseStringUTFChars(s, chars);
    return out;
}

// A renderer for the GL context current on this thread, or nullptr to draw nothing.
px::Renderer* rendererForThisThread() {
    delete gRenderer;
    gRenderer = nullptr;
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return nullptr;
    auto renderer = std::make_unique<px::GlesRenderer>();
    if (!renderer->ok()) return nullptr;
    gRenderer = renderer.release();
    return gRenderer;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHost& host = JniHost::instance();
    host.setVm(vm);
    // While the library loads, FindClass sees the loader of the class that loads it: keep
    // that loader for threads that see only the system classes.
    if (JNIEnv* env = host.env()) {
        if (jclass tools = env->FindClass(kToolsClass)) {
            host.captureClassLoaderOf(env, tools);
            env->DeleteLocalRef(tools);
        } else {
            clearPendingException(env, "finding the native tools class");
        }
    }
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeInit(
    JNIEnv* env, jclass clazz, jint width, jint height, jstring assetRoot, jstring dataDir) {
    JniHost& host = JniHost::instance();
    host.captureClassLoaderOf(env, clazz);
    LaunchOptions options;
    options.frameWidth = width;
    options.frameHeight = height;
    options.assetRoot = utf8(env, assetRoot);
    options.dataDir = utf8(env, dataDir);
    options.viewName = "host";
    options.host = &host;
    shutdownGame();  // the old game goes before the renderer it draws with
    options.renderer = rendererForThisThread();
    launchGame(options);
}

JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeStep(JNIEnv*,
                                                                                      jclass,
                                                                                      jfloat s) {
    if (GameRuntime* game = currentGame()) game->step(s);
}

JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeTouch(
    JNIEnv*, jclass, jint action, jfloat x, jfloat y) {
    runOnGameThread([action, x, y] {
        if (GameRuntime* game = currentGame()) game->touch(action, x, y);
    });
}

JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeKey(
    JNIEnv*, jclass, jint keyCode, jboolean pressed) {
    bool down = pressed == JNI_TRUE;
    runOnGameThread([keyCode, down] {
        if (GameRuntime* game = currentGame()) game->key(keyCode, down);
    });
}

JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativePause(JNIEnv*,
                                                                                       jclass) {
    runOnGameThread([] {
        if (GameRuntime* game = currentGame()) game->pause();
    });
}

JNIEXPORT void JNICALL Java_com_vellomir_nativetools_AndroidToolsForNative_nativeResume(JNIEnv*,
                                                                                        jclass) {
    runOnGameThread([] {
        if (GameRuntime* game = currentGame()) game->resume();
    });
}

JNIEXPORT jboolean JNICALL
Java_com_vellomir_nativetools_AndroidToolsForNative_nativeIsRunning(JNIEnv*, jclass) {
    return gameIsRunning() ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL
Java_com_vellomir_nativetools_AndroidToolsForNative_nativeRunningScene(JNIEnv* env, jclass) {
    return env->NewStringUTF(toModifiedUtf8(gameRunningScene()).c_str());
}

}  // extern "C"
