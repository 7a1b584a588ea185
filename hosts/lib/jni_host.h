// The host seam over the Java Native Interface: every outward call finds the host class and
// its static method afresh, calls it, and leaves no local reference or pending exception
// behind (the game-loop thread stays in native code between frames, so nothing would ever
// free them).
#pragma once
#include <jni.h>

#include <string>
#include <vector>

#include "engine/platform/host.h"

class JniHost : public px::Host {
  public:
    static JniHost& instance();

    // The virtual machine, from JNI_OnLoad.
    void setVm(JavaVM* vm) { vm_ = vm; }
    JavaVM* vm() const { return vm_; }
    // A class loader that can see the host classes, for threads whose own loader cannot
    // (a thread attached from native code finds only system classes). Kept as a global
    // reference; replaces an earlier one.
    void setClassLoader(JNIEnv* env, jobject loader);
    // The loader of `clazz`, made the fallback loader.
    void captureClassLoaderOf(JNIEnv* env, jclass clazz);

    bool callStaticVoid(const std::string& className, const std::string& method,
                        const std::string& signature,
                        const std::vector<std::string>& args) override;

    // The calling thread's environment, attaching the thread if it is not attached yet (it is
    // detached again when the thread ends). nullptr without a virtual machine.
    JNIEnv* env();

  private:
    // A local reference to the class (inside the caller's local frame), or nullptr with no
    // exception pending.
    jclass findClass(JNIEnv* env, const std::string& className);

    JavaVM* vm_ = nullptr;
    jobject loader_ = nullptr;  // global reference
};

// Logs the pending exception (if any) under `what` and clears it. Returns whether there was one.
bool clearPendingException(JNIEnv* env, const char* what);
