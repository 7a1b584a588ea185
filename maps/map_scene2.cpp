#include "maps/map_scene2.h"

px::RefPtr<px::Scene> MapScene2::createScene() {
    auto scene = px::Scene::create();
    auto layer = px::make<MapScene2>();
    if (layer->init(2, {250, 210, 150, 255})) scene->addChild(layer);
    return scene;
}
