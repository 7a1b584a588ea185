// The application base the engine drives: one object per process, called at launch, on going
// to the background and on coming back. The game's GameApp derives from it.
#pragma once
#include <optional>
#include <string>

namespace px {

// Bits per channel and buffer depths asked of the drawing context.
struct GLContextAttrs {
    int red = 0, green = 0, blue = 0, alpha = 0;
    int depth = 0, stencil = 0;
};

// The surface the engine draws into, as far as the application sees it.
struct View {
    std::string name;
    int width = 0;
    int height = 0;
};

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running application: the one made last, while it lives (nullptr before one is made
    // and once it is destroyed).
    static Application* getInstance();

    // Order of these virtuals is the order the engine knows them by.
    // Launch, once the drawing surface exists; true when start-up succeeded.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Called before the view is set up; reports through setGLContextAttrs.
    virtual void initGLContextAttrs() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // The view the host made, if any; an application without one makes its own.
    const std::optional<View>& getView() const { return view_; }
    void setView(View view) { view_ = std::move(view); }

  private:
    std::optional<View> view_;
};

}  // namespace px
