// Pictures of the three town maps for looking at them: each map after its entrance at the left
// end, the middle and the right end, at 4:3, 3:2 and 16:9, plus map 1 with places playing.
// Needs EGL's surfaceless platform.
//   maps_shots ASSET_PACK OUT_DIR
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "app/global.h"
#include "engine/harness/harness.h"
#include "engine/resources/file_system.h"
#include "engine/widgets/scroll_view.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "maps/map_scene3.h"
#include "tests/shots/shooter.h"

// Renders each map at each aspect in a harness of its own, scrolling between shots, and hands the
// pictures to one shared Shooter. The asset root is set before any scene is built. Wrong arguments
// return 2; a shooter that is not ready, a map that is not built or a failed shot returns 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ASSET_PACK OUT_DIR\n", argv[0]);
        return 2;
    }
    px::shots::Shooter shooter("maps_shots", argv[2]);
    if (!px::shots::ready(shooter, "maps_shots")) return 1;
    px::FileSystem::setAssetRoot(argv[1]);
    int failures = 0;

    struct Aspect {
        const char* name;
        int w, h;
    };
    struct Map {
        const char* name;
        std::function<px::RefPtr<px::Scene>()> make;
        // Seconds to wait before the first shot. Map 1's 3.3 and map 2's 3.0 lie just past the 3.2
        // and 2.6 that map_fixture.h gives for their entrances.
        double entrance;
    };
    const Map maps[] = {{"map1", [] { return MapScene1::createScene(); }, 3.3},
                        {"map2", [] { return MapScene2::createScene(); }, 3.0},
                        {"map3", [] { return MapScene3::createScene(); }, 3.0}};
    for (Aspect a :
         {Aspect{"4x3", 1600, 1200}, Aspect{"3x2", 1920, 1280}, Aspect{"16x9", 1920, 1080}}) {
        for (const Map& m : maps) {
            px::HarnessOptions o;
            o.frameWidth = a.w;
            o.frameHeight = a.h;
            o.clock = MapScene1::kShareLockMoment + 1;
            px::Harness h(o);
            Global::getInstance()->setMapEnterType(ENTER_NEW);
            h.director().runWithScene(m.make());
            h.frames(1);
            h.advance(m.entrance);
            auto* map = dynamic_cast<MapFrame*>(h.layer());
            // Counts the failure and goes on, so one missing map does not cost the other pictures.
            if (!map) {
                std::fprintf(stderr, "maps_shots: %s not built\n", m.name);
                ++failures;
                continue;
            }
            auto shot = [&](const std::string& what) {
                shooter.shot(*h.scene(), a.w, a.h, std::string(m.name) + "-" + what + "-" + a.name);
            };
            // The offset at the right end, zero or negative; half of it is the middle, so -1920
            // gives -960.
            const float far = map->scrollView->minContainerOffset().x;
            shot("left");
            map->scrollView->setContentOffset({far / 2, 0});
            h.frames(1);
            shot("middle");
            map->scrollView->setContentOffset({far, 0});
            h.frames(1);
            shot("right");
            if (std::string(m.name) == "map1") {
                // The stage and the theatre playing, then the slide.
                map->scrollView->setContentOffset({-500, 0});
                h.frames(1);
                map->isTouchReady = true;
                static_cast<MapScene1*>(map)->addAnimate(1);
                static_cast<MapScene1*>(map)->addAnimate(2);
                // Must follow both addAnimate() calls and precede the 1.2 s wait, during which the
                // map could otherwise give way to a game.
                map->stopAllActions();  // no game opens
                h.advance(1.2);
                shot("stage");
            }
        }
    }
    // The sum is taken before the ?:, so a failure of either kind gives 1.
    return failures + shooter.failures() ? 1 : 0;
}
