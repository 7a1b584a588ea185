// The card album: an overlay of the twenty cards that a map or a game puts over itself
// (tag 777, z 100). Modes: 1 town map 1, 2 town map 2, 3 shadow game, 4 popcorn game.
#pragma once
#include <string>

#include "engine/core/sprite.h"

class CardListScene : public px::Layer {
  public:
    static constexpr int kTag = 777;
    static constexpr int kZ = 100;

    // A new album for its opener's mode, or nullptr if building failed.
    static px::RefPtr<CardListScene> createLayer(int mode);
    std::string typeName() const override { return "CardListScene"; }

    int albumMode = 0;

  private:
    bool init(int mode);
};
