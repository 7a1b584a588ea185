// Screenshots of the share prompt and the parent gate over town map 1, from the generated asset
// pack, at 4:3, 3:2 and 16:9, for looking at: parents_shots [OUT_DIR] (default /tmp/shots/parents).
// Not a test; it needs EGL's surfaceless platform.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/global.h"
#include "engine/harness/harness.h"
#include "engine/resources/file_system.h"
#include "maps/map_scene1.h"
#include "parents/share_layer.h"
#include "tests/shots/shooter.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const fs::path out = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/shots/parents");
    const fs::path pack = px::shots::buildPack();
    if (!fs::exists(pack / "res")) {
        std::fprintf(stderr, "parents_shots: no asset pack in %s\n", pack.c_str());
        return 1;
    }
    px::shots::Shooter shooter("parents_shots", out);
    if (!px::shots::ready(shooter, "parents_shots")) return 1;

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
        o.clock = 1503043061;  // the share lock holds
        px::Harness h(o);
        px::FileSystem::setAssetRoot(pack.string());
        Global::resetForNewProcess();
        MapScene1::saved = {};
        // Town map 1 after its entrance; a tap on the popcorn place opens the prompt.
        h.director().runWithScene(MapScene1::createScene());
        h.advance(3.3);
        auto* map = dynamic_cast<MapScene1*>(h.layer());
        if (!map) {
            std::fprintf(stderr, "parents_shots: town map 1 did not start\n");
            return 1;
        }
        h.tap(map->scrollView->getContainer()->convertToWorldSpace({1795, 415}));
        h.advance(2.1);
        auto* prompt = dynamic_cast<ShareLayer*>(map->getChildByTag(ShareLayer::kTag));
        if (!prompt) {
            std::fprintf(stderr, "parents_shots: the popcorn place opened no prompt\n");
            return 1;
        }
        px::Scene* scene = h.scene();

        auto shot = [&](const std::string& what) {
            return shooter.shot(*scene, s.width, s.height, what + "_" + s.name);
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
