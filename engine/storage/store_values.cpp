// The store's typed values, as text: the same in every backend of the store (SQLite file,
// browser storage), which differ only in how they read and write one text.
#include <cstdlib>

#include "engine/storage/store.h"

namespace px {

bool Store::getBool(const std::string& key, bool def) const {
    auto v = read(key);
    if (!v) return def;
    return *v == "true" || *v == "1";
}
bool Store::setBool(const std::string& key, bool value) {
    return write(key, value ? "true" : "false");
}

int Store::getInt(const std::string& key, int def) const {
    auto v = read(key);
    if (!v) return def;
    char* end = nullptr;
    long n = std::strtol(v->c_str(), &end, 10);
    return end && *end == '\0' && !v->empty() ? int(n) : def;
}
bool Store::setInt(const std::string& key, int value) {
    return write(key, std::to_string(value));
}

std::string Store::getString(const std::string& key, const std::string& def) const {
    auto v = read(key);
    return v ? *v : def;
}
bool Store::setString(const std::string& key, const std::string& value) {
    return write(key, value);
}

}  // namespace px
