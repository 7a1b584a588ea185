// A headless game for scene tests: a harness with recording audio and host, and a small asset
// root holding only the pictures whose sizes the tests rely on (everything else loads as the
// engine's stand-in picture).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/global.h"
#include "engine/animation/armature_data.h"
#include "engine/harness/harness.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/test_support.h"

namespace pebblox_test {

// Armature "qiqiu" with the four balloon animations; `box` is its hit rectangle around the
// node's position.
inline std::string balloonArmature(const char* box = "[-200, 0, 400, 700]") {
    std::string anims;
    for (const char* name : {"DAIJI1", "DAIJI2", "DIANJI1", "DIANJI2"}) {
        bool idle = name[1] == 'A';
        if (!anims.empty()) anims += ",";
        anims += std::string(R"({"name": ")") + name + R"(", "duration": 1.0, "loop": )" +
                 (idle ? "true" : "false") + R"(, "tracks": []})";
    }
    return std::string(
               R"({"format": "pebblox-armature", "version": 1, "armatures": [{"name": "qiqiu", "box": )") +
           box +
           R"(, "bones": [{"name": "body", "parent": "", "x": 0, "y": 0, "z": 0}], "animations": [)" +
           anims + "]}]}";
}

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Global::resetForNewProcess();
        assets = std::make_unique<px::testing::TempAssets>();
        picture("res/mainScene/image/English.png", 160, 100);
        picture("res/mainScene/image/Chinese.png", 160, 100);
        picture("res/mainScene/image/weiba.png", 120, 120);
        picture("res/mainScene/image/parent_bt.png", 140, 140);
        assets->write("res/mainScene/image/qiqiu.ExportJson", balloonArmature());
        picture("res/public/image/backBegan.png", 120, 120);
        picture("res/public/image/backEnded.png", 120, 120);
        for (const char* icon : {"choose_android.png", "choose2.png", "choose3.png"})
            picture(std::string("res/second_scene/image/scene/") + icon, 600, 900);
    }

    void TearDown() override {
        if (h) expectSoundsAsPlayed();
        h.reset();
        assets.reset();
        Global::resetForNewProcess();
    }

    // Effects are one-shot (no loop, pitch 1, pan 0, gain 1); background music loops, and
    // leaving a scene releases it.
    void expectSoundsAsPlayed() const {
        for (const px::AudioCall& call : h->audio().calls()) {
            if (call.op == "playEffect") {
                EXPECT_EQ(call.args, (std::vector<float>{0, 1, 0, 1})) << call.path;
            } else if (call.op == "playBackgroundMusic") {
                EXPECT_EQ(call.args, std::vector<float>{1}) << call.path;
            } else if (call.op == "stopBackgroundMusic") {
                EXPECT_EQ(call.args, std::vector<float>{1});
            }
        }
    }

    // A one-colour picture; each size is encoded once per test program.
    void picture(const std::string& path, int w, int hgt) {
        static std::map<std::pair<int, int>, std::vector<uint8_t>> encoded;
        auto& bytes = encoded[{w, hgt}];
        if (bytes.empty()) bytes = px::testing::solidPng(w, hgt, 200, 120, 40);
        assets->writeBytes(path, bytes);
    }

    // Boots the engine; scenes can be made after this.
    px::Harness& boot(px::HarnessOptions options = {}) {
        h = std::make_unique<px::Harness>(options);
        return *h;
    }

    // Runs `scene` as the first scene; it is running when this returns.
    void start(px::RefPtr<px::Scene> scene) {
        h->director().runWithScene(scene);
        h->frames(1);
    }

    template <typename T>
    T* layerAs() {
        return dynamic_cast<T*>(h->layer());
    }

    std::vector<std::string> effects() const { return h->audio().effectPaths(); }
    size_t effectCount(const std::string& path) const {
        auto all = effects();
        return size_t(std::count(all.begin(), all.end(), path));
    }
    // Host calls of one method, in order.
    std::vector<px::HostCall> hostCalls(const std::string& method) const {
        std::vector<px::HostCall> out;
        for (auto& c : h->host().calls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    // Cached pictures whose path starts with `prefix`.
    static size_t cachedUnder(const std::string& prefix) {
        size_t n = 0;
        for (const std::string& key : px::services().textures().keys())
            if (key.starts_with(prefix)) ++n;
        return n;
    }
    // The world-space centre of a node's bounding box.
    static px::Vec2 centreOf(const px::Node* node) {
        px::Rect box = node->getBoundingBox();
        px::Vec2 local{box.midX(), box.midY()};
        return node->getParent() ? node->getParent()->convertToWorldSpace(local) : local;
    }

    std::unique_ptr<px::testing::TempAssets> assets;
    std::unique_ptr<px::Harness> h;
};

}  // namespace pebblox_test
