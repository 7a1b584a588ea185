#include "engine/storage/store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <system_error>

#include "engine/platform/log.h"

namespace px {

namespace {

bool exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (err) sqlite3_free(err);
    return rc == SQLITE_OK;
}
}  // namespace

std::filesystem::path Store::defaultPath() {
    std::filesystem::path base;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        base = x;
    else if (const char* h = std::getenv("HOME"); h && *h)
        base = std::filesystem::path(h) / ".local" / "share";
    else
        base = ".";
    return base / "pebblox" / "store.sqlite";
}

Store::Store() = default;

Store::Store(std::filesystem::path file) : Store(std::move(file), nullptr) {}

Store::Store(std::filesystem::path file, const char* vfsName)
    : path_(std::move(file)), vfs_(vfsName) {
    openOrReplace();
}

void Store::openOrReplace() {
    if (open()) return;
    // The file exists but cannot be used: move it aside and start a fresh store.
    std::error_code ec;
    if (std::filesystem::exists(path_, ec)) {
        for (int n = 1; n < 1000; ++n) {
            auto aside = path_;
            aside += ".corrupt-" + std::to_string(n);
            if (std::filesystem::exists(aside, ec)) continue;
            std::filesystem::rename(path_, aside, ec);
            if (!ec) {
                setAside_ = aside;
                for (const char* suffix : {"-wal", "-shm", "-journal"}) {
                    auto side = path_;
                    side += suffix;
                    auto sideAside = aside;
                    sideAside += suffix;
                    std::filesystem::rename(side, sideAside, ec);
                }
                log("store: %s is unreadable, corrupt or not a store of ours; moved it to %s and "
                    "started a fresh store",
                    path_.c_str(), aside.c_str());
            }
            break;
        }
    }
    if (!open())
        log("store: cannot open %s; values are kept in memory only this session", path_.c_str());
}

Store::~Store() {
    if (db_) sqlite3_close(db_);
}

bool Store::open() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs_) !=
        SQLITE_OK) {
        if (db) sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    // integrity_check reads every page and checks each index against its table (quick_check
    // does not: a damaged key index made a write land on another row while reporting success):
    // a damaged file fails here rather than mid-game. The store is small, so this is cheap.
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (ok && sqlite3_db_readonly(db, "main") == 1) {
        // Readable but not writable: keep what it holds; every write reports its failure.
        log("store: %s is read-only; new values are kept for this session only", path_.c_str());
        db_ = db;
        return true;
    }
    ok = ok && exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") &&
         exec(db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    // A table of another shape (another program's, an older version's) is not ours to write
    // into: both of our statements must compile against it, and its key must be unique.
    for (const char* sql : {"SELECT value FROM kv WHERE key = ?1",
                            "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value"}) {
        if (!ok) break;
        sqlite3_stmt* probe = nullptr;
        ok = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr) == SQLITE_OK;
        sqlite3_finalize(probe);
        if (!ok) log("store: %s holds a table \"kv\" of another shape", path_.c_str());
    }
    if (!ok) {
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

std::optional<std::string> Store::read(const std::string& key) const {
    // Values whose write failed are kept here for the session and win over the file.
    if (auto it = memory_.find(key); it != memory_.end()) return it->second;
    if (!db_) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    std::optional<std::string> out;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            out = t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        }
    }
    sqlite3_finalize(st);
    return out;
}

bool Store::put(const std::string& key, const std::string& value) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_,
                                 "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_bind_text(st, 1, key.c_str(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, value.c_str(), int(value.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(st);
    if (!ok)
        log("store: writing %s to %s failed: %s", key.c_str(), path_.c_str(), sqlite3_errmsg(db_));
    return ok;
}

std::map<std::string, std::string> Store::entries() const {
    std::map<std::string, std::string> out;
    sqlite3_stmt* st = nullptr;
    if (db_ &&
        sqlite3_prepare_v2(db_, "SELECT key, value FROM kv", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* k = sqlite3_column_text(st, 0);
            const unsigned char* v = sqlite3_column_text(st, 1);
            if (k)
                out[reinterpret_cast<const char*>(k)] = v ? reinterpret_cast<const char*>(v) : "";
        }
    }
    sqlite3_finalize(st);
    for (const auto& [k, v] : memory_) out[k] = v;
    return out;
}

}  // namespace px
