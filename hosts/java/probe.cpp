// Test-only natives for the Java test host: direct calls of the game's bridge and a copy of
// its log, so the test can check what the game wrote and what the host received.
#include <jni.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_work_api.h"
#include "engine/director/director.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/offscreen_target.h"

namespace {

// The log sink appends to lines on whichever thread logs, while startLog and takeLog run on the
// test's threads, so the mutex guards both lines and sink. A sink of 0 is read as none installed
// yet.
struct Capture {
    std::mutex mutex;
    std::vector<std::string> lines;
    int sink = 0;
};
Capture& capture() {
    static Capture c;
    return c;
}

// Copies the raw bytes with no character conversion, and a null array gives an empty string. The
// callers below pass the result on through c_str(), so a zero byte inside the array ends the text
// there.
std::string bytes(JNIEnv* env, jbyteArray array) {
    if (!array) return {};
    jsize n = env->GetArrayLength(array);
    std::string out(size_t(n), '\0');
    env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out.data()));
    return out;
}

// A headless GL context with a framebuffer bound, standing in for the device's surface.
struct Surface {
    std::unique_ptr<px::EglSurfacelessContext> context;
    std::unique_ptr<px::OffscreenTarget> target;
};
Surface& surface() {
    static Surface* s = new Surface();  // kept to the end: no GL calls at process exit
    return *s;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vellomir_pebblox_test_Probe_makeSurface(JNIEnv*, jclass,
                                                                            jint width,
                                                                            jint height) {
    Surface& s = surface();
    std::string error;
    // The context is made once and kept for later calls; a failed attempt leaves it null, so the
    // next call tries again.
    if (!s.context) s.context = px::EglSurfacelessContext::create(&error);
    if (!s.context) {
        px::log("probe: no GL context: %s", error.c_str());
        return JNI_FALSE;
    }
    // Each call gets a new framebuffer of the requested size. It is built before the assignment
    // destroys the previous one.
    s.target = std::make_unique<px::OffscreenTarget>(width, height);
    if (!s.target->ok()) {
        px::log("probe: no framebuffer: %s", s.target->error().c_str());
        return JNI_FALSE;
    }
    s.target->bind();
    return JNI_TRUE;
}

JNIEXPORT jintArray JNICALL Java_com_vellomir_pebblox_test_Probe_pixel(JNIEnv* env, jclass, jint x,
                                                                       jint y) {
    Surface& s = surface();
    // The -1 values stay when there is no target or the point lies outside it. No colour byte can
    // be -1, so the test can tell this from a black or transparent pixel.
    jint rgba[4] = {-1, -1, -1, -1};
    if (s.target && x >= 0 && y >= 0 && x < s.target->width() && y < s.target->height()) {
        std::vector<uint8_t> pixels = s.target->readPixels();
        // Four bytes per pixel, row after row: with a width of 100, x = 3 and y = 2 start at (2 *
        // 100 + 3) * 4 = 812.
        size_t at = (size_t(y) * size_t(s.target->width()) + size_t(x)) * 4;
        for (int i = 0; i < 4; ++i) rgba[i] = pixels[at + size_t(i)];
    }
    jintArray out = env->NewIntArray(4);
    // A failed NewIntArray returns null with a Java exception pending, so the copy is skipped and
    // the exception surfaces when this native returns.
    if (out) env->SetIntArrayRegion(out, 0, 4, rgba);
    return out;
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_callVoid(JNIEnv* env, jclass,
                                                                     jbyteArray method) {
    AppWorkApi::callJavaStaticVoidMathod(bytes(env, method).c_str());
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_playEffect(JNIEnv* env, jclass,
                                                                       jbyteArray name) {
    AppWorkApi::callJavaPlayEffect(bytes(env, name).c_str());
}

JNIEXPORT jlong JNICALL Java_com_vellomir_pebblox_test_Probe_deviceClock(JNIEnv*, jclass) {
    return jlong(px::services().clock().now());
}

// Draws from the services' own random source, not one kept by the probe.
JNIEXPORT jlong JNICALL Java_com_vellomir_pebblox_test_Probe_randomDraw(JNIEnv*, jclass) {
    return jlong(px::services().random().next());
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_countEvent(JNIEnv* env, jclass,
                                                                       jbyteArray event) {
    AppWorkApi::umCountEvent(bytes(env, event).c_str());
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_countEventAndLabel(JNIEnv* env, jclass,
                                                                               jbyteArray event,
                                                                               jbyteArray label) {
    AppWorkApi::umCountEventAndLabel(bytes(env, event).c_str(), bytes(env, label).c_str());
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_countEvents(JNIEnv* env, jclass, jint n,
                                                                        jbyteArray event,
                                                                        jbyteArray label) {
    // Both texts are converted once, so the loop makes nothing but bridge calls. They all happen
    // inside one native call, so local references the bridge leaves undeleted pile up until it
    // returns. An n of zero or less sends nothing.
    std::string e = bytes(env, event), l = bytes(env, label);
    for (jint i = 0; i < n; ++i) AppWorkApi::umCountEventAndLabel(e.c_str(), l.c_str());
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_countEventOnNativeThread(
    JNIEnv* env, jclass, jbyteArray event) {
    // A JNIEnv is valid only on its own thread, so the bytes are copied out here and the worker
    // sees just a plain string.
    std::string e = bytes(env, event);
    std::thread worker([&e] { AppWorkApi::umCountEvent(e.c_str()); });
    // The join keeps e alive for the lambda that holds it by reference, and means the bridge call
    // has returned before Java continues.
    worker.join();
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_startLog(JNIEnv*, jclass) {
    Capture& c = capture();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Runs even when the sink is already installed, so a second startLog begins an empty capture
    // without adding a sink that would record each line twice.
    c.lines.clear();
    if (c.sink) return;
    // Installed while the mutex is held, so two concurrent calls cannot both add one. The sink
    // locks this same non-recursive mutex, so this thread must not log while holding it.
    c.sink = px::addLogSink([](const std::string& line) {
        Capture& c = capture();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.lines.push_back(line);
    });
}

JNIEXPORT jbyteArray JNICALL Java_com_vellomir_pebblox_test_Probe_takeLog(JNIEnv* env, jclass) {
    std::string joined;
    {
        // Joining and clearing share one lock, so a line logged meanwhile lands in this result or
        // the next, not in both or neither. The block ends before the JNI calls, which keeps them
        // outside the lock.
        Capture& c = capture();
        std::lock_guard<std::mutex> lock(c.mutex);
        // Each line gets its own newline, the last included: "a" and "b" give "a\nb\n". With
        // nothing captured the result is an empty array, not null.
        for (auto& line : c.lines) joined += line + '\n';
        c.lines.clear();
    }
    jbyteArray out = env->NewByteArray(jsize(joined.size()));
    if (out)
        env->SetByteArrayRegion(out, 0, jsize(joined.size()),
                                reinterpret_cast<const jbyte*>(joined.data()));
    return out;
}

}  // extern "C"
