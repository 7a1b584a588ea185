// Test-only natives for the Java test host: direct calls of the game's bridge and a copy of
// its log, so the test can check what the game wrote and what the host received.
#include <jni.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_work_api.h"
#include "engine/platform/log.h"

namespace {

struct Capture {
    std::mutex mutex;
    std::vector<std::string> lines;
    int sink = 0;
};
Capture& capture() {
    static Capture c;
    return c;
}

std::string bytes(JNIEnv* env, jbyteArray array) {
    if (!array) return {};
    jsize n = env->GetArrayLength(array);
    std::string out(size_t(n), '\0');
    env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(out.data()));
    return out;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_callVoid(JNIEnv* env, jclass,
                                                                     jbyteArray method) {
    AppWorkApi::callJavaStaticVoidMathod(bytes(env, method).c_str());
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
    std::string e = bytes(env, event), l = bytes(env, label);
    for (jint i = 0; i < n; ++i) AppWorkApi::umCountEventAndLabel(e.c_str(), l.c_str());
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_countEventOnNativeThread(
    JNIEnv* env, jclass, jbyteArray event) {
    std::string e = bytes(env, event);
    std::thread worker([&e] { AppWorkApi::umCountEvent(e.c_str()); });
    worker.join();
}

JNIEXPORT void JNICALL Java_com_vellomir_pebblox_test_Probe_startLog(JNIEnv*, jclass) {
    Capture& c = capture();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.lines.clear();
    if (c.sink) return;
    c.sink = px::addLogSink([](const std::string& line) {
        Capture& c = capture();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.lines.push_back(line);
    });
}

JNIEXPORT jbyteArray JNICALL Java_com_vellomir_pebblox_test_Probe_takeLog(JNIEnv* env, jclass) {
    std::string joined;
    {
        Capture& c = capture();
        std::lock_guard<std::mutex> lock(c.mutex);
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
