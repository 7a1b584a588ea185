#include "maps/map_scene1.h"

px::RefPtr<px::Scene> MapScene1::createScene() {
    auto scene = px::Scene::create();
    auto layer = px::make<MapScene1>();
    if (layer->init(1, {190, 230, 150, 255})) scene->addChild(layer);
    return scene;
}
