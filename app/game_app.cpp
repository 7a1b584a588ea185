#include "app/game_app.h"

#include "app/android_play_movie.h"
#include "app/global.h"
#include "engine/audio/audio.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"
#include "engine/platform/log.h"
#include "engine/storage/store.h"

#include "navigation/main_scene.h"

GameApp::GameApp() = default;

GameApp::~GameApp() {
    // A title scene still waiting for its movie must not outlive the application.
    ANDROIDPlayMovie::dropSharePlayer();
}

GameApp* GameApp::getInstance() {
    return dynamic_cast<GameApp*>(px::Application::getInstance());
}

void GameApp::initGLContextAttrs() {
    setGLContextAttrs({.red = 8, .green = 8, .blue = 8, .alpha = 8, .depth = 24, .stencil = 8});
}

bool GameApp::applicationDidFinishLaunching() {
    px::Director* director = px::Director::getInstance();
    if (!director) return false;
    // 1. A view of our own when the host gave none.
    if (!getView()) {
        px::Size frame = director->getFrameSize();
        setView({kViewName, int(frame.width), int(frame.height)});
    }
    // 2, 3.
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);
    // 4. The design canvas keeps its height of 1280; the width follows the view's shape.
    director->setFrameSize(getView()->width, getView()->height);
    // 5, 6.
    Global::getInstance();
    middleStoryTag = 0;
    // 7. Nothing runs the title scene yet: the extra reference keeps it alive meanwhile.
    px::RefPtr<px::Scene> title = MainScene::createScene();
    title->retain();
    // 8.
    ANDROIDPlayMovie::create(title.get())->PlayVideo();
    // 9.
    return true;
}

void GameApp::applicationDidEnterBackground() {
    if (px::Director* director = px::Director::getInstance()) {
        director->stopAnimation();
        director->pause();
    }
    px::AudioPlayer& audio = px::services().audio();
    audio.pauseBackgroundMusic();
    audio.pauseAllEffects();
    // Values whose write failed get another chance to become durable before the process
    // may be ended in the background.
    px::services().store().flush();
}

void GameApp::applicationWillEnterForeground() {
    if (px::Director* director = px::Director::getInstance()) {
        director->startAnimation();
        director->resume();
    }
    px::AudioPlayer& audio = px::services().audio();
    audio.resumeBackgroundMusic();
    audio.resumeAllEffects();
}
