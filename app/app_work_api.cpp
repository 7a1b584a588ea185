/*
 * Turns each request from the game into a static void call on the host activity. The public
 * methods pass their C strings through text() to call(), and the signature constant must match the
 * number of strings given: none, one or two. callMore and callShare go through the no-argument
 * method, so they share its logging.
 */
#include "app/app_work_api.h"

#include "engine/director/director.h"
#include "engine/platform/host.h"
#include "engine/platform/log.h"

namespace {

constexpr const char* kNoArgs = "()V";
constexpr const char* kOneString = "(Ljava/lang/String;)V";
constexpr const char* kTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

// Null text from a caller goes out as an empty string rather than crashing the bridge.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

bool call(const char* method, const char* signature, std::vector<std::string> args) {
    return px::services().host().callStaticVoid(kHostActivityClass, method, signature, args);
}

}  // namespace

void AppWorkApi::callMore() {
    callJavaStaticVoidMathod("sendMSG_MoreAPPClick");
}

void AppWorkApi::callShare() {
    callJavaStaticVoidMathod("showShare");
}

void AppWorkApi::callJavaStaticVoidMathod(const char* name) {
    px::log("app==========");
    // The result of call() is read only here; the sound and event calls ignore it.
    if (!call(text(name).c_str(), kNoArgs, {})) px::log("jni:此方法不存在");
}

void AppWorkApi::callJavaPlayEffect(const char* name) {
    call("tessaPlaySound", kOneString, {text(name)});
}

void AppWorkApi::umCountEvent(const char* event) {
    call("umCountEvent", kOneString, {text(event)});
}

void AppWorkApi::umCountEventAndLabel(const char* event, const char* label) {
    call("umCountEventAndLabel", kTwoStrings, {text(event), text(label)});
}
