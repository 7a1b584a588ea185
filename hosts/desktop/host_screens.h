// The host's own screens, drawn over the game in the window: the intro movie, the exit dialog,
// the page of more apps and the share sheet. While one is open it takes every touch and key.
// They advance with the game's frames, so a recorded session replays frame for frame.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/sprite.h"

namespace px {
class AudioPlayer;
class VideoPlayer;
}  // namespace px

namespace pebblox {

class HostScreens {
  public:
    // Seconds between confirming the share sheet and the share completion it reports.
    static constexpr float kShareDelay = 0.8f;

    // The movie's sound plays through `audio` (which must outlive the screens); nullptr: the
    // running game's player (px::services().audio()), so the game's trace records it.
    explicit HostScreens(float visibleWidth, px::AudioPlayer* audio = nullptr)
        : width_(visibleWidth), audio_(audio) {}

    bool open() const { return scene_ != nullptr; }
    px::Scene* scene() const { return scene_.get(); }
    void close();

    // Plays the movie file with its sound; `ended` runs once, between frames, when the clip
    // ends, is skipped (a tap or a key) or cannot be played.
    void showMovie(const std::string& file, std::function<void()> ended);
    // Yes runs `confirmed`; No (or the back key) only closes the dialog.
    void showExitDialog(std::function<void()> confirmed);
    void showMoreApps();
    // Share runs `completed` kShareDelay seconds later; Cancel (or the back key) reports nothing.
    void showShare(std::function<void()> completed);

    // A touch that ended at p (design coordinates).
    void tap(px::Vec2 p);
    // A key released while a screen is open: skips the movie, or picks a dialog's last choice.
    void key();
    // One frame: advances the screen's nodes, then reports what became due.
    void step(float dt);
    // Reports a finished movie and a due share completion (no engine walk may be running).
    void deliverPending();

    // Centres of the open dialog's buttons in design coordinates, in the order shown.
    std::vector<px::Vec2> buttonCentres() const;

  private:
    struct Button {
        px::Rect rect;
        std::function<void()> onTap;
    };
    void showDialog(const std::string& title, const std::string& body,
                    std::vector<std::pair<std::string, std::function<void()>>> choices);
    void label(const std::string& text, float size, px::Vec2 at, px::Color4B color);

    float width_;
    px::AudioPlayer* audio_;
    px::RefPtr<px::Scene> scene_;
    std::vector<Button> buttons_;
    std::function<void()> onSkip_;
    std::function<void()> pendingEnd_;
    std::function<void()> shareCompleted_;
    float shareIn_ = 0;
};

}  // namespace pebblox
