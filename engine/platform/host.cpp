/*
 * Keeps the callables in one map under a single text key and looks each call up there. A call is
 * recorded and reported to onCall first, then run if its method was found.
 */
#include "engine/platform/host.h"

namespace px {

namespace {
// Class "A", method "f" and signature "(I)V" give "A#f(I)V"; removeMethod cuts the name out
// between '#' and '('.
std::string keyOf(const std::string& c, const std::string& m, const std::string& s) {
    return c + '#' + m + s;
}
}  // namespace

void InProcessHost::registerMethod(const std::string& className, const std::string& method,
                                   const std::string& signature, Method fn) {
    // Registering the same key again replaces the earlier callable.
    methods_[keyOf(className, method, signature)] = std::move(fn);
}

void InProcessHost::removeMethod(const std::string& method) {
    std::erase_if(methods_, [&](const auto& kv) {
        auto dot = kv.first.rfind('#');
        auto paren = kv.first.find('(');
        return dot != std::string::npos && kv.first.substr(dot + 1, paren - dot - 1) == method;
    });
}

bool InProcessHost::hasMethod(const std::string& className, const std::string& method,
                              const std::string& signature) const {
    return methods_.count(keyOf(className, method, signature)) != 0;
}

bool InProcessHost::callStaticVoid(const std::string& className, const std::string& method,
                                   const std::string& signature,
                                   const std::vector<std::string>& args) {
    auto it = methods_.find(keyOf(className, method, signature));
    HostCall call{className, method, signature, args, it != methods_.end()};
    // Recorded before the method runs, so calls it makes in turn come later in the list.
    calls_.push_back(call);
    if (onCall) onCall(call);
    if (it == methods_.end()) return false;
    // Copy: the method may re-register or remove methods.
    Method fn = it->second;
    fn(args);
    return true;
}

}  // namespace px
