// What every backend of the store (SQLite file, browser storage) shares: writes that wait in
// memory until they are durable, and the typed values as text. The backends differ only in how
// they read and put one text (`read`, `put`).
#include <cstdlib>

#include "engine/storage/store.h"

namespace px {

bool Store::write(const std::string& key, const std::string& value) {
    // Earlier values still waiting go first, so that the backend never holds a newer value
    // beside an older one that was lost.
    flush();
    bool durable = put(key, value);
    if (durable)
        memory_.erase(key);
    else
        memory_[key] = value;
    if (onWrite) onWrite(key, value);
    return durable;
}

bool Store::flush() {
    if (!db_) return memory_.empty();
    for (auto it = memory_.begin(); it != memory_.end();) {
        if (!put(it->first, it->second)) return false;
        it = memory_.erase(it);
    }
    return true;
}

bool Store::has(const std::string& key) const {
    return read(key).has_value();
}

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
