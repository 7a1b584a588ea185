// Calls from the game to the host activity, through the host seam (JNI on a device,
// in-process callables on the desktop and in tests).
#pragma once

// The host activity class every outward call goes to.
inline constexpr const char* kHostActivityClass = "com/vellomir/pebblox/AppActivity";

class AppWorkApi {
  public:
    static void callMore();
    static void callShare();
    // Logs "app==========", then calls the host's no-argument method `name`; logs
    // "jni:此方法不存在" when the host lacks it.
    static void callJavaStaticVoidMathod(const char* name);
    static void callJavaPlayEffect(const char* name);
    static void umCountEvent(const char* event);
    static void umCountEventAndLabel(const char* event, const char* label);
};
