// The jigsaw puzzle of one theme (1..4): the finished picture shows in its frame for two
// seconds, then its pieces scatter at half size into the margins beside the frame over a faint
// guide of the picture. The child drags them back; a piece dropped within 99 of its place snaps
// in. When every piece is in, a win sound and hearts play and the theme chooser comes back.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/animation/scene_assets.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"

class JigsawScene : public px::Layer {
  public:
    static px::RefPtr<px::Scene> createScene(int theme);
    static px::RefPtr<JigsawScene> createLayer(int theme);
    std::string typeName() const override { return "JigsawScene"; }

    void onEnter() override;
    void onExit() override;

    // Scatters the pieces beside the frame and lets touches pick them.
    void starGame();
    // The back button: to the theme chooser, at any moment.
    void MenuCallback(px::Ref* sender);

    bool onTouchBegan(px::Touch& touch);
    void onTouchMoved(px::Touch& touch);
    void onTouchEnded(px::Touch& touch);
    void onTouchCancelled(px::Touch& touch);

    int theme = 0;
    int selectedPiece = 0;  // tag of the piece held, 0 for none
    int placedCount = 0;
    bool piecesReady = false;
    px::Layer* boardLayer = nullptr;
    px::Sprite* frameSprite = nullptr;
    // Where piece n belongs, at index n - 1, in boardLayer space.
    std::vector<px::Vec2> targetPositions;
    // The pieces that exist, by tag: true while loose, false once placed.
    std::map<int, bool> unplaced;

    static constexpr int kPieces = 20;
    static constexpr int kPieceZ = 2, kHeldZ = 3, kGuideZ = 1;
    // The largest distance, in each direction, at which a dropped piece snaps in.
    static constexpr int kSnap = 99;
    static constexpr const char* kLayoutFile = "res/game_jigsaw/image/pintu1.plist";

  private:
    bool init(int theme);
    void readLayout();
    // The piece held by the current touch is let go; it snaps in when close enough.
    void dropPiece(bool mayPlace);
    void win();
    px::Vec2 boardPoint(const px::Touch& touch) const;

    int heldTouch_ = -1;  // the finger holding selectedPiece
    bool won_ = false;
    px::SceneAssets assets_{this, px::services().frames(), px::services().armatures()};
};
