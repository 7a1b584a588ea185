// The grown-ups' question that the kiosk mode puts in front of every way out of the window:
// a multiplication of two one-digit numbers, answered on a keypad drawn by the host (or with
// the number keys). The right answer lets the grown-up leave; a wrong one, or Back, returns to
// the game, so a child pressing keys at random stays in it.
#pragma once
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/sprite.h"

namespace px {
class Label;
}

namespace pebblox {

class GrownUpGate {
  public:
    // The keypad's keys, in the order keyCentres() lists them.
    enum Key { Digit0 = 0, Digit9 = 9, Erase = 10, Ok = 11, Back = 12, KeyCount = 13 };
    // Digits an answer may have (the largest product, 81, has two).
    static constexpr size_t kMaxDigits = 2;

    GrownUpGate(float visibleWidth, uint64_t seed);

    bool open() const { return scene_ != nullptr; }
    px::Scene* scene() const { return scene_.get(); }
    // Shows a new question; `passed` runs once, after the gate has closed, when the answer is
    // right. Asking again while open keeps the question on the screen.
    void ask(std::function<void()> passed);
    void close();

    int left() const { return left_; }
    int right() const { return right_; }
    const std::string& entered() const { return entered_; }

    // A touch that ended at p (design coordinates): the key under it, if any.
    void tap(px::Vec2 p);
    void press(Key k);
    // Centres of the keys in design coordinates, indexed by Key.
    std::vector<px::Vec2> keyCentres() const;

  private:
    void build();
    void showEntered();
    void submit();

    float width_;
    std::mt19937_64 random_;
    int left_ = 0, right_ = 0;
    std::string entered_;
    std::function<void()> passed_;
    px::RefPtr<px::Scene> scene_;
    px::Label* answer_ = nullptr;  // the label showing the digits, in scene_
    std::vector<px::Rect> keys_;
};

}  // namespace pebblox
