/*
 * Shows the loading animation while the target map's pictures decode, then swaps in the map.
 * build() starts the prefetch, the per-frame hand-over and a timer of kWait seconds. The timer
 * doesn't look at waiting_, so replace() runs on time even if some pictures are still decoding.
 */
#include "app/loading_layer.h"

#include "app/personal_api.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/resources/sprite_loader.h"
#include "engine/resources/texture_cache.h"

#include "maps/map_scene1.h"
#include "maps/map_scene2.h"
#include "maps/map_scene3.h"

px::RefPtr<px::Scene> LoadingLayer::createScene(SCENE_VALUE target) {
    auto scene = px::Scene::create();
    auto layer = px::make<LoadingLayer>();
    layer->build(target);
    scene->addChild(layer.get());
    return scene;
}

LoadingLayer::~LoadingLayer() = default;

void LoadingLayer::build(SCENE_VALUE t) {
    assets_.addAtlas(kAtlas);
    addChild(px::LayerColor::create({255, 255, 255, 255}), kBackgroundZ, kBackgroundTag);
    target = t;
    // The map's own pictures and those all maps share decode on worker threads while this
    // screen shows, so the map's first frame neither waits for them nor shows without them.
    const char* folder = t == SCENE_MAP1   ? "res/second_scene/image/scene1"
                         : t == SCENE_MAP2 ? "res/second_scene/image/scene2"
                                           : "res/second_scene/image/scene3";
    // The map's place animations (subfolders) are shown only when tapped: not ahead.
    prefetched_ = px::services().textures().prefetchFolder(folder, false);
    for (auto& shared : px::services().textures().prefetchFolder("res/second_scene/image/scene"))
        prefetched_.push_back(std::move(shared));
    // Plain pointers are enough here: prefetched_ holds a reference to each texture and isn't
    // changed after this.
    for (const auto& t : prefetched_) waiting_.push_back(t.get());
    if (!waiting_.empty()) schedule([this](float) { handOverDecoded(); }, "hand_over");
    px::Size visible = px::Director::getInstance()->getVisibleSize();
    auto loading = px::spriteFromFrame(px::services().frames(), "loading0001.png");
    loading->setAnchorPoint({0.5f, 0.5f});
    loading->setPosition(visible.width / 2, visible.height / 2);
    addChild(loading.get(), kLoadingZ);
    // Nine frames over 2 s give about 0.22 s each, so the one-second wait shows roughly the first
    // five; repeat 0 keeps the loop going if the swap comes late.
    PersonalApi::init_FramesAction("loading", 9, loading.get(), 0, 0, 2.0f);
    runAction(px::Sequence::create(px::DelayTime::create(kWait),
                                   px::CallFunc::create([this] { replace(); }))
                  .get());
}

void LoadingLayer::handOverDecoded() {
    px::Director* director = px::Director::getInstance();
    px::Renderer* renderer = director ? director->getRenderer() : nullptr;
    if (!renderer) return;
    // A map's picture is up to 13 MB; one or two a frame keep each frame short.
    constexpr size_t kBytesPerFrame = size_t(16) << 20;
    size_t bytes = 0;
    // The budget is checked before each picture, so the last one may overshoot it. Two of
    // 1920x1280 count 9,830,400 bytes each: the second still starts below 16,777,216, and the loop
    // then stops at 19,660,800.
    for (auto it = waiting_.begin(); it != waiting_.end() && bytes < kBytesPerFrame;) {
        // A picture still decoding is passed over and tried again next frame, so it doesn't hold
        // up ready ones behind it.
        if (!(*it)->pixelsReady()) {
            ++it;
            continue;
        }
        renderer->prepareTexture(**it);
        bytes += size_t((*it)->width()) * size_t((*it)->height()) * 4;
        it = waiting_.erase(it);
    }
    if (waiting_.empty()) unschedule("hand_over");
}

void LoadingLayer::replace() {
    px::Director* director = px::Director::getInstance();
    if (!director) return;
    px::RefPtr<px::Scene> next;
    switch (target) {
        case SCENE_MAP1:
            next = MapScene1::createScene();
            break;
        case SCENE_MAP2:
            next = MapScene2::createScene();
            break;
        case SCENE_MAP3:
            next = MapScene3::createScene();
            break;
    }
    // A target outside the three maps leaves next null, and the running scene stays.
    if (next) director->replaceScene(next.get());
}
