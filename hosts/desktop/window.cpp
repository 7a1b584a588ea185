#include "hosts/desktop/window.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/sdl_gl_context.h"
#include "engine/resources/file_system.h"
#include "engine/resources/image.h"
#include "engine/resources/texture_cache.h"
#include "engine/text/label.h"
#include "hosts/desktop/frame_pacer.h"
#include "hosts/desktop/grownup_gate.h"
#include "hosts/desktop/host_screens.h"
#include "hosts/desktop/session.h"
#include "hosts/desktop/sound_switch.h"

namespace pebblox {

namespace fs = std::filesystem;

namespace {

// Writes what the child does as a script for --script, with the game time between events.
class Recorder {
  public:
    explicit Recorder(const std::string& path) {
        if (path.empty()) return;
        out_.open(path);
        failed_ = !out_;
        if (!failed_) out_ << "# Recorded session; replay with: pebblox --headless --script FILE\n";
    }
    // False when a file was asked for and cannot be written.
    bool ok() const { return !failed_; }
    void event(double gameTime, const std::string& line) {
        if (!out_.is_open()) return;
        waitUntil(gameTime);
        out_ << line << "\n";
        out_.flush();
    }
    // The session's last stretch of time, so that a replay ends where this session ended.
    void finish(double gameTime) {
        if (!out_.is_open()) return;
        waitUntil(gameTime);
        out_.flush();
    }
    void point(double t, const char* op, px::Vec2 p) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %.2f %.2f", op, p.x, p.y);
        event(t, buf);
    }

  private:
    void waitUntil(double gameTime) {
        double gap = gameTime - last_;
        if (gap > 1e-6) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "wait %.6f\n", gap);
            out_ << buf;
        }
        last_ = gameTime;
    }
    std::ofstream out_;
    bool failed_ = false;
    double last_ = 0;
};

// The host's own sounds ("chinese", "english"), played from its folder.
class HostSounds {
  public:
    explicit HostSounds(std::string dir) : dir_(std::move(dir)) {}
    ~HostSounds() { stop(); }
    void play(const std::string& name) {
        stop();
        if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return;  // no sound device
        std::string file = (fs::path(dir_) / (name + ".mp3")).string();
        chunk_ = Mix_LoadWAV(file.c_str());
        if (!chunk_) {
            std::fprintf(stderr, "pebblox: host sound %s: %s\n", file.c_str(), Mix_GetError());
            return;
        }
        channel_ = Mix_PlayChannel(-1, chunk_, 0);
    }
    void stop() {
        // Once our sound has ended its channel may carry one of the game's effects.
        if (channel_ >= 0 && Mix_Playing(channel_) && Mix_GetChunk(channel_) == chunk_)
            Mix_HaltChannel(channel_);
        channel_ = -1;
        if (chunk_) Mix_FreeChunk(chunk_);
        chunk_ = nullptr;
    }

  private:
    std::string dir_;
    Mix_Chunk* chunk_ = nullptr;
    int channel_ = -1;
};

// Where the launch-aspect picture sits inside the drawable: bars fill the rest.
struct Viewport {
    int x = 0, y = 0, w = 1, h = 1;
};
Viewport fitAspect(int dw, int dh, float aspect) {
    Viewport v;
    if (float(dw) / float(dh) > aspect) {
        v.h = dh;
        v.w = int(std::lround(float(dh) * aspect));
        v.x = (dw - v.w) / 2;
    } else {
        v.w = dw;
        v.h = int(std::lround(float(dw) / aspect));
        v.y = (dh - v.h) / 2;
    }
    return v;
}

// Real time into the game's fixed 1/60 s frames (framesDue), so that a recorded session replays
// frame for frame.
class FramePacer {
  public:
    void frameStarts() { frameStart_ = Clock::now(); }
    // The frames due since the last call.
    int due() {
        auto t = Clock::now();
        float dt = std::chrono::duration<float>(t - last_).count();
        last_ = t;
        return framesDue(pending_, dt);
    }
    // Without vsync the loop keeps to 60 frames a second by sleeping out the frame.
    void sleepOut(bool vsync) const {
        if (vsync) return;
        auto due = frameStart_ + std::chrono::microseconds(16667);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
        if (left.count() > 0) SDL_Delay(Uint32(left.count()));
    }

  private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point last_ = Clock::now();
    Clock::time_point frameStart_ = last_;
    float pending_ = 0;
};

// The host's screens over the game, front first: the grown-ups' question, then the movie and
// the dialogs. While one is open it takes every tap and key.
struct Overlays {
    GrownUpGate& gate;
    HostScreens& screens;
    bool open() const { return gate.open() || screens.open(); }
    void tap(px::Vec2 p) {
        if (gate.open())
            gate.tap(p);
        else if (screens.open())
            screens.tap(p);
    }
};

// The one pointer that drives the game's touch: the mouse or the first finger down. Window
// coordinates become design coordinates through the picture's place in the window.
class PointerInput {
  public:
    PointerInput(SDL_Window* window, float visibleW, Overlays& overlays, Recorder& recorder,
                 std::function<double()> now)
        : window_(window),
          visibleW_(visibleW),
          overlays_(overlays),
          recorder_(recorder),
          now_(std::move(now)) {}
    void setDirector(px::Director* d) { director_ = d; }
    void setViewport(Viewport v) { vp_ = v; }

    // True when the event was a pointer's.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID)
                    return true;
                if (e.type == SDL_MOUSEBUTTONDOWN)
                    press(Who::Mouse, 0, toDesign(float(e.button.x), float(e.button.y)));
                else
                    release(Who::Mouse, 0, toDesign(float(e.button.x), float(e.button.y)));
                return true;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    move(Who::Mouse, 0, toDesign(float(e.motion.x), float(e.motion.y)));
                return true;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions are fractions of the window.
                int ww, wh;
                SDL_GetWindowSize(window_, &ww, &wh);
                px::Vec2 p = toDesign(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
                SDL_FingerID id = e.tfinger.fingerId;
                if (e.type == SDL_FINGERDOWN) press(Who::Finger, id, p);
                if (e.type == SDL_FINGERMOTION) move(Who::Finger, id, p);
                if (e.type == SDL_FINGERUP) release(Who::Finger, id, p);
                return true;
            }
            default:
                return false;
        }
    }

  private:
    enum class Who { None, Mouse, Finger };
    px::Vec2 toDesign(float wx, float wy) const {
        int ww, wh, dw, dh;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        float sx = float(dw) / float(ww), sy = float(dh) / float(wh);
        float x = wx * sx - float(vp_.x), y = wy * sy - float(vp_.y);
        return px::Vec2{x / float(vp_.w) * visibleW_, 1280.0f - y / float(vp_.h) * 1280.0f};
    }
    // The host's screens take taps on release; a press under them never reaches the game.
    void press(Who who, SDL_FingerID id, px::Vec2 p) {
        if (!director_ || overlays_.open() || pointer_ != Who::None) return;
        pointer_ = who;
        finger_ = id;
        recorder_.point(now_(), "press", p);
        director_->touchBegan(0, p);
    }
    void move(Who who, SDL_FingerID id, px::Vec2 p) {
        if (pointer_ != who || (who == Who::Finger && id != finger_)) return;
        recorder_.point(now_(), "move", p);
        director_->touchMoved(0, p);
    }
    void release(Who who, SDL_FingerID id, px::Vec2 p) {
        if (pointer_ == Who::None) {
            overlays_.tap(p);
            return;
        }
        if (pointer_ != who || (who == Who::Finger && id != finger_)) return;
        pointer_ = Who::None;
        recorder_.point(now_(), "release", p);
        director_->touchEnded(0, p);
    }

    SDL_Window* window_;
    float visibleW_;
    Overlays& overlays_;
    Recorder& recorder_;
    std::function<double()> now_;
    px::Director* director_ = nullptr;
    Viewport vp_;
    Who pointer_ = Who::None;
    SDL_FingerID finger_ = 0;
};

// The folder of the title scene's pictures, the first scene shown.
constexpr const char* kTitlePictures = "res/mainScene/image";

// Picks the video driver: SDL falls back to its offscreen driver when no display answers, and a
// window nobody sees is no use, so that counts as no display unless the driver was asked for.
bool startVideo() {
    const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
    bool asked = askedDriver && *askedDriver;
    if (!asked) {
        // Only the display servers that are there are tried (a missing Wayland socket would
        // otherwise print its own complaint), then the console's.
        std::string drivers;
        if (const char* d = std::getenv("DISPLAY"); d && *d) drivers += "x11,";
        if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) drivers += "wayland,";
        drivers += "KMSDRM";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // Wayland desktops match the window to its menu entry (and icon) by this id; on X11 the
    // entry names the window's class, the program's name.
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "com.vellomir.pebblox", 0);
    // The window manager's close request arrives as the window's close event alone; SDL_QUIT
    // then only means a signal from the system (logout, shutdown, kill).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pebblox: no display available (%s); try --headless\n",
                     SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string name = driver ? driver : "";
    if ((name == "offscreen" || name == "dummy") && !asked) {
        std::fprintf(stderr, "pebblox: no display available; try --headless\n");
        SDL_Quit();
        return false;
    }
    return true;
}

// The game's icon from the host's folder; a missing or damaged file is one line and no icon.
void setWindowIcon(SDL_Window* window, const std::string& hostDir) {
    fs::path file = fs::path(hostDir) / "icons/hicolor/64x64/apps/pebblox.png";
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (!in && bytes.empty()) {
        std::fprintf(stderr, "pebblox: no window icon: cannot read %s\n", file.c_str());
        return;
    }
    px::ImageResult img = px::decodePng(bytes.data(), bytes.size());
    if (!img.ok()) {
        std::fprintf(stderr, "pebblox: no window icon: %s: %s\n", file.c_str(), img.error.c_str());
        return;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(img.image.rgba.data(), img.image.width, img.image.height,
                                           32, img.image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window, s);  // SDL copies the pixels
    SDL_FreeSurface(s);
}

// One run of the game in a window: the SDL events into the game's input, the frames, the
// host's screens and the window's own keys (F11, M, F12) and its way out.
class DesktopWindow {
  public:
    DesktopWindow(const Options& o, SDL_Window* w, px::SdlGlContext& c, px::GlesRenderer& r,
                  px::SdlAudio& audio, Recorder& rec)
        : options_(o),
          window_(w),
          context_(c),
          renderer_(r),
          recorder_(rec),
          aspect_(float(o.width) / float(o.height)),
          visibleW_(1280.0f * aspect_),
          audio_(audio),
          screens_(visibleW_),
          gate_(visibleW_, o.seed ? *o.seed : std::random_device{}()),
          overlays_{gate_, screens_},
          pointer_(w, visibleW_, overlays_, rec, [this] { return gameTime_; }),
          hostSounds_(o.hostDir),
          sound_(dataDir() / DesktopSettings::kFileName),
          fullscreen_(o.fullscreen) {}

    int run() {
        session_ = std::make_unique<Session>(options_, audio_, audio_);
        sound_.attach();
        if (sound_.muted()) std::fprintf(stderr, "pebblox: sound is off (M turns it on)\n");
        connectHostUi(session_->ui());
        if (!session_->launch(nullptr)) {
            std::fprintf(stderr, "pebblox: %s\n", session_->error().c_str());
            return 1;
        }
        // The title scene has taken the pictures decoded since process start.
        px::TextureCache::dropStartPrefetch();
        director_ = &session_->game().director();
        pointer_.setDirector(director_);
        if (options_.kiosk) enterKiosk();
        while (!quit_) {
            pacer_.frameStarts();
            SDL_Event e;
            while (!quit_ && SDL_PollEvent(&e)) handle(e);
            if (quit_) break;
            screens_.deliverPending();
            if (!stepGame()) break;
            draw();
            pacer_.sleepOut(context_.vsync());
        }
        recorder_.finish(gameTime_);
        screens_.close();
        gate_.close();
        notice_.reset();
        shutdownGame();
        return 0;
    }

  private:
    fs::path dataDir() const {
        return options_.dataDir.empty() ? fs::path(defaultDataDir()) : fs::path(options_.dataDir);
    }

    // What the game asks of its host, shown in this window.
    void connectHostUi(HostUi& ui) {
        ui.playIntroMovie = [this] {
            std::string file = (fs::path(options_.hostDir) / "intro.mp4").string();
            screens_.showMovie(file, [this] {
                recorder_.event(gameTime_, "movie-end");
                session_->movieEnded();
            });
            if (reportStart_) screens_.key();  // skipped at once, as a key press would
        };
        ui.showExitDialog = [this] {
            screens_.showExitDialog([this] {
                guarded([this] {
                    recorder_.event(gameTime_, "close");
                    session_->closeRequested();
                });
            });
        };
        ui.showMoreApps = [this] { screens_.showMoreApps(); };
        ui.showShare = [this] {
            screens_.showShare([this] {
                recorder_.event(gameTime_, "share-complete");
                session_->shareCompleted();
            });
        };
        ui.playHostSound = [this](const std::string& name) { hostSounds_.play(name); };
        ui.stopHostSound = [this] { hostSounds_.stop(); };
    }

    // Every way out of the window goes through here: in kiosk mode only a grown-up's right
    // answer lets `leave` run.
    void guarded(std::function<void()> leave) {
        if (!options_.kiosk) {
            leave();
            return;
        }
        gate_.ask(std::move(leave));
        if (gate_.open())
            std::fprintf(stderr, "pebblox: kiosk: grown-ups' question %d x %d\n", gate_.left(),
                         gate_.right());
    }
    void closeRequested() {
        guarded([this] { quit_ = true; });
    }

    void enterKiosk() {
        // Keys such as Alt+Tab come to the game, and losing the focus does not hide it.
        SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
        SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
    }

    // F11. The window is given the screen's size before the full-screen request, so that it
    // covers the screen even where no window manager acts on the request, and gets its old
    // place back after.
    void toggleFullscreen() {
        if (options_.kiosk) return;  // the kiosk stays in full screen
        if (fullscreen_) {
            SDL_SetWindowFullscreen(window_, 0);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            fullscreen_ = false;
            return;
        }
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) == 0) {
            SDL_SetWindowPosition(window_, screen.x, screen.y);
            SDL_SetWindowSize(window_, screen.w, screen.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        fullscreen_ = true;
    }

    void toggleMute() {
        std::string error;
        if (!sound_.toggle(&error)) std::fprintf(stderr, "pebblox: %s\n", error.c_str());
        std::fprintf(stderr, "pebblox: sound %s\n", sound_.muted() ? "off" : "on");
        showNotice(sound_.muted() ? "Sound off (M)" : "Sound on (M)");
    }

    // A short line at the top of the window, over everything, for the window's own keys.
    void showNotice(const std::string& text) {
        notice_ = px::Scene::create();
        auto band = px::LayerColor::create({20, 30, 50, 190}, 520, 100);
        band->setPosition(visibleW_ / 2 - 260, 1280 - 150);
        notice_->addChild(band);
        auto l = px::Label::createWithTTF(text, "fonts/Overlock-Bold.ttf", 48);
        l->setTextColor({255, 255, 255, 255});
        l->setPosition(visibleW_ / 2, 1280 - 100);
        notice_->addChild(l, 1);
        notice_->onEnter();
        noticeLeft_ = kNoticeSeconds;
    }

    void handle(const SDL_Event& e) {
        if (pointer_.handle(e)) return;
        switch (e.type) {
            case SDL_QUIT:  // a signal: the system ends the program
                quit_ = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                key(e.key);
                break;
            case SDL_WINDOWEVENT:
                windowEvent(e.window);
                break;
            default:
                break;
        }
    }

    void key(const SDL_KeyboardEvent& k) {
        SDL_Keycode code = k.keysym.sym;
        bool down = k.type == SDL_KEYDOWN, first = down && !k.repeat;
        // The window's own keys work over every screen.
        if (code == SDLK_F12) {
            if (!down) screenshot();
            return;
        }
        if (code == SDLK_F11) {
            if (first) toggleFullscreen();
            return;
        }
        if (code == SDLK_F4 && (k.keysym.mod & KMOD_ALT)) {
            // Where no window manager turns Alt+F4 into a close request, the window does.
            if (first) closeRequested();
            return;
        }
        if (gate_.open()) {
            if (first) gateKey(code);
            // Its release must not reach the game once the question has closed.
            if (down) heldByGate_.insert(code);
            return;
        }
        if (!down && heldByGate_.erase(code)) return;
        if (code == SDLK_m) {
            if (first) toggleMute();
            return;
        }
        if (screens_.open()) {
            if (!down) screens_.key();
            return;
        }
        // Escape, Backspace and the Android back key are the device's back key.
        bool back = code == SDLK_ESCAPE || code == SDLK_BACKSPACE || code == SDLK_AC_BACK;
        if (!back || k.repeat) return;
        if (down) {
            director_->keyPressed(px::kKeyBack);
        } else {
            recorder_.event(gameTime_, "key back");
            director_->keyReleased(px::kKeyBack);
        }
    }

    void gateKey(SDL_Keycode code) {
        if (code >= SDLK_0 && code <= SDLK_9) gate_.press(GrownUpGate::Key(code - SDLK_0));
        if (code >= SDLK_KP_1 && code <= SDLK_KP_9)
            gate_.press(GrownUpGate::Key(code - SDLK_KP_1 + 1));
        if (code == SDLK_KP_0) gate_.press(GrownUpGate::Digit0);
        if (code == SDLK_BACKSPACE) gate_.press(GrownUpGate::Erase);
        if (code == SDLK_RETURN || code == SDLK_KP_ENTER) gate_.press(GrownUpGate::Ok);
        if (code == SDLK_ESCAPE) gate_.press(GrownUpGate::Back);
    }

    void windowEvent(const SDL_WindowEvent& w) {
        if (w.event == SDL_WINDOWEVENT_CLOSE) {
            closeRequested();
        } else if (w.event == SDL_WINDOWEVENT_MINIMIZED && !background_) {
            background_ = true;
            recorder_.event(gameTime_, "background");
            session_->game().pause();
        } else if ((w.event == SDL_WINDOWEVENT_RESTORED || w.event == SDL_WINDOWEVENT_SHOWN) &&
                   background_) {
            background_ = false;
            recorder_.event(gameTime_, "foreground");
            session_->game().resume();
        }
    }

    // The frames due now; false once the game has ended.
    bool stepGame() {
        GameRuntime& game = session_->game();
        for (int i = pacer_.due(); i > 0; --i) {
            game.step(Session::kFrame);
            if (!background_) gameTime_ += Session::kFrame;
            screens_.step(Session::kFrame);
            if (notice_ && (noticeLeft_ -= Session::kFrame) <= 0) notice_.reset();
            if (!game.isRunning()) return false;
        }
        return game.isRunning();
    }

    void draw() {
        int dw, dh;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        Viewport vp = fitAspect(dw, dh, aspect_);
        pointer_.setViewport(vp);
        px::FrameSetup setup;
        setup.visibleDesign = px::Rect(0, 0, visibleW_, 1280);
        setup.targetWidth = dw;
        setup.targetHeight = dh;
        setup.viewportX = vp.x;
        setup.viewportY = vp.y;
        setup.viewportWidth = vp.w;
        setup.viewportHeight = vp.h;
        setup.clearColor = {0, 0, 0, 255};
        renderer_.beginFrame(setup);
        for (px::Scene* s :
             {director_->getRunningScene(), screens_.scene(), gate_.scene(), notice_.get()})
            if (s) s->visit(renderer_, px::Affine::identity(), 255);
        renderer_.endFrame();
        context_.swapBuffers();
        if (reportStart_ && director_->getRunningScene() && !screens_.open()) {
            // The title's first frame is on the screen: the time for bench/run.sh, then out.
            auto now = std::chrono::system_clock::now().time_since_epoch();
            std::fprintf(stderr, "pebblox: first title frame at %lld ns\n",
                         static_cast<long long>(
                             std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            quit_ = true;
        }
    }

    // F12 saves what the game shows, at the launch size.
    void screenshot() {
        if (options_.shots.empty()) return;
        std::string name = "shot-" + std::to_string(++shotCount_);
        std::error_code ec;
        fs::create_directories(options_.shots, ec);
        std::string file = (fs::path(options_.shots) / (name + ".png")).string();
        px::RefPtr<px::Scene> empty = px::Scene::create();
        px::Scene* s = director_->getRunningScene();
        std::string err;
        if (!px::writeScreenshot(renderer_, s ? *s : *empty, options_.width, options_.height, file,
                                 &err))
            std::fprintf(stderr, "pebblox: screenshot: %s\n", err.c_str());
        else
            recorder_.event(gameTime_, "shot " + name);
    }

    const Options& options_;
    SDL_Window* window_;
    px::SdlGlContext& context_;
    px::GlesRenderer& renderer_;
    Recorder& recorder_;
    float aspect_, visibleW_;
    px::SdlAudio& audio_;  // opened before and closed after the window: all here may play sound
    HostScreens screens_;
    GrownUpGate gate_;
    Overlays overlays_;
    PointerInput pointer_;
    HostSounds hostSounds_;
    SoundSwitch sound_;
    std::unique_ptr<Session> session_;
    px::Director* director_ = nullptr;
    FramePacer pacer_;
    // PEBBLOX_START_REPORT=1: skips the movie, prints when the title's first frame is shown
    // and quits (the start-up figure of bench/run.sh).
    const bool reportStart_ = std::getenv("PEBBLOX_START_REPORT") != nullptr;
    double gameTime_ = 0;
    int shotCount_ = 0;
    bool quit_ = false;
    bool background_ = false;
    bool fullscreen_;
    SDL_Rect windowed_{};
    std::set<SDL_Keycode> heldByGate_;  // keys pressed while the question was open
    static constexpr float kNoticeSeconds = 1.5f;
    px::RefPtr<px::Scene> notice_;
    float noticeLeft_ = 0;
};

}  // namespace

void setUpAllocatorForDrawing() {
    // One malloc arena for the whole process. A picture is decoded on a worker and freed on
    // the game-loop thread after its upload; with an arena per worker, the workers' arenas
    // keep what the GL driver's texture stores (made on this thread) could reuse, and town
    // map 1 peaked 25 MB higher. Set before any thread starts, so no other arena is made.
    mallopt(M_ARENA_MAX, 1);
}

int runWindow(const Options& options) {
    Recorder recorder(options.record);
    if (!recorder.ok()) {
        std::fprintf(stderr, "pebblox: cannot write the recording %s\n", options.record.c_str());
        return 1;
    }
    setUpAllocatorForDrawing();
    px::FileSystem::setAssetRoot(options.assets);
    struct DropPrefetch {
        ~DropPrefetch() { px::TextureCache::dropStartPrefetch(); }
    } dropPrefetch;  // on every way out, whether or not a title was built
    if (!startVideo()) return kNoDisplayStatus;
    // The sound device opens on a thread of its own while the window and its GL context are
    // made: a driver that probes its servers (100 ms and more) then costs the start nothing.
    // Joined before anything plays a sound and before SDL is shut down.
    std::unique_ptr<px::SdlAudio> audio;
    std::thread opener([&audio] { audio = std::make_unique<px::SdlAudio>(); });
    auto quit = [&] {
        if (opener.joinable()) opener.join();
        audio.reset();
        SDL_Quit();
    };
    px::SdlGlContext::setWindowAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int wx = SDL_WINDOWPOS_CENTERED, wy = SDL_WINDOWPOS_CENTERED;
    int ww = options.width, wh = options.height;
    SDL_Rect desktop;
    if (options.fullscreen && SDL_GetDisplayBounds(0, &desktop) == 0) {
        // Made at the desktop's size too, so that it covers the screen even where no window
        // manager acts on the full-screen request.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        wx = desktop.x;
        wy = desktop.y;
        ww = desktop.w;
        wh = desktop.h;
    }
    SDL_Window* window = SDL_CreateWindow("Pebblox", wx, wy, ww, wh, flags);
    if (!window) {
        std::fprintf(stderr, "pebblox: cannot open a window: %s\n", SDL_GetError());
        quit();
        return 1;
    }
    // The title's pictures decode on worker threads while the GL context and the renderer are
    // made and the game launches, so its first frame no longer waits for them. Started only
    // now: the window's making loads the GL driver's libraries, and decoding alongside that
    // slowed it by about as much as it saved.
    px::TextureCache::prefetchAtStart(kTitlePictures);
    setWindowIcon(window, options.hostDir);
    std::string error;
    auto context = px::SdlGlContext::create(window, &error);
    if (!context) {
        std::fprintf(stderr, "pebblox: no OpenGL ES 2 context: %s\n", error.c_str());
        SDL_DestroyWindow(window);
        quit();
        return 1;
    }
    int status = 0;
    {
        auto renderer = std::make_unique<px::GlesRenderer>();
        if (!renderer->ok()) {
            std::fprintf(stderr, "pebblox: renderer: %s\n", renderer->error().c_str());
            status = 1;
        } else {
            opener.join();
            DesktopWindow w(options, window, *context, *renderer, *audio, recorder);
            status = w.run();
        }
    }
    context.reset();
    SDL_DestroyWindow(window);
    quit();
    return status;
}

}  // namespace pebblox
