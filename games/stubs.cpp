// STUB scene until the shadow game lands: an empty layer with the operations the album calls.
#include "games/shadow_scene.h"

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
