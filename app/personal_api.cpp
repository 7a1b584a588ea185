#include "app/personal_api.h"

#include <cstdio>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/core/node.h"
#include "engine/director/director.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"

namespace {

// Builds the flip-book and starts it on the node; `frameOf` turns a frame name into a frame.
template <typename FrameOf>
void runFlipBook(const char* name, int count, px::Node* node, int repeat, int reverse,
                 float duration, bool restoreOriginal, FrameOf frameOf) {
    if (!node || count < 1) return;  // no frames: nothing to show, and no division by zero
    std::vector<px::RefPtr<px::SpriteFrame>> frames;
    frames.reserve(size_t(count));
    for (int k = 0; k < count; ++k) {
        int i = reverse != 0 ? count - k : k + 1;
        frames.push_back(frameOf(PersonalApi::frameName(name, i)));
    }
    auto animation = px::Animation::create(std::move(frames), duration / float(count));
    animation->setRestoreOriginalFrame(restoreOriginal);
    px::RefPtr<px::Action> once = px::Sequence::create(px::Animate::create(animation.get()));
    px::RefPtr<px::Action> whole;
    if (repeat <= 0)  // 0 is for ever; a negative count is read the same way
        whole = px::RepeatForever::create(once.get());
    else
        whole = px::Repeat::create(once.get(), unsigned(repeat));
    node->runAction(whole.get());
}

}  // namespace

std::string PersonalApi::frameName(const char* name, int i) {
    const char* base = name ? name : "";
    // Sized to fit: a long base name keeps every character instead of being cut at 127.
    int n = std::snprintf(nullptr, 0, "%s%04d.png", base, i);
    std::string out(size_t(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%s%04d.png", base, i);
    out.resize(out.size() - 1);
    return out;
}

void PersonalApi::init_Action(const char* name, int count, px::Node* node, int repeat, int reverse,
                              float duration) {
    runFlipBook(name, count, node, repeat, reverse, duration, false, [](const std::string& file) {
        return px::SpriteFrame::wholeTexture(px::services().textures().addImage(file));
    });
}

void PersonalApi::init_FramesAction(const char* name, int count, px::Node* node, int repeat,
                                    int reverse, float duration) {
    runFlipBook(name, count, node, repeat, reverse, duration, true,
                [](const std::string& frame) { return px::services().frames().findFrame(frame); });
}
