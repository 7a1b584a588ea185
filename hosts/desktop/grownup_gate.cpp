/*
 * Builds a multiplication question and its keypad as a scene and judges the digits entered. ask()
 * draws the factors and calls build(), which lays out the picture and fills keys_ with rectangles.
 * tap() looks a point up there and hands the key to press(), the shared entrance for touches and
 * number keys. A non-null scene_ is what counts as open, so close() drops it together with the
 * state that refers to it.
 */
#include "hosts/desktop/grownup_gate.h"

#include "engine/text/label.h"

namespace pebblox {

namespace {
const char* kFont = "fonts/Overlock-Bold.ttf";
const char* kChineseFont = "fonts/zhongyuan.ttf";

px::Label* addLabel(px::Scene& s, const std::string& text, const char* font, float size,
                    px::Vec2 at, px::Color4B color) {
    auto l = px::Label::createWithTTF(text, font, size);
    l->setTextColor(color);
    l->setPosition(at);
    s.addChild(l, 1);
    // The scene holds the label from addChild() on, so the plain pointer stays good after `l`
    // goes, for as long as the scene lives.
    return l.get();
}
}  // namespace

GrownUpGate::GrownUpGate(float visibleWidth, uint64_t seed) : width_(visibleWidth), random_(seed) {}

void GrownUpGate::ask(std::function<void()> passed) {
    // Stored before the open check: asking again while open replaces the callback but keeps the
    // factors and the digits typed so far.
    passed_ = std::move(passed);
    if (open()) return;
    // 0 and 1 would make the question trivial for a child who knows a little.
    std::uniform_int_distribution<int> factor(2, 9);
    left_ = factor(random_);
    right_ = factor(random_);
    entered_.clear();
    build();
}

void GrownUpGate::close() {
    scene_.reset();
    // answer_ points into the scene just released, so it must be cleared with it. entered_ and
    // passed_ keep their values until the next ask().
    answer_ = nullptr;
    keys_.clear();
}

void GrownUpGate::build() {
    scene_ = px::Scene::create();
    px::Scene& s = *scene_;
    s.addChild(px::LayerColor::create({20, 30, 50, 215}, width_, 1280));
    const float cx = width_ / 2, pw = 900, ph = 1180;
    auto panel = px::Sprite::createSolid({pw, ph}, {255, 250, 240});
    panel->setPosition(cx, 640);
    s.addChild(panel);
    auto band = px::Sprite::createSolid({pw, 120}, {92, 120, 200});
    band->setPosition(cx, 640 + ph / 2 - 60);
    s.addChild(band);
    addLabel(s, "For grown-ups", kFont, 60, {cx, 640 + ph / 2 - 60}, {255, 255, 255, 255});
    addLabel(s, "请家长回答", kChineseFont, 44, {cx, 1000}, {110, 100, 90, 255});
    std::string q = std::to_string(left_) + " \u00d7 " + std::to_string(right_) + " = ?";
    addLabel(s, q, kFont, 96, {cx, 900}, {70, 60, 50, 255});
    auto box = px::Sprite::createSolid({320, 110}, {235, 228, 215});
    box->setPosition(cx, 770);
    s.addChild(box);
    answer_ = addLabel(s, "", kFont, 80, {cx, 770}, {40, 40, 40, 255});

    // Sized up front because the keys are filled by index and not in Key order: Erase (10) is
    // drawn before Digit0.
    keys_.assign(KeyCount, px::Rect());
    const float kw = 200, kh = 100, gx = 230, top = 640;
    auto key = [&](int k, const std::string& text, float x, float y, float w, px::Color3B c) {
        auto b = px::Sprite::createSolid({w, kh}, c);
        b->setPosition(x, y);
        s.addChild(b);
        addLabel(s, text, kFont, 52, {x, y}, {255, 255, 255, 255});
        keys_[size_t(k)] = b->getBoundingBox();
    };
    const px::Color3B digit{92, 184, 255};
    for (int d = 1; d <= 9; ++d) {
        // For d = 6, row is 1 and col is 2, so the key is centred at cx + 230, 520.
        int row = (d - 1) / 3, col = (d - 1) % 3;
        key(d, std::to_string(d), cx + float(col - 1) * gx, top - float(row) * 120, kw, digit);
    }
    key(Erase, "Del", cx - gx, top - 360, kw, {170, 170, 170});
    key(Digit0, "0", cx, top - 360, kw, digit);
    key(Ok, "OK", cx + gx, top - 360, kw, {90, 190, 110});
    key(Back, "Back to the game", cx, top - 500, 660, {255, 178, 74});
    s.onEnter();
    showEntered();
}

void GrownUpGate::showEntered() {
    if (answer_) answer_->setString(entered_.empty() ? " " : entered_);
}

void GrownUpGate::tap(px::Vec2 p) {
    for (size_t k = 0; k < keys_.size(); ++k)
        if (keys_[k].containsPoint(p)) {
            press(Key(k));
            return;
        }
}

void GrownUpGate::press(Key k) {
    if (!open()) return;
    if (k >= Digit0 && k <= Digit9) {
        // Digits past the second are dropped, which also keeps std::stoi() in submit() within
        // range.
        if (entered_.size() < kMaxDigits) entered_ += char('0' + int(k));
        showEntered();
    } else if (k == Erase) {
        if (!entered_.empty()) entered_.pop_back();
        showEntered();
    } else if (k == Ok) {
        submit();
    } else if (k == Back) {
        close();
    }
}

void GrownUpGate::submit() {
    if (entered_.empty()) return;  // OK on an empty box is a slip, not an answer
    // Compared as numbers, so "06" is right for 2 × 3.
    bool right = std::stoi(entered_) == left_ * right_;
    // Taken out before close() so that the callback may call ask() again without its new callback
    // being lost. A wrong answer drops it unrun.
    auto passed = std::move(passed_);
    passed_ = nullptr;
    close();
    if (right && passed) passed();
}

std::vector<px::Vec2> GrownUpGate::keyCentres() const {
    std::vector<px::Vec2> out;
    for (const px::Rect& r : keys_) out.push_back({r.midX(), r.midY()});
    return out;
}

}  // namespace pebblox
