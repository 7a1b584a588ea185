// The game's application object: configures the view, creates the shared state, builds the
// title scene and asks the host for the intro movie; pauses and resumes with the app.
#pragma once
#include <cstdint>

#include "engine/director/application.h"

class GameApp : public px::Application {
  public:
    GameApp();
    ~GameApp() override;

    // Launch steps 1 to 9: after them no scene runs until the host reports the movie's end.
    bool applicationDidFinishLaunching() override;
    // Frame loop off, engine paused, music paused, effects paused (in that order).
    void applicationDidEnterBackground() override;
    // Frame loop on, engine resumed, music resumed, effects resumed (in that order).
    void applicationWillEnterForeground() override;
    // RGBA 8/8/8/8, depth 24, stencil 8.
    void initGLContextAttrs() override;

    // The jigsaw theme last chosen (0 until one is); stored without any check.
    void setMiddleStoryTag(int n) { middleStoryTag = n; }
    int getMiddleStoryTag() const { return middleStoryTag; }

    // The running application as the game's, or nullptr when none runs.
    static GameApp* getInstance();

    // Name of the view the application makes when the host gave it none.
    static constexpr const char* kViewName = "Pebblox";

  private:
    int32_t middleStoryTag = 0;
};
