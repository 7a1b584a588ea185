/*
 * Calls static Java methods by name from native threads, passing strings. callStaticVoid gets the
 * thread's environment, opens a local frame, resolves class and method, converts the arguments and
 * makes the call. Steps that can throw are followed by a clear, because most JNI calls are
 * forbidden while an exception is pending. setVm must come before env() can succeed, and findClass
 * can fall back to a loader only after one has been captured.
 */
#include "hosts/lib/jni_host.h"

#include "engine/platform/log.h"
#include "hosts/launch/modified_utf8.h"

namespace {

constexpr const char* kTag = "pebblox-jni";

// Detaches a thread this code attached, when the thread ends.
struct Attachment {
    // Stays null on threads that were already attached, such as Java's own, so the destructor
    // leaves those attached.
    JavaVM* vm = nullptr;
    ~Attachment() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local Attachment tAttachment;

// Pops the local frame pushed at the start of a call on every way out.
struct LocalFrame {
    JNIEnv* env;
    bool pushed;
    // PushLocalFrame returns 0 on success. After a failure there is no frame of ours, and popping
    // anyway would free the references of an outer frame.
    LocalFrame(JNIEnv* e, jint capacity) : env(e), pushed(e->PushLocalFrame(capacity) == 0) {}
    ~LocalFrame() {
        if (pushed) env->PopLocalFrame(nullptr);
    }
};

// "com/a/B" -> "com.a.B", the form ClassLoader.loadClass takes.
std::string binaryName(const std::string& className) {
    std::string out = className;
    for (char& c : out)
        if (c == '/') c = '.';
    return out;
}

}  // namespace

bool clearPendingException(JNIEnv* env, const char* what) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Cleared before the lookups below, which may not run with an exception pending; `thrown`
    // still holds the object to describe.
    env->ExceptionClear();
    std::string text = "(no description)";
    // Describe it with Throwable.toString(); that call may throw in turn, which is cleared too.
    if (thrown) {
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID toString =
            throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        if (toString) {
            auto s = jstring(env->CallObjectMethod(thrown, toString));
            if (s && !env->ExceptionCheck()) {
                if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
                    text = fromModifiedUtf8(chars);
                    env->ReleaseStringUTFChars(s, chars);
                }
            }
            if (s) env->DeleteLocalRef(s);
        }
        // Covers a failure in any step above, in which case the text stays "(no description)". The
        // releases before it are among the few JNI calls allowed while an exception is pending.
        env->ExceptionClear();
        if (throwable) env->DeleteLocalRef(throwable);
        env->DeleteLocalRef(thrown);
    }
    px::systemLog(kTag, "%s: %s", what, text.c_str());
    return true;
}

JniHost& JniHost::instance() {
    static JniHost host;
    return host;
}

void JniHost::setClassLoader(JNIEnv* env, jobject loader) {
    if (loader_) env->DeleteGlobalRef(loader_);
    loader_ = loader ? env->NewGlobalRef(loader) : nullptr;
}

void JniHost::captureClassLoaderOf(JNIEnv* env, jclass clazz) {
    if (!clazz) return;
    if (env->PushLocalFrame(4) != 0) {
        clearPendingException(env, "capturing the class loader");
        return;
    }
    // The class of a jclass object is java.lang.Class, which is where getClassLoader is declared.
    jclass classClass = env->GetObjectClass(clazz);
    jmethodID getLoader =
        env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = getLoader ? env->CallObjectMethod(clazz, getLoader) : nullptr;
    // The exception check comes first because setClassLoader makes JNI calls. It takes a global
    // reference, so the loader outlives the pop below. A null loader leaves the earlier one in
    // place.
    if (!clearPendingException(env, "capturing the class loader") && loader)
        setClassLoader(env, loader);
    env->PopLocalFrame(nullptr);
}

JNIEnv* JniHost::env() {
    if (!vm_) return nullptr;
    JNIEnv* env = nullptr;
    jint got = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; another result, such as an unsupported
    // version, gives nullptr.
    if (got != JNI_EDETACHED) return nullptr;
    if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // Set only after our own attach succeeded, which arms the detach at thread end. Later calls on
    // this thread return at JNI_OK above.
    tAttachment.vm = vm_;
    return env;
}

jclass JniHost::findClass(JNIEnv* env, const std::string& className) {
    jclass clazz = env->FindClass(className.c_str());
    if (clazz) return clazz;
    // FindClass from a native-attached thread searches only the system loader.
    if (!loader_) {
        clearPendingException(env, ("class " + className).c_str());
        return nullptr;
    }
    // The failed FindClass left an exception pending, which must go before the loader is asked.
    env->ExceptionClear();
    jclass loaderClass = env->GetObjectClass(loader_);
    jmethodID loadClass =
        env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    jstring name = env->NewStringUTF(binaryName(className).c_str());
    if (loadClass && name && !env->ExceptionCheck())
        clazz = jclass(env->CallObjectMethod(loader_, loadClass, name));
    if (clearPendingException(env, ("class " + className).c_str())) return nullptr;
    return clazz;
}

bool JniHost::callStaticVoid(const std::string& className, const std::string& method,
                             const std::string& signature, const std::vector<std::string>& args) {
    JNIEnv* env = this->env();
    if (!env) {
        px::systemLog(kTag, "no Java environment for %s%s", method.c_str(), signature.c_str());
        return false;
    }
    // Every local reference made below (the class, each string, any exception object) dies
    // with this frame.
    LocalFrame frame(env, jint(args.size() + 8));
    if (!frame.pushed) {
        clearPendingException(env, "no room for local references");
        return false;
    }
    jclass clazz = findClass(env, className);
    if (!clazz) return false;
    // A missing method gives a null id and a pending NoSuchMethodError. The false returned here
    // tells the caller that the method could not be reached, unlike a method that throws, which
    // still returns true.
    jmethodID id = env->GetStaticMethodID(clazz, method.c_str(), signature.c_str());
    if (!id) {
        clearPendingException(env, (className + "." + method + signature).c_str());
        return false;
    }
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        values[i].l = env->NewStringUTF(toModifiedUtf8(args[i]).c_str());
        if (env->ExceptionCheck() || !values[i].l) {
            clearPendingException(env, "making a string argument");
            return true;  // the method exists; this call could not be made
        }
    }
    // JNI does not check the values against the signature: it must be a void method taking exactly
    // args.size() strings, so "(Ljava/lang/String;)V" goes with one argument.
    env->CallStaticVoidMethodA(clazz, id, values.data());
    clearPendingException(env, (className + "." + method + " threw").c_str());
    return true;
}
