// The parent gate: a multiplication question for grown-ups. Two factors are drawn from the
// game's random source when the gate is built; only typing their product on the pad passes.
#pragma once
#include <initializer_list>
#include <set>
#include <string>

#include "engine/animation/scene_assets.h"
#include "engine/core/sprite.h"
#include "engine/director/director.h"

// Told by the gate how it ended.
class CheckDelegate {
  public:
    virtual ~CheckDelegate() = default;
    // The product was typed correctly; the gate removes itself right after.
    virtual void checkSuccess() = 0;
    // The gate was closed with its close button; it removes itself right after.
    virtual void checkLayerRemoved() = 0;
};

class CheckLayer : public px::Layer {
  public:
    // Tags of the gate's nodes (the pad keys carry their own number, 1 to 10).
    static constexpr int kPanelTag = 99;
    static constexpr int kCloseTag = 100;
    static constexpr int kSecondDigitTag = 101;
    static constexpr int kKeyZero = 10;  // the pad key that types the digit 0
    // The gate's content is laid out on a panel of this size, shown scaled by kScale.
    static constexpr float kPanelWidth = 1024, kPanelHeight = 768, kScale = 1.54f;

    // A new gate with new factors; nullptr if it could not be built.
    static px::RefPtr<CheckLayer> create();
    std::string typeName() const override { return "CheckLayer"; }
    // Who is told the outcome (not owned; it must outlive the gate, as its parent does).
    void setDelegate(CheckDelegate* d) { delegate = d; }

    // The success step: logs, tells the delegate, removes the gate.
    void viladRight();
    // The reset after a wrong answer: touches taken again, the answer box emptied.
    void setResultVisible();

    int factorA = 0;
    int factorB = 0;
    // The answer box's digit (the only one, or the tens of a two-digit answer).
    px::Sprite* answerSprite = nullptr;
    CheckDelegate* delegate = nullptr;
    // False while the right or wrong feedback plays: touches are swallowed and ignored.
    bool acceptsTouches = true;

  private:
    bool init();
    void touchEnded(px::Vec2 world);
    void pressKey(px::Node* key, int number);
    void rightAnswer(float wait);
    void wrongAnswer(std::initializer_list<px::Node*> digits, px::Node* last);
    // The pad key `number`'s picture (key 10 shows a 0).
    static std::string digitFrame(int number);

    px::SceneAssets assets{this, px::services().frames(), px::services().armatures()};
    // Touches that began while the feedback played: their ends are ignored too.
    std::set<int> ignoredTouches_;
};
