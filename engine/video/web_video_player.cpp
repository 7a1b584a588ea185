// The video node in the browser build: the browser decodes the clip (engine/video/
// web_video.js) and each new picture is copied into the node's frame texture. The events and
// their order are the desktop player's; the clip's time is the browser's own playback clock,
// so a clip ends when the browser has played it, and a clip that cannot be read or decoded is
// logged and reported as ended so that whoever waits for it goes on.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/video/video_player.h"

// clang-format off
EM_JS(int, px_wv_open, (const char* file), { return Module.pxVideo.open(UTF8ToString(file)); });
EM_JS(void, px_wv_close, (int id), { Module.pxVideo.close(id); });
EM_JS(void, px_wv_play, (int id), { Module.pxVideo.play(id); });
EM_JS(void, px_wv_pause, (int id), { Module.pxVideo.pause(id); });
EM_JS(void, px_wv_rewind, (int id), { Module.pxVideo.rewind(id); });
EM_JS(int, px_wv_state, (int id), { return Module.pxVideo.state(id); });
EM_JS(int, px_wv_width, (int id), { return Module.pxVideo.width(id); });
EM_JS(int, px_wv_height, (int id), { return Module.pxVideo.height(id); });
EM_JS(double, px_wv_duration, (int id), { return Module.pxVideo.duration(id); });
EM_JS(double, px_wv_time, (int id), { return Module.pxVideo.time(id); });
EM_JS(int, px_wv_frame, (int id, uint8_t* out, int w, int h), {
    return Module.pxVideo.frame(id, out, w, h);
});
// clang-format on

namespace px {

namespace {
constexpr const char* kScheduleKey = "video";
enum ClipState { kOpening = 0, kReady = 1, kEnded = 2, kFailed = 3 };
}  // namespace

// The clip on the page.
struct VideoPlayer::Media {
    int handle = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ~Media() {
        if (handle) px_wv_close(handle);
    }
};

// Nothing is opened on a worker here; the browser opens the clip on its own.
struct VideoPlayer::Opening {};

// Nor is anything handed over at a frame boundary.
void VideoPlayer::settle(bool) {}
void VideoPlayer::settled(bool) const {}

VideoPlayer::VideoPlayer(AudioPlayer& audio) : audio_(audio) {
    schedule([this](float dt) { advance(dt); }, kScheduleKey);
}

VideoPlayer::~VideoPlayer() = default;

int VideoPlayer::videoWidth() const {
    return media_ ? media_->width : 0;
}
int VideoPlayer::videoHeight() const {
    return media_ ? media_->height : 0;
}

// The browser plays the clip's sound itself; the engine's players take no stream here.
double VideoPlayer::soundSeconds() const {
    return 0;
}
bool VideoPlayer::isSoundPlaying() const {
    return false;
}
bool VideoPlayer::isSoundPaused() const {
    return false;
}

bool VideoPlayer::isOpening() const {
    return media_ && px_wv_state(media_->handle) == kOpening;
}

void VideoPlayer::setFileName(const std::string& path) {
    if (path == fileName_) return;
    closeMedia();
    fileName_ = path;
    hostFile_.clear();
    state_ = State::Idle;
    position_ = 0;
}

void VideoPlayer::setHostFile(const std::string& fullPath) {
    closeMedia();
    hostFile_ = fullPath;
}

void VideoPlayer::fail(const std::string& reason) {
    log("video: cannot play '%s': %s", fileName_.c_str(), reason.c_str());
    closeMedia();
}

void VideoPlayer::closeMedia() {
    media_.reset();
    duration_ = 0;
}

bool VideoPlayer::startOpening() {
    if (fileName_.empty() && hostFile_.empty()) {
        fail("no file set");
        return false;
    }
    std::string file = hostFile_;
    if (file.empty()) {
        ResolvedPath p = FileSystem::check(fileName_);
        if (!p.ok()) {
            fail(p.error);
            return false;
        }
        file = p.full;
    }
    int handle = px_wv_open(file.c_str());
    if (!handle) {
        fail("cannot read the file");
        return false;
    }
    media_ = std::make_unique<Media>();
    media_->handle = handle;
    return true;
}

void VideoPlayer::play() {
    if (state_ == State::Playing) return;
    if (state_ == State::Paused) {
        resumePlayback();
        return;
    }
    if (!media_ && !startOpening()) {
        // Nothing to show: report the end at once so that whoever waits for it goes on.
        state_ = State::Completed;
        emit(VideoEvent::COMPLETED);
        return;
    }
    position_ = 0;
    state_ = State::Playing;
    px_wv_rewind(media_->handle);
    if (isRunning()) px_wv_play(media_->handle);
    emit(VideoEvent::PLAYING);
}

void VideoPlayer::pausePlayback() {
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    if (media_) px_wv_pause(media_->handle);
    emit(VideoEvent::PAUSED);
}

void VideoPlayer::resumePlayback() {
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    if (media_ && isRunning()) px_wv_play(media_->handle);
    emit(VideoEvent::PLAYING);
}

void VideoPlayer::stop() {
    if (state_ != State::Playing && state_ != State::Paused) return;
    state_ = State::Stopped;
    if (media_) px_wv_rewind(media_->handle);
    position_ = 0;
    emit(VideoEvent::STOPPED);
}

void VideoPlayer::showFrameAt(double) {
    if (!media_) return;
    int w = px_wv_width(media_->handle), h = px_wv_height(media_->handle);
    if (w <= 0 || h <= 0) return;
    media_->width = w;
    media_->height = h;
    media_->pixels.resize(size_t(w) * size_t(h) * 4);
    if (!px_wv_frame(media_->handle, media_->pixels.data(), w, h)) return;
    if (frame_)
        frame_->update(w, h, std::vector<uint8_t>(media_->pixels));
    else
        frame_ = make<Texture>(w, h, std::vector<uint8_t>(media_->pixels), "video:" + fileName_);
}

void VideoPlayer::advance(float) {
    RefPtr<VideoPlayer> self(this);  // a listener may remove this node from the scene
    if (state_ == State::Playing && media_) {
        int st = px_wv_state(media_->handle);
        duration_ = px_wv_duration(media_->handle);
        position_ = px_wv_time(media_->handle);
        if (st == kFailed) {
            fail("the clip could not be read, fetched or decoded");
        } else {
            showFrameAt(position_);
        }
        if (st == kEnded || !media_) {
            if (duration_ > 0) position_ = duration_;
            state_ = State::Completed;
            emit(VideoEvent::COMPLETED);
        }
    }
    deliverEvents();
}

void VideoPlayer::onEnter() {
    Sprite::onEnter();
    // A removal with cleanup drops schedules; a player added again still needs its clock.
    if (!isScheduled(kScheduleKey)) schedule([this](float dt) { advance(dt); }, kScheduleKey);
    if (state_ == State::Playing && media_) px_wv_play(media_->handle);
}

void VideoPlayer::onExit() {
    if (state_ == State::Playing && media_) px_wv_pause(media_->handle);
    Sprite::onExit();
}

}  // namespace px
