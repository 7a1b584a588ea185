// The scenes a person or a test can open directly by name (--start, the protocol's "open"),
// each made the way the game itself makes it.
#pragma once
#include <optional>
#include <string>

#include "engine/core/sprite.h"

namespace pebblox {

struct StartScene {
    std::string name;        // "MainScene", "MapScene1", "ShadowScene", ...
    std::optional<int> arg;  // the theme, for the scenes that take one
};

// Whether `name` can be opened with `arg`: "" when it can, else one sentence saying why.
std::string checkStartScene(const StartScene& scene);
// Whether the named scene takes an argument (false for an unknown name).
bool startSceneTakesArg(const std::string& name);
// The names, in a line for usage and error texts.
const char* startSceneNames();
// Makes the scene (after checkStartScene said yes). Maps are entered as new (map entry type
// 0) and the chooser as from the title, as the scenes that open them set it.
px::RefPtr<px::Scene> makeStartScene(const StartScene& scene);

}  // namespace pebblox
