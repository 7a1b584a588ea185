/*
 * Plays a script against the game without a window and turns its progress into an exit status.
 * runHeadless() reads and parses the script, prepares screenshots and a data folder, launches a
 * Session and feeds it the commands one at a time. Shots go through ShotTaker, which owns the
 * drawing context and remembers the names it wrote. After a demo those names go to
 * writeContactSheet(), which reads the PNG files back and draws them in a grid. With options.serve
 * set, runServe() takes over at once.
 */
#include "hosts/desktop/headless.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/resources/image.h"
#include "engine/text/label.h"
#include "hosts/desktop/serve.h"
#include "hosts/desktop/session.h"
#include "hosts/runner/script.h"

namespace pebblox {

namespace fs = std::filesystem;

namespace {

bool readFile(const std::string& path, std::string& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    // The folder check is needed because on Linux a directory can be opened as a stream and fails
    // only when read.
    if (!in || fs::is_directory(path)) {
        error = "cannot read script " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// A directory that is removed with everything in it when this goes.
struct TempDir {
    std::string path;
    bool make(std::string& error) {
        // mkdtemp() overwrites the six X's in place, so it needs this writable copy. path is set
        // only on success, so the destructor has nothing to remove after a failure.
        std::string t = (fs::temp_directory_path() / "pebblox-demo-XXXXXX").string();
        if (!mkdtemp(t.data())) {
            error = "cannot make a data directory for the demo: " + std::string(strerror(errno));
            return false;
        }
        path = t;
        return true;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing, since an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

// The order of the members matters: they are destroyed in reverse, so the renderer goes while the
// context it was made under still exists.
struct ShotTaker::Offscreen {
    std::unique_ptr<px::EglSurfacelessContext> context;
    std::unique_ptr<px::GlesRenderer> renderer;
};

ShotTaker::ShotTaker(std::string dir, int width, int height)
    : dir_(std::move(dir)), width_(width), height_(height) {}
// Defined here, where Offscreen is complete, because unique_ptr needs the full type to delete it.
ShotTaker::~ShotTaker() = default;

bool ShotTaker::start(std::string& error) {
    if (off_) return true;
    std::error_code ec;
    // ec is not looked at, as the check below decides: it accepts a folder that was already there
    // and refuses a plain file of that name.
    fs::create_directories(dir_, ec);
    if (!fs::is_directory(dir_)) {
        error = "cannot make the shots folder " + dir_;
        return false;
    }
    // Built in a local and moved to off_ only when both parts work, so a failed start leaves off_
    // null and a later call tries again.
    auto off = std::make_unique<Offscreen>();
    off->context = px::EglSurfacelessContext::create(&error);
    if (!off->context) {
        error = "screenshots need EGL's surfaceless platform: " + error;
        return false;
    }
    off->renderer = std::make_unique<px::GlesRenderer>();
    if (!off->renderer->ok()) {
        error = "renderer: " + off->renderer->error();
        return false;
    }
    off_ = std::move(off);
    return true;
}

bool ShotTaker::take(GameRuntime& game, const std::string& name, std::string& error) {
    if (!start(error)) return false;
    px::Scene* scene = game.director().getRunningScene();
    px::RefPtr<px::Scene> empty;
    if (!scene) {
        empty = px::Scene::create();
        scene = empty.get();
    }
    std::string file = (fs::path(dir_) / (name + ".png")).string();
    if (!px::writeScreenshot(*off_->renderer, *scene, width_, height_, file, &error)) {
        error = "shot " + name + ": " + error;
        return false;
    }
    // Added only after the file was written, so the contact sheet finds a picture for each name in
    // the list.
    names_.push_back(name);
    return true;
}

int runHeadless(const Options& options) {
    if (options.serve) return runServe(options);
    std::string text, error;
    if (options.demo) {
        text = demoScript();
    } else if (!options.script.empty()) {
        if (!readFile(options.script, text, error)) {
            std::fprintf(stderr, "pebblox: %s\n", error.c_str());
            return 2;
        }
    }
    Script script = parseScript(text);
    if (!script.ok()) {
        // Nothing has been launched, so nothing reaches the store.
        for (auto& e : script.errors)
            std::fprintf(stderr, "pebblox: %s: %s\n",
                         options.demo ? "demo" : options.script.c_str(), e.message.c_str());
        return 2;
    }
    bool wantsShots = false;
    // Looking ahead lets a missing EGL platform or an unusable folder end the run before the game
    // is launched. A script without shots needs no EGL at all.
    for (auto& c : script.commands) wantsShots |= c.op == ScriptOp::Shot;
    ShotTaker shots(options.shots.empty() ? std::string("shots") : options.shots, options.width,
                    options.height);
    if (wantsShots && !shots.start(error)) {
        std::fprintf(stderr, "pebblox: %s\n", error.c_str());
        return 1;
    }

    // The demo starts from a fresh store of its own, so it neither sees nor touches the
    // player's cards, unless --data-dir names one.
    Options run = options;
    // Declared before the session, so it is destroyed after it: the folder goes once the session
    // has finished with it.
    TempDir demoData;
    if (options.demo && options.dataDir.empty()) {
        if (!demoData.make(error)) {
            std::fprintf(stderr, "pebblox: %s\n", error.c_str());
            return 1;
        }
        run.dataDir = demoData.path;
    }
    px::RecordingAudio silent;
    Session session(run, silent, silent);
    if (!session.launch(nullptr)) {
        std::fprintf(stderr, "pebblox: %s\n", session.error().c_str());
        return 1;
    }
    // Prints the drawing error itself and hands only success or failure to the session.
    auto shot = [&](const std::string& name) {
        std::string err;
        if (shots.take(session.game(), name, err)) return true;
        std::fprintf(stderr, "pebblox: %s\n", err.c_str());
        return false;
    };
    for (size_t i = 0; i < script.commands.size(); ++i) {
        if (!session.run(script.commands[i], shot)) {
            std::fprintf(stderr, "pebblox: %s\n", session.error().c_str());
            return 1;
        }
        // An ended game counts as success unless a scene is still expected. With "close" then
        // "wait 1" the run returns 0; with "close" then "expect-scene MapScene1" it returns 1.
        if (session.game().isRunning()) continue;
        // The host closed the app: nothing more runs, and no scene can be expected any more.
        for (size_t j = i + 1; j < script.commands.size(); ++j)
            if (script.commands[j].op == ScriptOp::ExpectScene) {
                std::fprintf(stderr,
                             "pebblox: line %d: expected scene %s, but the game has ended\n",
                             script.commands[j].line, script.commands[j].text.c_str());
                return 1;
            }
        break;
    }
    // A non-empty list means shots.start() succeeded, so the context that writeContactSheet()
    // draws in exists and lives until `shots` goes.
    if (options.demo && !shots.names().empty()) {
        std::string err;
        if (!writeContactSheet(shots.dir(), shots.names(), "fonts/Overlock-Bold.ttf", err)) {
            std::fprintf(stderr, "pebblox: contact sheet: %s\n", err.c_str());
            return 1;
        }
        std::printf("Demo screenshots and contact sheet are in %s\n",
                    fs::absolute(shots.dir()).c_str());
    }
    return 0;
}

bool writeContactSheet(const std::string& dir, const std::vector<std::string>& names,
                       const std::string& fontFile, std::string& error) {
    // Makes a renderer but no context, so the caller must already have one current.
    px::GlesRenderer renderer;
    if (!renderer.ok()) {
        error = renderer.error();
        return false;
    }
    const int cols = 3, cellW = 640, cellH = 480, perPage = int(kContactSheetCells);
    // With 14 names, page 0 holds 12 in four rows and page 1 holds 2 in one row. No names means no
    // pages and still returns true.
    for (size_t page = 0; page * perPage < names.size(); ++page) {
        size_t first = page * perPage, count = std::min<size_t>(perPage, names.size() - first);
        int rows = int((count + cols - 1) / cols);
        int w = cols * cellW, h = rows * cellH;
        // The sheet is drawn as a scene in pixel units: a design height equal to the sheet's.
        auto scene = px::Scene::create();
        auto root = px::Node::create();
        // Maps sheet pixels to the design height of 1280. Four rows make h = 1920, so k is about
        // 0.667 and the 1920 pixel width becomes 1280 units.
        float k = 1280.0f / float(h);
        root->setScale(k);
        scene->addChild(px::LayerColor::create({250, 246, 236, 255}, float(w) * k, 1280));
        scene->addChild(root);
        std::vector<px::RefPtr<px::Texture>> keep;
        for (size_t i = 0; i < count; ++i) {
            std::string file = (fs::path(dir) / (names[first + i] + ".png")).string();
            std::ifstream in(file, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
            px::ImageResult img = px::decodePng(bytes.data(), bytes.size());
            if (!img.ok()) {
                error = file + ": " + img.error;
                return false;
            }
            auto tex =
                px::make<px::Texture>(img.image.width, img.image.height, img.image.rgba, file);
            keep.push_back(tex);
            // Rows count down from the top while y points up, so row 0 has its top at h. Picture 4
            // gets col 1 and row 1: cx = 960 and top = h - 480.
            int col = int(i) % cols, row = int(i) / cols;
            float cx = float(col * cellW + cellW / 2);
            float top = float(h - row * cellH);
            auto sprite = px::Sprite::createWithTexture(tex);
            // Fits the picture into 620 x 410 without distorting it. A 1440x960 shot gives
            // min(0.431, 0.427), so it becomes 615 x 410 and ends 420 below the cell's top, clear
            // of the name centred at 450.
            float s = std::min((cellW - 20.0f) / float(tex->width()),
                               (cellH - 70.0f) / float(tex->height()));
            sprite->setScale(s);
            sprite->setPosition(cx, top - 10 - float(tex->height()) * s / 2);
            root->addChild(sprite);
            auto label = px::Label::createWithTTF(names[first + i], fontFile, 32);
            label->setTextColor({60, 50, 40, 255});
            label->setPosition(cx, top - cellH + 30);
            root->addChild(label);
        }
        std::string out =
            (fs::path(dir) / ("contact-sheet-" + std::to_string(page + 1) + ".png")).string();
        // A failure here leaves the pages written before it in the folder.
        if (!px::writeScreenshot(renderer, *scene, w, h, out, &error)) return false;
    }
    return true;
}

}  // namespace pebblox
