#include "hosts/desktop/window.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/sdl/sdl_audio.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/render/sdl_gl_context.h"
#include "hosts/desktop/host_screens.h"
#include "hosts/desktop/session.h"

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

}  // namespace

int runWindow(const Options& options) {
    Recorder recorder(options.record);
    if (!recorder.ok()) {
        std::fprintf(stderr, "pebblox: cannot write the recording %s\n", options.record.c_str());
        return 1;
    }
    // SDL falls back to its offscreen driver when no display answers; a window nobody sees is
    // no use, so that counts as no display unless the driver was asked for by name.
    const char* askedDriver = std::getenv("SDL_VIDEODRIVER");
    if (!(askedDriver && *askedDriver)) {
        // Only the display servers that are there are tried (a missing Wayland socket would
        // otherwise print its own complaint), then the console's.
        std::string drivers;
        if (const char* d = std::getenv("DISPLAY"); d && *d) drivers += "x11,";
        if (const char* w = std::getenv("WAYLAND_DISPLAY"); w && *w) drivers += "wayland,";
        drivers += "KMSDRM";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pebblox: no display available (%s); try --headless\n",
                     SDL_GetError());
        return kNoDisplayStatus;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string driverName = driver ? driver : "";
    if ((driverName == "offscreen" || driverName == "dummy") && !(askedDriver && *askedDriver)) {
        std::fprintf(stderr, "pebblox: no display available; try --headless\n");
        SDL_Quit();
        return kNoDisplayStatus;
    }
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
        SDL_Quit();
        return 1;
    }
    std::string error;
    auto context = px::SdlGlContext::create(window, &error);
    if (!context) {
        std::fprintf(stderr, "pebblox: no OpenGL ES 2 context: %s\n", error.c_str());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    int status = 0;
    {
        auto renderer = std::make_unique<px::GlesRenderer>();
        if (!renderer->ok()) {
            std::fprintf(stderr, "pebblox: renderer: %s\n", renderer->error().c_str());
            return 1;
        }
        px::SdlAudio sound;
        Session session(options, sound, sound);
        // The design canvas keeps the launch aspect; a resized window shows it with bars.
        float aspect = float(options.width) / float(options.height);
        float visibleW = 1280.0f * aspect;
        HostScreens screens(visibleW);
        HostSounds hostSounds(options.hostDir);
        double gameTime = 0;
        auto now = [&] { return gameTime; };
        int shotCount = 0;

        HostUi& ui = session.ui();
        ui.playIntroMovie = [&] {
            std::string file = (fs::path(options.hostDir) / "intro.mp4").string();
            screens.showMovie(file, [&] {
                recorder.event(now(), "movie-end");
                session.movieEnded();
            });
        };
        ui.showExitDialog = [&] {
            screens.showExitDialog([&] {
                recorder.event(now(), "close");
                session.closeRequested();
            });
        };
        ui.showMoreApps = [&] { screens.showMoreApps(); };
        ui.showShare = [&] {
            screens.showShare([&] {
                recorder.event(now(), "share-complete");
                session.shareCompleted();
            });
        };
        ui.playHostSound = [&](const std::string& name) { hostSounds.play(name); };
        ui.stopHostSound = [&] { hostSounds.stop(); };

        if (!session.launch(nullptr)) {
            std::fprintf(stderr, "pebblox: %s\n", session.error().c_str());
            status = 1;
        }
        px::Director* director = status == 0 ? &session.game().director() : nullptr;
        bool quit = status != 0;
        // The one pointer that drives the game's touch: the mouse or the first finger down.
        enum class Pointer { None, Mouse, Finger };
        Pointer pointer = Pointer::None;
        SDL_FingerID finger = 0;
        bool background = false;
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        float pending = 0;
        Viewport vp;
        auto toDesign = [&](float wx, float wy) {
            int ww, wh, dw, dh;
            SDL_GetWindowSize(window, &ww, &wh);
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            float sx = float(dw) / float(ww), sy = float(dh) / float(wh);
            float px = wx * sx - float(vp.x), py = wy * sy - float(vp.y);
            return px::Vec2{px / float(vp.w) * visibleW, 1280.0f - py / float(vp.h) * 1280.0f};
        };
        auto pressAt = [&](Pointer who, SDL_FingerID id, px::Vec2 p) {
            if (screens.open() || pointer != Pointer::None) return;
            pointer = who;
            finger = id;
            recorder.point(now(), "press", p);
            director->touchBegan(0, p);
        };
        auto moveTo = [&](Pointer who, SDL_FingerID id, px::Vec2 p) {
            if (pointer != who || (who == Pointer::Finger && id != finger)) return;
            recorder.point(now(), "move", p);
            director->touchMoved(0, p);
        };
        auto releaseAt = [&](Pointer who, SDL_FingerID id, px::Vec2 p) {
            if (pointer == Pointer::None) {
                if (screens.open()) screens.tap(p);
                return;
            }
            if (pointer != who || (who == Pointer::Finger && id != finger)) return;
            pointer = Pointer::None;
            recorder.point(now(), "release", p);
            director->touchEnded(0, p);
        };
        while (!quit) {
            auto frameStart = Clock::now();
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                    case SDL_QUIT:
                        quit = true;
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (e.button.button == SDL_BUTTON_LEFT &&
                            e.button.which != SDL_TOUCH_MOUSEID)
                            pressAt(Pointer::Mouse, 0,
                                    toDesign(float(e.button.x), float(e.button.y)));
                        break;
                    case SDL_MOUSEMOTION:
                        if (e.motion.which != SDL_TOUCH_MOUSEID)
                            moveTo(Pointer::Mouse, 0,
                                   toDesign(float(e.motion.x), float(e.motion.y)));
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (e.button.button == SDL_BUTTON_LEFT &&
                            e.button.which != SDL_TOUCH_MOUSEID)
                            releaseAt(Pointer::Mouse, 0,
                                      toDesign(float(e.button.x), float(e.button.y)));
                        break;
                    case SDL_FINGERDOWN:
                    case SDL_FINGERMOTION:
                    case SDL_FINGERUP: {
                        // Finger positions are fractions of the window.
                        int ww, wh;
                        SDL_GetWindowSize(window, &ww, &wh);
                        px::Vec2 p = toDesign(e.tfinger.x * float(ww), e.tfinger.y * float(wh));
                        SDL_FingerID id = e.tfinger.fingerId;
                        if (e.type == SDL_FINGERDOWN) pressAt(Pointer::Finger, id, p);
                        if (e.type == SDL_FINGERMOTION) moveTo(Pointer::Finger, id, p);
                        if (e.type == SDL_FINGERUP) releaseAt(Pointer::Finger, id, p);
                        break;
                    }
                    case SDL_KEYDOWN:
                    case SDL_KEYUP: {
                        SDL_Keycode k = e.key.keysym.sym;
                        if (k == SDLK_F12) {
                            if (e.type == SDL_KEYUP && !options.shots.empty()) {
                                // F12 saves what the game shows, at the launch size.
                                std::string name = "shot-" + std::to_string(++shotCount);
                                std::error_code ec;
                                fs::create_directories(options.shots, ec);
                                std::string file =
                                    (fs::path(options.shots) / (name + ".png")).string();
                                px::RefPtr<px::Scene> empty = px::Scene::create();
                                px::Scene* s = director->getRunningScene();
                                std::string err;
                                if (!px::writeScreenshot(*renderer, s ? *s : *empty, options.width,
                                                         options.height, file, &err))
                                    std::fprintf(stderr, "pebblox: screenshot: %s\n", err.c_str());
                                else
                                    recorder.event(now(), "shot " + name);
                            }
                            break;
                        }
                        if (screens.open()) {
                            if (e.type == SDL_KEYUP) screens.key();
                            break;
                        }
                        // Escape, Backspace and the Android back key are the device's back key.
                        bool back = k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK;
                        if (back && !e.key.repeat) {
                            if (e.type == SDL_KEYDOWN) {
                                director->keyPressed(px::kKeyBack);
                            } else {
                                recorder.event(now(), "key back");
                                director->keyReleased(px::kKeyBack);
                            }
                        }
                        break;
                    }
                    case SDL_WINDOWEVENT:
                        if (e.window.event == SDL_WINDOWEVENT_MINIMIZED && !background) {
                            background = true;
                            recorder.event(now(), "background");
                            session.game().pause();
                        } else if ((e.window.event == SDL_WINDOWEVENT_RESTORED ||
                                    e.window.event == SDL_WINDOWEVENT_SHOWN) &&
                                   background) {
                            background = false;
                            recorder.event(now(), "foreground");
                            session.game().resume();
                        }
                        break;
                    default:
                        break;
                }
            }
            if (quit) break;
            screens.deliverPending();
            auto t = Clock::now();
            float dt = std::chrono::duration<float>(t - last).count();
            last = t;
            // The game advances in fixed 1/60 s frames, as many as the real time asks for (a few
            // at most after a stall), so that a recorded session replays frame for frame.
            pending += std::min(dt, 0.1f);
            int steps = 0;
            while (pending >= Session::kFrame * 0.999f && steps < 6) {
                pending -= Session::kFrame;
                ++steps;
                session.game().step(Session::kFrame);
                if (!background) gameTime += Session::kFrame;
                screens.step(Session::kFrame);
                if (!session.game().isRunning()) break;
            }
            if (steps == 6) pending = 0;
            if (!session.game().isRunning()) break;

            int dw, dh;
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            vp = fitAspect(dw, dh, aspect);
            px::FrameSetup setup;
            setup.visibleDesign = px::Rect(0, 0, visibleW, 1280);
            setup.targetWidth = dw;
            setup.targetHeight = dh;
            setup.viewportX = vp.x;
            setup.viewportY = vp.y;
            setup.viewportWidth = vp.w;
            setup.viewportHeight = vp.h;
            setup.clearColor = {0, 0, 0, 255};
            renderer->beginFrame(setup);
            if (px::Scene* s = director->getRunningScene())
                s->visit(*renderer, px::Affine::identity(), 255);
            if (px::Scene* o = screens.scene()) o->visit(*renderer, px::Affine::identity(), 255);
            renderer->endFrame();
            context->swapBuffers();
            // Without vsync the loop keeps to 60 frames a second by sleeping out the frame.
            if (!context->vsync()) {
                auto due = frameStart + std::chrono::microseconds(16667);
                auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now());
                if (left.count() > 0) SDL_Delay(Uint32(left.count()));
            }
        }
        recorder.finish(now());
        screens.close();
        shutdownGame();
    }
    context.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace pebblox
