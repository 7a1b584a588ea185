// The persistent key-value store, on SQLite.
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

struct sqlite3;

namespace px {

// Each write is its own durable transaction: once set* returns true, the value survives a crash
// of the process. An unreadable or corrupt file, or one whose table is not the store's own, is
// reported, moved aside (never deleted) and replaced by a fresh store. A write that cannot be
// made durable (a read-only file, a full disk) returns false and says so in the log; the value
// is kept for the session and written again at every later write and at flush(), until it is
// durable.
class Store {
  public:
    // A store with no file: values live in memory for the session, and every write returns
    // false since none is durable (a harness or a game started without a data directory).
    Store();
    // Opens (or creates) the store file. Never throws; on failure the store keeps values in
    // memory only and says so in the log.
    explicit Store(std::filesystem::path file);
    // The same through a named SQLite VFS (tests inject faults through one); nullptr is the
    // default VFS.
    Store(std::filesystem::path file, const char* vfsName);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Default location: $XDG_DATA_HOME/pebblox/store.sqlite or ~/.local/share/pebblox/...
    static std::filesystem::path defaultPath();

    // Setters return true once the value is durable (see above).
    bool getBool(const std::string& key, bool defaultValue = false) const;
    bool setBool(const std::string& key, bool value);
    int getInt(const std::string& key, int defaultValue = 0) const;
    bool setInt(const std::string& key, int value);
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
    bool setString(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;
    // Every entry with its stored text, in key order (values still waiting to be written
    // included).
    std::map<std::string, std::string> entries() const;

    // Writes again every value whose write failed; true when none is left waiting. The game
    // calls it when it goes to the background.
    bool flush();
    // How many values are waiting to be made durable.
    size_t pendingWrites() const { return memory_.size(); }

    const std::filesystem::path& path() const { return path_; }
    // Where a corrupt file was moved, if that happened when opening.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
    bool isPersistent() const { return db_ != nullptr; }

    // Called after every successful write with the key and its stored text.
    std::function<void(const std::string& key, const std::string& value)> onWrite;

  private:
    bool open();
    void openOrReplace();
    std::optional<std::string> read(const std::string& key) const;
    bool write(const std::string& key, const std::string& value);
    // One durable upsert into the file.
    bool put(const std::string& key, const std::string& value);

    std::filesystem::path path_;
    const char* vfs_ = nullptr;
    sqlite3* db_ = nullptr;
    std::optional<std::filesystem::path> setAside_;
    // Every value when the file cannot be opened, else those whose write failed (read first).
    std::map<std::string, std::string> memory_;
};

}  // namespace px
