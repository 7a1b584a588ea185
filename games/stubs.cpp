// STUB scenes until the games land: empty layers with the operations the album calls.
#include "games/popcorn_scene.h"
#include "games/shadow_scene.h"

px::RefPtr<px::Scene> PopcornScene::createScene() {
    auto scene = px::Scene::create();
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}
px::RefPtr<PopcornScene> PopcornScene::create() {
    auto layer = px::make<PopcornScene>();
    if (!layer->init()) return nullptr;
    return layer;
}
bool PopcornScene::init() {
    return true;
}
void PopcornScene::updateCustom(float) {}
void PopcornScene::setVideoShow() {}
void PopcornScene::setVideoHidden() {}

px::RefPtr<px::Scene> ShadowScene::createScene(int theme) {
    auto scene = px::Scene::create();
    if (auto layer = createLayer(theme)) scene->addChild(layer);
    return scene;
}
px::RefPtr<ShadowScene> ShadowScene::createLayer(int theme) {
    auto layer = px::make<ShadowScene>();
    if (!layer->init(theme)) return nullptr;
    return layer;
}
bool ShadowScene::init(int t) {
    theme = t;
    return true;
}
void ShadowScene::setVideoShow() {}
void ShadowScene::setVideoHidden() {}
