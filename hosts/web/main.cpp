// The browser program: boots the game on the page's canvas and runs it from the browser's
// frame callback. Fixed 1/60 s steps are taken for the time that has passed (at most eight per
// callback, about 133 ms; a longer gap, such as a tab coming back from the background, is
// dropped rather than raced through), then one frame is drawn.
//
// The canvas fills the window in device pixels. The game lays out once, for the window's
// aspect at launch (a design height of 1280, the width following the aspect); when the window
// is resized or turned, the canvas follows it and the launch-aspect picture is drawn as large
// as it fits, centred, with black bars on the other sides, as the desktop window does.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "cards/card_store.h"
#include "engine/animation/armature.h"
#include "engine/audio/web/web_audio.h"
#include "engine/core/event.h"
#include "engine/director/director.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/web_gl_context.h"
#include "hosts/launch/launcher.h"
#include "hosts/runner/scene_tree.h"
#include "hosts/web/web_host.h"
#include "navigation/main_scene.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr float kStep = 1.0f / 60.0f;
constexpr int kMaxSteps = 8;

// Where the launch-aspect picture sits on the canvas, in canvas pixels from the top left.
struct Viewport {
    int x = 0, y = 0, w = 1, h = 1;
};
// The largest rectangle of the frame's aspect inside w x h, centred.
Viewport fitAspect(int w, int h, int frameW, int frameH) {
    Viewport v;
    double aspect = double(frameW) / double(frameH);
    if (double(w) / double(h) > aspect) {
        v.h = h;
        v.w = std::max(1, int(std::lround(h * aspect)));
        v.x = (w - v.w) / 2;
    } else {
        v.w = w;
        v.h = std::max(1, int(std::lround(w / aspect)));
        v.y = (h - v.h) / 2;
    }
    return v;
}

struct Page {
    std::unique_ptr<px::WebGlContext> context;
    std::unique_ptr<px::GlesRenderer> renderer;
    px::WebAudio audio;
    WebHost host;
    GameRuntime* game = nullptr;
    int frameWidth = 0, frameHeight = 0;  // the frame the game was launched for
    int width = 0, height = 0;            // canvas pixels now
    Viewport viewport;                    // where the launch-aspect picture sits on the canvas
    double last = 0, pending = 0;
    double cpuLastMs = 0;  // the game's own time (steps and drawing) in the last callback
    int stepsLast = 0;     // in the last callback: the steps taken, their time, the drawing's
    double stepMsLast = 0, drawMsLast = 0;
    bool drawn = false;  // a frame has been drawn
    long touchId = -1;   // the finger being followed; others wait for it to lift
    bool mouseDown = false;
    bool ended = false;
};
Page* gPage = nullptr;

// The canvas's size in device pixels for its size on the page.
void canvasPixels(int& w, int& h) {
    double cw = 0, ch = 0;
    emscripten_get_element_css_size(kCanvas, &cw, &ch);
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0)) ratio = 1;
    w = std::max(1, int(std::lround(cw * ratio)));
    h = std::max(1, int(std::lround(ch * ratio)));
}

// Gives the canvas as many pixels as it shows (after a resize, a turn or a zoom) and places
// the launch-aspect picture on it.
void followCanvasSize() {
    Page& p = *gPage;
    int w = 0, h = 0;
    canvasPixels(w, h);
    if (w != p.width || h != p.height) {
        emscripten_set_canvas_element_size(kCanvas, w, h);
        p.width = w;
        p.height = h;
    }
    p.viewport = fitAspect(p.width, p.height, p.frameWidth, p.frameHeight);
}

// CSS pixels on the canvas to the launch frame's pixels (a point on a bar lies outside it).
void toFrame(double cssX, double cssY, float& x, float& y) {
    double cw = 0, ch = 0;
    emscripten_get_element_css_size(kCanvas, &cw, &ch);
    const Page& p = *gPage;
    const Viewport& v = p.viewport;
    double px = cw > 0 ? cssX * p.width / cw : cssX;
    double py = ch > 0 ? cssY * p.height / ch : cssY;
    x = float((px - v.x) * p.frameWidth / v.w);
    y = float((py - v.y) * p.frameHeight / v.h);
}

// A design point (origin bottom left) in CSS pixels of the canvas as "x,y".
std::string designToCss(float x, float y) {
    double cw = 0, ch = 0;
    emscripten_get_element_css_size(kCanvas, &cw, &ch);
    const Page& p = *gPage;
    const Viewport& v = p.viewport;
    double toCssX = p.width > 0 ? cw / p.width : 1, toCssY = p.height > 0 ? ch / p.height : 1;
    double cx = (v.x + x / 1280.0 * v.h) * toCssX;  // the design height fills the viewport
    double cy = (v.y + v.h - y / 1280.0 * v.h) * toCssY;
    return std::to_string(cx) + "," + std::to_string(cy);
}

void touch(int action, double cssX, double cssY) {
    if (!gPage->game || gPage->ended) return;
    float x, y;
    toFrame(cssX, cssY, x, y);
    gPage->game->touch(action, x, y);
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (e->button != 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        gPage->mouseDown = true;
        touch(0, e->targetX, e->targetY);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE && gPage->mouseDown) {
        touch(1, e->targetX, e->targetY);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && gPage->mouseDown) {
        gPage->mouseDown = false;
        touch(2, e->targetX, e->targetY);
    }
    return EM_TRUE;
}

// One finger at a time, as the carousel and the jigsaw expect: the first finger down is
// followed until it lifts; the others are not seen.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (gPage->touchId >= 0) continue;
            gPage->touchId = t.identifier;
            touch(0, t.targetX, t.targetY);
        } else if (t.identifier == gPage->touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                touch(1, t.targetX, t.targetY);
            } else {
                touch(type == EMSCRIPTEN_EVENT_TOUCHEND ? 2 : 3, t.targetX, t.targetY);
                gPage->touchId = -1;
            }
        }
    }
    return EM_TRUE;  // no mouse events made up from the touches
}

// Escape and Backspace are the device's back key.
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    std::string key = e->key;
    if (key != "Escape" && key != "Backspace") return EM_FALSE;
    if (e->repeat || !gPage->game || gPage->ended) return EM_TRUE;
    gPage->game->key(px::kKeyBack, type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!gPage->game || gPage->ended) return EM_FALSE;
    if (e->hidden)
        gPage->game->pause();
    else
        gPage->game->resume();
    return EM_FALSE;
}

void draw() {
    const Page& p = *gPage;
    px::FrameSetup setup;
    setup.visibleDesign =
        px::Rect(0, 0, 1280.0f * float(p.frameWidth) / float(p.frameHeight), 1280);
    setup.targetWidth = p.width;
    setup.targetHeight = p.height;
    // GL counts viewport rows from the bottom; the bars are even, so it makes no difference
    // except for an odd pixel.
    setup.viewportX = p.viewport.x;
    setup.viewportY = p.height - p.viewport.y - p.viewport.h;
    setup.viewportWidth = p.viewport.w;
    setup.viewportHeight = p.viewport.h;
    setup.clearColor = {0, 0, 0, 255};
    gPage->renderer->beginFrame(setup);
    if (px::Scene* s = gPage->game->director().getRunningScene())
        s->visit(*gPage->renderer, px::Affine::identity(), 255);
    gPage->renderer->endFrame();
}

void frame() {
    Page& p = *gPage;
    if (p.ended) return;
    double now = emscripten_get_now();
    p.pending += (now - p.last) / 1000.0;
    p.last = now;
    int steps = 0;
    double stepStart = emscripten_get_now();
    while (p.pending >= kStep && steps < kMaxSteps) {
        p.game->step(kStep);
        p.pending -= kStep;
        ++steps;
        if (!p.game->isRunning()) break;
    }
    if (steps == kMaxSteps) p.pending = 0;
    if (!p.game->isRunning()) {
        p.ended = true;
        EM_ASM({ Module.pebbloxHost.ended(); });
        emscripten_cancel_main_loop();
        return;
    }
    double drawStart = emscripten_get_now();
    followCanvasSize();
    draw();
    double end = emscripten_get_now();
    p.cpuLastMs = end - now;
    p.stepsLast = steps;
    p.stepMsLast = drawStart - stepStart;
    p.drawMsLast = end - drawStart;
    if (!p.drawn) {
        p.drawn = true;
        // When the first frame was drawn, in the page's clock (from the navigation's start).
        EM_ASM({ Module.firstFrameMs = performance.now(); });
    }
}

}  // namespace

extern "C" {
// Figures for the page and its test.
EMSCRIPTEN_KEEPALIVE double pebblox_cpu_ms() {
    return gPage ? gPage->cpuLastMs : 0;
}
// The last callback's steps, their time and the drawing's time (ms) as "steps,step,draw".
EMSCRIPTEN_KEEPALIVE const char* pebblox_frame_parts() {
    static std::string out;
    out = gPage ? std::to_string(gPage->stepsLast) + "," + std::to_string(gPage->stepMsLast) + "," +
                      std::to_string(gPage->drawMsLast)
                : "";
    return out.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* pebblox_scene() {
    static std::string name;
    name = gPage && gPage->game && !gPage->ended ? gPage->game->runningSceneName() : "";
    return name.c_str();
}
}

// Automation hooks for the browser test (and for looking at a page by hand from its console).
extern "C" {
// The title's balloon centre in CSS pixels of the canvas as "x,y", or "" when the title does
// not run.
EMSCRIPTEN_KEEPALIVE const char* pebblox_balloon_point() {
    static std::string out;
    out.clear();
    px::Scene* scene = gPage && gPage->game ? gPage->game->director().getRunningScene() : nullptr;
    auto* title = scene && scene->getChildrenCount() > 0
                      ? dynamic_cast<MainScene*>(scene->getChildren().front().get())
                      : nullptr;
    if (!title || !title->balloonArmature) return out.c_str();
    px::Rect box = title->balloonArmature->getBoundingBox();
    px::Node* parent = title->balloonArmature->getParent();
    px::Vec2 c = parent->convertToWorldSpace(
        {box.minX() + box.size.width / 2, box.minY() + box.size.height / 2});
    out = designToCss(c.x, c.y);
    return out.c_str();
}
// The running scene as nested nodes (the automation protocol's "tree"), "null" when none.
EMSCRIPTEN_KEEPALIVE const char* pebblox_tree() {
    static std::string out;
    px::Scene* scene = gPage && gPage->game ? gPage->game->director().getRunningScene() : nullptr;
    out = scene ? pebblox::describeNode(*scene, true).dump() : "null";
    return out.c_str();
}
// A design point in CSS pixels of the canvas as "x,y", for touching what the tree shows.
EMSCRIPTEN_KEEPALIVE const char* pebblox_design_to_css(float x, float y) {
    static std::string out;
    out = gPage ? designToCss(x, y) : "";
    return out.c_str();
}
EMSCRIPTEN_KEEPALIVE int pebblox_collect_card(int n) {
    return cards::collectCard(n) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int pebblox_card_collected(int n) {
    return cards::isCardCollected(n) ? 1 : 0;
}
}

int main() {
    gPage = new Page();
    canvasPixels(gPage->frameWidth, gPage->frameHeight);
    emscripten_set_canvas_element_size(kCanvas, gPage->frameWidth, gPage->frameHeight);
    gPage->width = gPage->frameWidth;
    gPage->height = gPage->frameHeight;
    gPage->viewport = {0, 0, gPage->width, gPage->height};
    std::string error;
    gPage->context = px::WebGlContext::create(kCanvas, &error);
    if (!gPage->context) {
        std::fprintf(stderr, "pebblox: %s\n", error.c_str());
        return 1;
    }
    gPage->renderer = std::make_unique<px::GlesRenderer>();
    if (!gPage->renderer->ok()) {
        std::fprintf(stderr, "pebblox: renderer: %s\n", gPage->renderer->error().c_str());
        return 1;
    }
    LaunchOptions lo;
    lo.frameWidth = gPage->frameWidth;
    lo.frameHeight = gPage->frameHeight;
    lo.assetRoot = "/assets";
    lo.dataDir = "pebblox";
    lo.viewName = "Pebblox";
    lo.renderer = gPage->renderer.get();
    lo.host = &gPage->host;
    lo.audio = &gPage->audio;
    lo.audio2 = &gPage->audio;
    lo.readEnvironment = false;
    gPage->game = launchGame(lo);
    if (!gPage->game || !gPage->game->launched()) {
        std::fprintf(stderr, "pebblox: the game did not start\n");
        return 1;
    }
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, onTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, onVisibility);
    gPage->last = emscripten_get_now();
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
