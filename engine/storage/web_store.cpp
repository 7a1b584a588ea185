// The persistent key-value store in the browser: the page's localStorage, whose writes are
// synchronous, so a set* that returns true has its value stored before the game goes on (a
// reload or a closed tab keeps it). Keys live under "pebblox:<path>:" so that stores of two
// paths never mix. When the page's storage is refused (private modes, a full quota) the
// store behaves as the file store does on a read-only or full disk: values are kept for the
// session, every write says it failed, and later writes and flush() try again.
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "engine/platform/log.h"
#include "engine/storage/store.h"

// clang-format off
EM_JS(int, px_web_storage_usable, (), {
    try {
        var probe = "pebblox:probe";
        localStorage.setItem(probe, "1");
        localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});
// 1 when stored; 0 when the browser refused (quota, storage disabled).
EM_JS(int, px_web_storage_set, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// A malloc'd copy of the value, or null when absent.
EM_JS(char*, px_web_storage_get, (const char* key), {
    var v = null;
    try { v = localStorage.getItem(UTF8ToString(key)); } catch (e) { v = null; }
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
// Every key under the prefix, joined by '\n' (keys never hold a newline), malloc'd.
EM_JS(char*, px_web_storage_keys, (const char* prefix), {
    var pre = UTF8ToString(prefix), out = [];
    try {
        for (var i = 0; i < localStorage.length; ++i) {
            var k = localStorage.key(i);
            if (k !== null && k.startsWith(pre)) out.push(k.substring(pre.length));
        }
    } catch (e) {}
    var s = out.join("\n"), n = lengthBytesUTF8(s) + 1, p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
// clang-format on

namespace px {

namespace {
// The store keeps no database handle here; a non-null marker in its place says the page's
// storage is usable, which is what isPersistent() answers.
char gLocalStorageMarker;

std::string prefixFor(const std::filesystem::path& path) {
    return "pebblox:" + path.string() + ":";
}
}  // namespace

std::filesystem::path Store::defaultPath() {
    return "store";
}

Store::Store() = default;

Store::Store(std::filesystem::path file) : Store(std::move(file), nullptr) {}

Store::Store(std::filesystem::path file, const char* vfsName)
    : path_(std::move(file)), vfs_(vfsName) {
    // Fault-injecting file layers exist only for the file store's tests.
    if (vfs_) log("store: the file layer %s is not used in the browser", vfs_);
    openOrReplace();
}

void Store::openOrReplace() {
    if (!open())
        log("store: the page's storage is not available for %s; values are kept in memory only "
            "this session",
            path_.c_str());
}

Store::~Store() {}

bool Store::open() {
    db_ = px_web_storage_usable() ? reinterpret_cast<sqlite3*>(&gLocalStorageMarker) : nullptr;
    return db_ != nullptr;
}

std::optional<std::string> Store::read(const std::string& key) const {
    if (auto it = memory_.find(key); it != memory_.end()) return it->second;
    if (!db_) return std::nullopt;
    char* v = px_web_storage_get((prefixFor(path_) + key).c_str());
    if (!v) return std::nullopt;
    std::string out(v);
    std::free(v);
    return out;
}

bool Store::put(const std::string& key, const std::string& value) {
    if (!db_) return false;
    bool ok = px_web_storage_set((prefixFor(path_) + key).c_str(), value.c_str()) == 1;
    if (!ok) log("store: writing %s to the page's storage failed", key.c_str());
    return ok;
}

std::map<std::string, std::string> Store::entries() const {
    std::map<std::string, std::string> out;
    if (db_) {
        char* keys = px_web_storage_keys(prefixFor(path_).c_str());
        std::string all(keys ? keys : "");
        std::free(keys);
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            std::string k = all.substr(start, end - start);
            if (auto v = read(k)) out[k] = *v;
            start = end + 1;
        }
    }
    for (const auto& [k, v] : memory_) out[k] = v;
    return out;
}

}  // namespace px
