// The video node's behaviour in every build: its events, its state as the game reads it, and
// drawing the current picture. Opening, decoding and the clock are the build's own
// (video_player.cpp with FFmpeg natively, web_video_player.cpp in the browser).
#include <algorithm>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/video/video_player.h"

namespace px {

const char* videoEventName(VideoEvent e) {
    switch (e) {
        case VideoEvent::PLAYING:
            return "PLAYING";
        case VideoEvent::PAUSED:
            return "PAUSED";
        case VideoEvent::STOPPED:
            return "STOPPED";
        case VideoEvent::COMPLETED:
            return "COMPLETED";
    }
    return "?";
}

RefPtr<VideoPlayer> VideoPlayer::create(AudioPlayer& audio) {
    return make<VideoPlayer>(audio);
}

std::string VideoPlayer::typeName() const {
    return "VideoPlayer";
}

Texture* VideoPlayer::frameTexture() const {
    settled();
    return frame_.get();
}
bool VideoPlayer::isPlaying() const {
    settled();
    return state_ == State::Playing;
}
bool VideoPlayer::isPlaybackPaused() const {
    settled();
    return state_ == State::Paused;
}
bool VideoPlayer::isCompleted() const {
    settled();
    return state_ == State::Completed;
}

void VideoPlayer::deliverEvents() {
    if (pending_.empty()) return;
    // Events raised by the listener itself wait for the next update.
    std::vector<VideoEvent> events;
    events.swap(pending_);
    for (VideoEvent e : events) {
        if (!listener_) continue;
        EventListener l = listener_;  // the listener may replace itself
        l(this, e);
    }
}

void VideoPlayer::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    settle();
    if (!frame_ || !media_ || opacity == 0) return;
    Size box = getContentSize();
    float vw = float(frame_->width()), vh = float(frame_->height());
    if (box.width <= 0 || box.height <= 0 || vw <= 0 || vh <= 0) return;
    float w = box.width, h = box.height;
    if (keepAspect_) {
        float s = std::min(box.width / vw, box.height / vh);
        w = vw * s;
        h = vh * s;
    }
    float x0 = (box.width - w) / 2, y0 = (box.height - h) / 2;
    Quad q;
    q.pos[0] = world.apply({x0, y0});
    q.pos[1] = world.apply({x0 + w, y0});
    q.pos[2] = world.apply({x0, y0 + h});
    q.pos[3] = world.apply({x0 + w, y0 + h});
    q.uv[0] = {0, 1};
    q.uv[1] = {1, 1};
    q.uv[2] = {0, 0};
    q.uv[3] = {1, 0};
    Color3B c = getColor();
    q.color = {c.r, c.g, c.b, opacity};
    q.texture = frame_.get();
    r.submit(q);
}

}  // namespace px
