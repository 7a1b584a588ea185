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

// Each write is its own durable transaction: once set* returns, the value survives a crash of
// the process. An unreadable or corrupt file is reported, moved aside (never deleted) and
// replaced by a fresh store.
class Store {
  public:
    // Opens (or creates) the store file. Never throws; on failure the store keeps values in
    // memory only and says so in the log.
    explicit Store(std::filesystem::path file);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The store the game uses (nullptr until one is installed).
    static Store* current();
    static void setCurrent(Store* s);
    // Default location: $XDG_DATA_HOME/pebblox/store.sqlite or ~/.local/share/pebblox/...
    static std::filesystem::path defaultPath();

    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setBool(const std::string& key, bool value);
    int getInt(const std::string& key, int defaultValue = 0) const;
    void setInt(const std::string& key, int value);
    std::string getString(const std::string& key, const std::string& defaultValue = {}) const;
    void setString(const std::string& key, const std::string& value);
    bool has(const std::string& key) const;

    const std::filesystem::path& path() const { return path_; }
    // Where a corrupt file was moved, if that happened when opening.
    const std::optional<std::filesystem::path>& setAside() const { return setAside_; }
    bool isPersistent() const { return db_ != nullptr; }

    // Called after every successful write with the key and its stored text.
    std::function<void(const std::string& key, const std::string& value)> onWrite;

  private:
    bool open();
    std::optional<std::string> read(const std::string& key) const;
    void write(const std::string& key, const std::string& value);

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    std::optional<std::filesystem::path> setAside_;
    // Every value when the file cannot be opened, else those whose write failed (read first).
    std::map<std::string, std::string> memory_;
};

}  // namespace px
