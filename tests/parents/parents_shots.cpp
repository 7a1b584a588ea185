// Screenshots of the share prompt and the parent gate from the generated asset pack, at 4:3,
// 3:2 and 16:9, for looking at: parents_shots [OUT_DIR] (default /tmp/shots/parents).
// Not a test; it needs EGL's surfaceless platform.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/harness/harness.h"
#include "engine/render/egl_surfaceless_context.h"
#include "engine/render/gles_renderer.h"
#include "engine/render/screenshot.h"
#include "engine/resources/file_system.h"
#include "engine/text/label.h"
#include "parents/share_layer.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/shots/parents");
    const char* build = std::getenv("PEBBLOX_BUILD_DIR");
    const fs::path pack = (build ? fs::path(build) : fs::current_path()) / "assets";
    if (!fs::exists(pack / "res")) {
        std::fprintf(stderr, "parents_shots: no asset pack in %s\n", pack.c_str());
        return 1;
    }
    std::string error;
    auto context = px::EglSurfacelessContext::create(&error);
    if (!context) {
        std::fprintf(stderr, "parents_shots: %s\n", error.c_str());
        return 1;
    }
    px::GlesRenderer renderer;
    if (!renderer.ok()) {
        std::fprintf(stderr, "parents_shots: %s\n", renderer.error().c_str());
        return 1;
    }
    fs::create_directories(out);

    struct Screen {
        const char* name;
        int width, height;
    };
    for (Screen s :
         {Screen{"4x3", 1024, 768}, Screen{"3x2", 1152, 768}, Screen{"16x9", 1366, 768}}) {
        px::HarnessOptions o;
        o.frameWidth = s.width;
        o.frameHeight = s.height;
        o.seed = 3;
        px::Harness h(o);
        px::FileSystem::setAssetRoot(pack.string());
        const px::Size visible = h.director().getVisibleSize();
        // A plain, busy stand-in for the map, so that the dimming shows.
        auto scene = px::Scene::create();
        auto below = px::LayerColor::create({187, 255, 226, 255});
        auto label = px::Label::createWithTTF("MAP", "fonts/Overlock-Bold.ttf", 300);
        label->setTextColor({40, 120, 80, 255});
        label->setPosition(visible.width / 2, visible.height / 2);
        below->addChild(label.get());
        scene->addChild(below.get());
        h.director().runWithScene(scene);
        h.frames(1);
        auto prompt = ShareLayer::create();
        below->addChild(prompt.get(), ShareLayer::kZ, ShareLayer::kTag);
        h.frames(1);

        auto shot = [&](const std::string& what) {
            const std::string file = (out / (what + "_" + s.name + ".png")).string();
            if (!px::writeScreenshot(renderer, *scene, s.width, s.height, file, &error)) {
                std::fprintf(stderr, "parents_shots: %s: %s\n", file.c_str(), error.c_str());
                return false;
            }
            std::printf("%s\n", file.c_str());
            return true;
        };
        if (!shot("prompt")) return 1;
        px::Node* share = prompt->getChildByTag(ShareLayer::kDimTag)
                              ->getChildren()[0]
                              ->getChildren()[0]
                              ->getChildByTag(ShareLayer::kShareTag);
        h.tap(share->getParent()->convertToWorldSpace(share->getPosition()));
        h.frames(1);
        CheckLayer* gate = nullptr;
        for (auto& child : prompt->getChildren())
            if (auto* g = dynamic_cast<CheckLayer*>(child.get())) gate = g;
        if (!gate) {
            std::fprintf(stderr, "parents_shots: the share button opened no gate\n");
            return 1;
        }
        if (!shot("gate")) return 1;
        // The tens digit of the product typed, then the units: both digits in the box.
        const int product = gate->factorA * gate->factorB;
        const px::Vec2 keys[10] = {{394, 428}, {506, 428}, {616, 428}, {394, 336}, {506, 336},
                                   {616, 336}, {394, 246}, {506, 246}, {616, 246}, {506, 154}};
        auto key = [&](int digit) { return gate->convertToWorldSpace(keys[(digit + 9) % 10]); };
        if (product >= 10) {
            h.tap(key(product / 10));
            h.frames(2);
        }
        h.tap(key(product % 10));
        h.frames(2);
        if (!shot("gate_answered")) return 1;
    }
    return 0;
}
