/*
 * Keeps one table from scene name to argument range and factory, and looks names up in it for
 * checking and making scenes. checkStartScene() turns an unknown name or a bad argument into a
 * sentence; makeStartScene() runs the factory without checking the range again, so the check has
 * to come first. The factories for the maps and SecondScene also set an entry type in the shared
 * Global.
 */
#include "hosts/desktop/start_scene.h"

#include <functional>
#include <map>

#include "app/global.h"
#include "games/popcorn_scene.h"
#include "games/shadow_scene.h"
#include "jigsaw/choose_scene.h"
#include "jigsaw/jigsaw_scene.h"
#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "maps/map_scene3.h"
#include "navigation/main_scene.h"
#include "navigation/second_scene.h"

namespace pebblox {

namespace {

// The defaults 0 and -1 make takesArg() false, while 0 and 18 make it true, so 0 can be a real
// theme.
struct Entry {
    int minArg = 0, maxArg = -1;  // an empty range: no argument
    std::function<px::RefPtr<px::Scene>(int)> make;
    bool takesArg() const { return minArg <= maxArg; }
};

// The entry type is set before create() runs, so it is already in place while the scene is being
// built.
px::RefPtr<px::Scene> map(px::RefPtr<px::Scene> (*create)()) {
    Global::getInstance()->setMapEnterType(ENTER_NEW);
    return create();
}

const std::map<std::string, Entry>& entries() {
    // Built once, on the first call. The factories run only through make, so looking up or
    // checking a name creates no scene and leaves Global alone.
    static const std::map<std::string, Entry> e = {
        {"MainScene", {0, -1, [](int) { return MainScene::createScene(); }}},
        {"SecondScene",
         {0, -1,
          [](int) {
              Global::getInstance()->setChooseEnterType(ENTER_NEW);
              return SecondScene::createScene();
          }}},
        {"MapScene1", {0, -1, [](int) { return map(&MapScene1::createScene); }}},
        {"MapScene2", {0, -1, [](int) { return map(&MapScene2::createScene); }}},
        {"MapScene3", {0, -1, [](int) { return map(&MapScene3::createScene); }}},
        {"PopcornScene", {0, -1, [](int) { return PopcornScene::createScene(); }}},
        {"ShadowScene", {0, 18, [](int theme) { return ShadowScene::createScene(theme); }}},
        {"ChooseScene", {0, -1, [](int) { return ChooseScene::createScene(); }}},
        {"JigsawScene", {1, 4, [](int theme) { return JigsawScene::createScene(theme); }}},
    };
    return e;
}

}  // namespace

const char* startSceneNames() {
    // This text is separate from the table: a scene or range changed in entries() must be changed
    // here too.
    return "MainScene, SecondScene, MapScene1, MapScene2, MapScene3, PopcornScene, "
           "ShadowScene THEME (0 to 18), ChooseScene, JigsawScene THEME (1 to 4)";
}

bool startSceneTakesArg(const std::string& name) {
    auto it = entries().find(name);
    return it != entries().end() && it->second.takesArg();
}

std::string checkStartScene(const StartScene& s) {
    auto it = entries().find(s.name);
    // The name is cut to 40 characters to keep the message short whatever was typed.
    if (it == entries().end())
        return "There is no scene named \"" + s.name.substr(0, 40) + "\" to open (the scenes are " +
               startSceneNames() + ").";
    const Entry& e = it->second;
    if (!e.takesArg() && s.arg) return s.name + " takes no argument.";
    if (e.takesArg() && !s.arg)
        return s.name + " needs a theme from " + std::to_string(e.minArg) + " to " +
               std::to_string(e.maxArg) + ".";
    // The argument is present here, since the test above returned without one. Both ends are
    // allowed: JigsawScene accepts 4, and 5 gives "JigsawScene has themes 1 to 4, not 5."
    if (e.takesArg() && (*s.arg < e.minArg || *s.arg > e.maxArg))
        return s.name + " has themes " + std::to_string(e.minArg) + " to " +
               std::to_string(e.maxArg) + ", not " + std::to_string(*s.arg) + ".";
    return "";
}

px::RefPtr<px::Scene> makeStartScene(const StartScene& s) {
    auto it = entries().find(s.name);
    if (it == entries().end()) return nullptr;
    // The 0 only fills the parameter for scenes without an argument, whose factories ignore it.
    return it->second.make(s.arg.value_or(0));
}

}  // namespace pebblox
