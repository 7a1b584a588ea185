#include "app/android_play_movie.h"

#include "app/app_work_api.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"

namespace {
ANDROIDPlayMovie* gSharePlayer = nullptr;
}

ANDROIDPlayMovie* ANDROIDPlayMovie::create(px::Scene* scene) {
    // One controller at a time: a second launch must not leak the first one's scene.
    dropSharePlayer();
    gSharePlayer = new ANDROIDPlayMovie(scene);
    return gSharePlayer;
}

ANDROIDPlayMovie* ANDROIDPlayMovie::sharePlayer() {
    return gSharePlayer;
}

void ANDROIDPlayMovie::dropSharePlayer() {
    delete gSharePlayer;
    gSharePlayer = nullptr;
}

ANDROIDPlayMovie::~ANDROIDPlayMovie() {
    if (scene) scene->release();
    if (gSharePlayer == this) gSharePlayer = nullptr;
}

void ANDROIDPlayMovie::PlayVideo() {
    AppWorkApi::callJavaStaticVoidMathod("sendMSG_PlayVedio");
}

void ANDROIDPlayMovie::moviePlayEnd() {
    px::log("playEnd=======");
    px::Director* director = px::Director::getInstance();
    if (scene && director) director->runWithScene(scene);
    if (scene) {
        px::log("playEnd=======1");
        // The director holds the scene now; the extra reference from start-up goes.
        px::Scene* held = scene;
        scene = nullptr;
        held->release();
    }
    delete this;
}
