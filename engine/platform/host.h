// Calls from the game to the program that hosts it (the Android activity, the desktop program).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace px {

// One call of a host's static method, as the game made it.
struct HostCall {
    std::string className;  // "com/vellomir/pebblox/AppActivity"
    std::string method;     // "umCountEvent"
    std::string signature;  // "(Ljava/lang/String;)V"
    std::vector<std::string> args;
    bool present = false;  // whether the host had the method
};

// The seam to the host: static void methods with string arguments, looked up by name and
// signature on every call.
class Host {
  public:
    virtual ~Host() = default;

    // Calls the method; returns false (and calls nothing) when the host has no such method.
    virtual bool callStaticVoid(const std::string& className, const std::string& method,
                                const std::string& signature,
                                const std::vector<std::string>& args) = 0;
};

// A host made of C++ callables registered by class, name and signature; records every call.
class InProcessHost : public Host {
  public:
    using Method = std::function<void(const std::vector<std::string>& args)>;
    void registerMethod(const std::string& className, const std::string& method,
                        const std::string& signature, Method fn);
    void removeMethod(const std::string& method);  // any class or signature
    bool hasMethod(const std::string& className, const std::string& method,
                   const std::string& signature) const;

    bool callStaticVoid(const std::string& className, const std::string& method,
                        const std::string& signature,
                        const std::vector<std::string>& args) override;

    const std::vector<HostCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    // Called after each call is recorded (the trace writer listens here).
    std::function<void(const HostCall&)> onCall;

  private:
    std::map<std::string, Method> methods_;  // key: class + '.' + name + signature
    std::vector<HostCall> calls_;
};

}  // namespace px
