#include "maps/map_scene3.h"

px::RefPtr<px::Scene> MapScene3::createScene() {
    auto scene = px::Scene::create();
    auto layer = px::make<MapScene3>();
    if (layer->init(3, {170, 200, 250, 255})) scene->addChild(layer);
    return scene;
}
