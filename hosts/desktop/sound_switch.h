// M on the keyboard: all sound off or on, whatever the game or the host plays, remembered in
// a small settings file in the data directory (beside the store, never in the game's entries).
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

namespace pebblox {

// The desktop's own settings, one "key=value" per line in settings.ini.
struct DesktopSettings {
    bool muted = false;

    static constexpr const char* kFileName = "settings.ini";
    // Reads the file; a missing file gives the defaults. A line that cannot be read is named
    // in `problem` (one line) and skipped; the rest of the file still counts.
    static DesktopSettings load(const std::filesystem::path& file, std::string* problem);
    // Writes the whole file through a temporary one, so a crash never leaves half of it.
    bool save(const std::filesystem::path& file, std::string* error) const;
};

// Silences the mixer's output after everything is mixed (music, effects, the host's sounds
// and the movie's sound), so the game's own volume calls cannot undo it.
class SoundSwitch {
  public:
    explicit SoundSwitch(std::filesystem::path settingsFile);
    ~SoundSwitch();
    // Hooks into the mixer once it is open; without a sound device only the setting is kept.
    void attach();
    bool muted() const { return muted_.load(); }
    // Flips the setting and saves it; false (with `error`) when the file could not be written
    // (the sound still follows the key).
    bool toggle(std::string* error);

  private:
    std::filesystem::path file_;
    std::atomic<bool> muted_{false};
    bool attached_ = false;
};

}  // namespace pebblox
