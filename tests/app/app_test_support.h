// Shared pieces of the application-core tests: a harness with fresh process-wide state, and
// tiny picture and atlas fixtures written into a temporary asset root.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/android_play_movie.h"
#include "app/global.h"
#include "engine/core/sprite.h"
#include "engine/harness/harness.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "tests/engine/resources/test_support.h"

namespace apptest {

// Every test starts as a fresh process would: default Global, empty caches, no movie player.
class AppTest : public ::testing::Test {
  protected:
    AppTest() { Global::resetForNewProcess(); }
    ~AppTest() override {
        // While the harness still stands: a held title scene is released inside the engine.
        ANDROIDPlayMovie::dropSharePlayer();
    }

    // Runs `scene` and lets the change take effect.
    void run(px::Scene* scene) {
        h.director().runWithScene(scene);
        h.frames(1);
    }

    // The name of the picture a sprite shows (a frame's name or a picture file's path).
    static std::string shown(px::Sprite* sprite) {
        auto frame = sprite->getDisplayFrame();
        return frame ? frame->name() : std::string();
    }

    // Indices of the lines containing each text, in order; -1 for a missing one.
    std::vector<int> linePositions(const std::vector<std::string>& texts) const {
        std::vector<int> out;
        for (auto& t : texts) {
            int found = -1;
            for (size_t i = 0; i < h.logLines().size(); ++i)
                if (h.logLines()[i] == t) {
                    found = int(i);
                    break;
                }
            out.push_back(found);
        }
        return out;
    }

    int countLines(const std::string& text) const {
        int n = 0;
        for (auto& l : h.logLines()) n += l == text;
        return n;
    }

    px::Harness h;
    px::testing::TempAssets assets;
};

// Writes an atlas property list (and its picture) whose frames are `names`, each 4 x 4 pixels
// side by side.
void writeAtlas(const px::testing::TempAssets& assets, const std::string& plistPath,
                const std::vector<std::string>& names);

}  // namespace apptest
