#pragma once
#include <memory>
#include <string>
#include <vector>

#include "hosts/desktop/options.h"

class GameRuntime;

namespace pebblox {

// Screenshots of the running scene as PNG files in one folder, drawn offscreen through EGL's
// surfaceless platform (the context is made by start() or at the first shot).
class ShotTaker {
  public:
    ShotTaker(std::string dir, int width, int height);
    ~ShotTaker();
    // Makes the folder and the drawing context; false with the reason in `error`.
    bool start(std::string& error);
    // Writes dir/name.png of the running scene (an empty frame when none runs).
    bool take(GameRuntime& game, const std::string& name, std::string& error);
    const std::string& dir() const { return dir_; }
    // The names of the shots taken, in order.
    const std::vector<std::string>& names() const { return names_; }

  private:
    struct Offscreen;
    std::string dir_;
    int width_, height_;
    std::unique_ptr<Offscreen> off_;
    std::vector<std::string> names_;
};

// Runs the game with no window and no sound device on the stepped clock. Returns the exit
// status: 0 done, 1 a failed expectation or a runtime error, 2 a bad script.
int runHeadless(const Options& options);
// The demo visit that ships with the program.
const char* demoScript();
// Pictures on one page of a contact sheet.
inline constexpr size_t kContactSheetCells = 12;
// Writes a contact sheet (a grid of the pictures with their names) as PNG pages.
bool writeContactSheet(const std::string& dir, const std::vector<std::string>& names,
                       const std::string& fontFile, std::string& error);
}  // namespace pebblox
