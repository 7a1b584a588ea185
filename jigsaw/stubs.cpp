// STUB scenes until the jigsaw lands.
#include "jigsaw/choose_scene.h"
#include "jigsaw/jigsaw_scene.h"

px::RefPtr<px::Scene> ChooseScene::createScene() {
    auto scene = px::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}
px::RefPtr<ChooseScene> ChooseScene::create() {
    auto layer = px::make<ChooseScene>();
    if (!layer->init()) return nullptr;
    return layer;
}
// Adds nothing but still reports success, so create returns the layer and createScene has a child
// to add.
bool ChooseScene::init() {
    return true;
}

px::RefPtr<px::Scene> JigsawScene::createScene(int theme) {
    auto scene = px::Scene::create();
    if (auto layer = createLayer(theme)) scene->addChild(layer);
    return scene;
}
px::RefPtr<JigsawScene> JigsawScene::createLayer(int theme) {
    auto layer = px::make<JigsawScene>();
    if (!layer->init(theme)) return nullptr;
    return layer;
}
// The theme is ignored and the field of that name keeps its 0, so any number leads to the same
// empty layer.
bool JigsawScene::init(int) {
    return true;
}
