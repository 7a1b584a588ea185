#include "hosts/desktop/window.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdio>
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
#include "engine/text/label.h"
#include "engine/video/video_player.h"
#include "hosts/desktop/session.h"

namespace pebblox {

namespace fs = std::filesystem;

namespace {

const char* kFont = "fonts/Overlock-Bold.ttf";

// A rectangle the host draws and answers taps on (dialog buttons).
struct Button {
    px::Rect rect;
    std::function<void()> onTap;
};

// The host's own screens, drawn over the game: the intro movie, the exit dialog, the page of
// more apps and the share sheet. While one is open it takes every touch.
class HostOverlay {
  public:
    explicit HostOverlay(float visibleWidth) : width_(visibleWidth) {}

    bool open() const { return scene_ != nullptr; }
    px::Scene* scene() const { return scene_.get(); }
    void close() {
        scene_.reset();
        buttons_.clear();
        movie_ = nullptr;
        onSkip_ = nullptr;
    }

    void showMovie(const std::string& file, std::function<void()> ended) {
        close();
        scene_ = px::Scene::create();
        scene_->addChild(px::LayerColor::create({0, 0, 0, 255}, width_, 1280));
        auto movie = px::VideoPlayer::create();
        movie->setHostFile(file);
        movie->setPosition(width_ / 2, 640);
        movie->setContentSize({width_, 1280});
        auto done = std::make_shared<bool>(false);
        auto finish = [this, ended, done] {
            if (*done) return;
            *done = true;
            // Closing destroys the player, so the host reports the end between frames.
            pendingEnd_ = ended;
        };
        movie->addEventListener([finish](px::VideoPlayer*, px::VideoEvent e) {
            if (e == px::VideoEvent::COMPLETED) finish();
        });
        scene_->addChild(movie);
        scene_->onEnter();
        movie->play();
        movie_ = movie.get();
        onSkip_ = finish;
        hint("Tap or press a key to skip", 60);
    }

    void showDialog(const std::string& title, const std::string& body,
                    std::vector<std::pair<std::string, std::function<void()>>> choices) {
        close();
        scene_ = px::Scene::create();
        scene_->addChild(px::LayerColor::create({20, 30, 50, 170}, width_, 1280));
        float pw = 1000, ph = 560, cx = width_ / 2;
        auto panel = px::Sprite::createSolid({pw, ph}, {255, 250, 240});
        panel->setPosition(cx, 640);
        scene_->addChild(panel);
        auto band = px::Sprite::createSolid({pw, 110}, {255, 178, 74});
        band->setPosition(cx, 640 + ph / 2 - 55);
        scene_->addChild(band);
        label(title, 64, {cx, 640 + ph / 2 - 55}, {255, 255, 255, 255});
        label(body, 44, {cx, 690}, {70, 60, 50, 255});
        float bw = 300, bh = 110, gap = 60;
        float total = float(choices.size()) * bw + float(choices.size() - 1) * gap;
        float x = cx - total / 2 + bw / 2;
        for (auto& [text, fn] : choices) {
            auto b = px::Sprite::createSolid({bw, bh}, {92, 184, 255});
            b->setPosition(x, 640 - ph / 2 + 110);
            scene_->addChild(b);
            label(text, 52, {x, 640 - ph / 2 + 110}, {255, 255, 255, 255});
            buttons_.push_back({b->getBoundingBox(), fn});
            x += bw + gap;
        }
        scene_->onEnter();
    }

    // A touch that ended at p (design coordinates); the overlay takes every touch.
    void tap(px::Vec2 p) {
        if (onSkip_) {
            auto skip = onSkip_;
            skip();
            return;
        }
        for (auto& b : buttons_)
            if (b.rect.containsPoint(p)) {
                auto fn = b.onTap;
                fn();
                return;
            }
    }
    void key() {
        if (onSkip_) {
            auto skip = onSkip_;
            skip();
        } else if (!buttons_.empty()) {
            // Back on a dialog picks its last choice (No, Close, Cancel).
            auto fn = buttons_.back().onTap;
            fn();
        }
    }
    // Reports a finished movie once no engine walk is running (between frames).
    void deliverPending() {
        if (!pendingEnd_) return;
        auto ended = std::move(pendingEnd_);
        pendingEnd_ = nullptr;
        close();
        ended();
    }
    void step(float dt) {
        if (!scene_) return;
        px::RefPtr<px::Scene> keep = scene_;
        std::vector<px::Node*> nodes;
        keep->collectInDrawOrder(nodes);
        std::vector<px::RefPtr<px::Node>> held(nodes.begin(), nodes.end());
        for (auto& n : held) n->updateSchedules(dt);
        for (auto& n : held) n->updateActions(dt);
    }

  private:
    void label(const std::string& text, float size, px::Vec2 at, px::Color4B color) {
        auto l = px::Label::createWithTTF(text, kFont, size);
        l->setTextColor(color);
        l->setPosition(at);
        scene_->addChild(l, 1);
    }
    void hint(const std::string& text, float y) {
        label(text, 36, {width_ / 2, y}, {200, 200, 200, 255});
    }

    float width_;
    px::RefPtr<px::Scene> scene_;
    std::vector<Button> buttons_;
    px::VideoPlayer* movie_ = nullptr;
    std::function<void()> onSkip_;
    std::function<void()> pendingEnd_;
};

// Writes what the child does as a script for --script, with the game time between events.
class Recorder {
  public:
    explicit Recorder(const std::string& path) {
        if (path.empty()) return;
        out_.open(path);
        ok_ = bool(out_);
        if (ok_) out_ << "# Recorded session; replay with: pebblox --headless --script FILE\n";
    }
    bool ok() const { return ok_ || !out_.is_open(); }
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
    bool ok_ = false;
    double last_ = 0;
};

// The host's own sounds ("chinese", "english"), played from its folder.
class HostSounds {
  public:
    explicit HostSounds(std::string dir) : dir_(std::move(dir)) {}
    ~HostSounds() { stop(); }
    void play(const std::string& name) {
        stop();
        std::string file = (fs::path(dir_) / (name + ".mp3")).string();
        chunk_ = Mix_LoadWAV(file.c_str());
        if (!chunk_) {
            std::fprintf(stderr, "pebblox: host sound %s: %s\n", file.c_str(), Mix_GetError());
            return;
        }
        channel_ = Mix_PlayChannel(-1, chunk_, 0);
    }
    void stop() {
        if (channel_ >= 0) Mix_HaltChannel(channel_);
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
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "pebblox: no display available (%s); try --headless\n",
                     SDL_GetError());
        return 1;
    }
    px::SdlGlContext::setWindowAttributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow("Pebblox", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          options.width, options.height, flags);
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
        Recorder recorder(options.record);
        if (!recorder.ok()) {
            std::fprintf(stderr, "pebblox: cannot write %s\n", options.record.c_str());
            return 1;
        }
        float aspect = float(options.width) / float(options.height);
        float visibleW = 1280.0f * aspect;
        HostOverlay overlay(visibleW);
        HostSounds hostSounds(options.hostDir);
        double gameTime = 0;
        auto now = [&] { return gameTime; };
        bool dialogOpen = false;
        int shotCount = 0;

        auto movieEnded = [&] {
            recorder.event(now(), "movie-end");
            session.movieEnded();
        };
        HostUi& ui = session.ui();
        ui.playIntroMovie = [&] {
            std::string file = (fs::path(options.hostDir) / "intro.mp4").string();
            overlay.showMovie(file, movieEnded);
        };
        ui.showExitDialog = [&] {
            if (dialogOpen) return;
            dialogOpen = true;
            overlay.showDialog("Pebblox", "Do you want to leave the game?",
                               {{"Yes",
                                 [&] {
                                     dialogOpen = false;
                                     overlay.close();
                                     recorder.event(now(), "close");
                                     session.closeRequested();
                                 }},
                                {"No", [&] {
                                     dialogOpen = false;
                                     overlay.close();
                                 }}});
        };
        ui.showMoreApps = [&] {
            overlay.showDialog("More apps", "Puzzles, songs and stories for little explorers.",
                               {{"Close", [&] { overlay.close(); }}});
        };
        ui.showShare = [&] {
            overlay.showDialog("Share Pebblox", "Tell a friend about Pebblox?",
                               {{"Share",
                                 [&] {
                                     overlay.close();
                                     // The share "completes" a moment later, as a real share
                                     // sheet reports back once the message went out.
                                     SDL_AddTimer(
                                         800,
                                         [](Uint32, void* param) -> Uint32 {
                                             SDL_Event e{};
                                             e.type = SDL_USEREVENT;
                                             e.user.data1 = param;
                                             SDL_PushEvent(&e);
                                             return 0;
                                         },
                                         nullptr);
                                 }},
                                {"Cancel", [&] { overlay.close(); }}});
        };
        ui.playHostSound = [&](const std::string& name) { hostSounds.play(name); };
        ui.stopHostSound = [&] { hostSounds.stop(); };

        if (!session.launch(nullptr)) {
            std::fprintf(stderr, "pebblox: %s\n", session.error().c_str());
            status = 1;
        }
        px::Director* director = status == 0 ? &session.game().director() : nullptr;
        bool quit = status != 0;
        bool touching = false;
        bool background = false;
        auto last = std::chrono::steady_clock::now();
        float pending = 0;
        Viewport vp;
        auto toDesign = [&](int wx, int wy) {
            int ww, wh, dw, dh;
            SDL_GetWindowSize(window, &ww, &wh);
            SDL_GL_GetDrawableSize(window, &dw, &dh);
            float sx = float(dw) / float(ww), sy = float(dh) / float(wh);
            float px = float(wx) * sx - float(vp.x), py = float(wy) * sy - float(vp.y);
            return px::Vec2{px / float(vp.w) * visibleW, 1280.0f - py / float(vp.h) * 1280.0f};
        };
        auto pressAt = [&](px::Vec2 p) {
            if (overlay.open()) return;
            touching = true;
            recorder.point(now(), "press", p);
            director->touchBegan(0, p);
        };
        auto moveTo = [&](px::Vec2 p) {
            if (!touching) return;
            recorder.point(now(), "move", p);
            director->touchMoved(0, p);
        };
        auto releaseAt = [&](px::Vec2 p) {
            if (!touching) {
                if (overlay.open()) overlay.tap(p);
                return;
            }
            touching = false;
            recorder.point(now(), "release", p);
            director->touchEnded(0, p);
        };
        while (!quit) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                    case SDL_QUIT:
                        quit = true;
                        break;
                    case SDL_MOUSEBUTTONDOWN:
                        if (e.button.button == SDL_BUTTON_LEFT &&
                            e.button.which != SDL_TOUCH_MOUSEID)
                            pressAt(toDesign(e.button.x, e.button.y));
                        break;
                    case SDL_MOUSEMOTION:
                        if (e.motion.which != SDL_TOUCH_MOUSEID)
                            moveTo(toDesign(e.motion.x, e.motion.y));
                        break;
                    case SDL_MOUSEBUTTONUP:
                        if (e.button.button == SDL_BUTTON_LEFT &&
                            e.button.which != SDL_TOUCH_MOUSEID)
                            releaseAt(toDesign(e.button.x, e.button.y));
                        break;
                    case SDL_FINGERDOWN:
                    case SDL_FINGERMOTION:
                    case SDL_FINGERUP: {
                        int ww, wh;
                        SDL_GetWindowSize(window, &ww, &wh);
                        px::Vec2 p =
                            toDesign(int(e.tfinger.x * float(ww)), int(e.tfinger.y * float(wh)));
                        if (e.type == SDL_FINGERDOWN) pressAt(p);
                        if (e.type == SDL_FINGERMOTION) moveTo(p);
                        if (e.type == SDL_FINGERUP) releaseAt(p);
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
                        bool back = k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK;
                        if (overlay.open()) {
                            if (e.type == SDL_KEYUP) overlay.key();
                        } else if (back && !e.key.repeat) {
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
                    case SDL_USEREVENT:
                        recorder.event(now(), "share-complete");
                        session.shareCompleted();
                        break;
                    default:
                        break;
                }
            }
            if (quit) break;
            overlay.deliverPending();
            auto t = std::chrono::steady_clock::now();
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
                overlay.step(Session::kFrame);
                overlay.deliverPending();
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
            if (px::Scene* o = overlay.scene()) o->visit(*renderer, px::Affine::identity(), 255);
            renderer->endFrame();
            context->swapBuffers();
            if (!context->vsync()) SDL_Delay(4);
        }
        recorder.finish(now());
        overlay.close();
        shutdownGame();
    }
    context.reset();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace pebblox
