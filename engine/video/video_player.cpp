#include "engine/video/video_player.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/sdl/media_file.h"
#include "engine/platform/log.h"

namespace px {

namespace {

constexpr const char* kScheduleKey = "video";
// Frames whose time is within this of the play position count as due (float dt sums drift).
constexpr double kFrameEpsilon = 1e-6;

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

AVSampleFormat sampleFormatFor(SampleType t) {
    switch (t) {
        case SampleType::U8:
            return AV_SAMPLE_FMT_U8;
        case SampleType::S16:
            return AV_SAMPLE_FMT_S16;
        case SampleType::S32:
            return AV_SAMPLE_FMT_S32;
        case SampleType::F32:
            return AV_SAMPLE_FMT_FLT;
    }
    return AV_SAMPLE_FMT_NONE;
}

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;

FormatPtr openFormat(const std::string& file, std::string& error) {
    AVFormatContext* raw = nullptr;
    int r = avformat_open_input(&raw, file.c_str(), nullptr, nullptr);
    if (r < 0) {
        error = avError(r);
        return nullptr;
    }
    FormatPtr fmt(raw);
    // Probing decodes pictures of every stream; a container that states its streams' formats
    // (MP4 does) needs none of it, which takes most of an open off the game-loop thread.
    bool described = fmt->nb_streams > 0;
    for (unsigned i = 0; i < fmt->nb_streams && described; ++i) {
        const AVCodecParameters* p = fmt->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO)
            described = p->codec_id != AV_CODEC_ID_NONE && p->width > 0 && p->height > 0;
        else if (p->codec_type == AVMEDIA_TYPE_AUDIO)
            described = p->codec_id != AV_CODEC_ID_NONE && p->sample_rate > 0 &&
                        p->ch_layout.nb_channels > 0;
    }
    r = described ? 0 : avformat_find_stream_info(fmt.get(), nullptr);
    if (r < 0) {
        error = avError(r);
        return nullptr;
    }
    return fmt;
}

CodecPtr openDecoder(AVFormatContext* fmt, AVMediaType type, int& stream, std::string& error) {
    const AVCodec* codec = nullptr;
    stream = av_find_best_stream(fmt, type, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        error = type == AVMEDIA_TYPE_VIDEO ? "no video stream" : "no sound stream";
        return nullptr;
    }
    CodecPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) {
        error = "out of memory";
        return nullptr;
    }
    int r = avcodec_parameters_to_context(ctx.get(), fmt->streams[stream]->codecpar);
    if (r >= 0) r = avcodec_open2(ctx.get(), codec, nullptr);
    if (r < 0) {
        error = avError(r);
        return nullptr;
    }
    return ctx;
}

// Decodes a whole sound track into interleaved PCM in the player's stream format.
bool decodeSoundTrack(const std::string& file, const StreamFormat& mixer, std::vector<uint8_t>& pcm,
                      std::string& error) {
    pcm.clear();
    FormatPtr fmt = openFormat(file, error);
    if (!fmt) return false;
    int stream = -1;
    CodecPtr dec = openDecoder(fmt.get(), AVMEDIA_TYPE_AUDIO, stream, error);
    if (!dec) return false;

    AVSampleFormat outFormat = sampleFormatFor(mixer.type);
    if (outFormat == AV_SAMPLE_FMT_NONE) {
        error = "the mixer's sample format is not supported";
        return false;
    }
    AVChannelLayout outLayout{}, inLayout{};
    av_channel_layout_default(&outLayout, mixer.channels);
    if (dec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, dec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &dec->ch_layout);
    SwrContext* rawSwr = nullptr;
    int r = swr_alloc_set_opts2(&rawSwr, &outLayout, outFormat, mixer.rate, &inLayout,
                                dec->sample_fmt, dec->sample_rate, 0, nullptr);
    SwrPtr swr(rawSwr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (r < 0 || (r = swr_init(swr.get())) < 0) {
        error = avError(r);
        return false;
    }
    const size_t bytesPerFrame =
        size_t(av_get_bytes_per_sample(outFormat)) * size_t(mixer.channels);

    auto convert = [&](const uint8_t** in, int inSamples) {
        int room = swr_get_out_samples(swr.get(), inSamples);
        if (room <= 0) return;
        size_t old = pcm.size();
        pcm.resize(old + size_t(room) * bytesPerFrame);
        uint8_t* out = pcm.data() + old;
        int n = swr_convert(swr.get(), &out, room, in, inSamples);
        pcm.resize(old + size_t(std::max(n, 0)) * bytesPerFrame);
    };

    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    bool flushed = false;
    while (!flushed) {
        r = av_read_frame(fmt.get(), pkt.get());
        if (r < 0) {
            avcodec_send_packet(dec.get(), nullptr);
            flushed = true;
        } else {
            if (pkt->stream_index == stream) avcodec_send_packet(dec.get(), pkt.get());
            av_packet_unref(pkt.get());
        }
        while (avcodec_receive_frame(dec.get(), frame.get()) == 0) {
            convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            av_frame_unref(frame.get());
        }
    }
    convert(nullptr, 0);
    if (pcm.empty()) {
        error = "the sound track decodes to nothing";
        return false;
    }
    return true;
}

}  // namespace

// The open file: the video decoder walking forwards through the frames.
struct VideoPlayer::Media {
    FormatPtr fmt;
    CodecPtr dec;
    int stream = -1;
    double timeBase = 0;
    int64_t startTs = 0;
    double frameStep = 1.0 / 25;  // used for frames without a timestamp
    PacketPtr pkt{av_packet_alloc()};
    FramePtr cur{av_frame_alloc()}, next{av_frame_alloc()};
    bool hasCur = false, hasNext = false;
    double curTime = 0, nextTime = 0;
    bool readAll = false;  // every packet was read and the decoder was told so
    bool ended = false;    // the decoder has no frames left
    SwsContext* sws = nullptr;
    int width = 0, height = 0;

    ~Media() { sws_freeContext(sws); }

    double timeOf(const AVFrame* f, double previous) const {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE) return previous + frameStep;
        return double(ts - startTs) * timeBase;
    }

    // The next decoded picture into `out`; false at the end of the stream.
    bool decodeNext(AVFrame* out) {
        while (!ended) {
            int r = avcodec_receive_frame(dec.get(), out);
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN) || readAll) {
                ended = true;
                break;
            }
            r = av_read_frame(fmt.get(), pkt.get());
            if (r < 0) {
                avcodec_send_packet(dec.get(), nullptr);
                readAll = true;
                continue;
            }
            // A damaged packet is skipped; the decoder recovers at the next key frame.
            if (pkt->stream_index == stream) avcodec_send_packet(dec.get(), pkt.get());
            av_packet_unref(pkt.get());
        }
        return false;
    }

    bool rewind() {
        AVStream* st = fmt->streams[stream];
        int64_t target = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        if (av_seek_frame(fmt.get(), stream, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
        avcodec_flush_buffers(dec.get());
        readAll = ended = hasCur = hasNext = false;
        return true;
    }

    // Decodes forwards until the picture due at time t is current. Returns whether the
    // current picture changed.
    bool seekForward(double t) {
        bool changed = false;
        for (;;) {
            if (!hasNext) {
                hasNext = decodeNext(next.get());
                if (!hasNext) break;
                nextTime = timeOf(next.get(), curTime);
            }
            // The first picture shows from time 0 even if its timestamp is a little later.
            if (hasCur && nextTime > t + kFrameEpsilon) break;
            std::swap(cur, next);
            av_frame_unref(next.get());
            hasNext = false;
            curTime = nextTime;
            hasCur = true;
            changed = true;
        }
        return changed;
    }

    bool toRgba(std::vector<uint8_t>& rgba) {
        const AVFrame* f = cur.get();
        sws = sws_getCachedContext(sws, f->width, f->height, AVPixelFormat(f->format), f->width,
                                   f->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
        if (!sws) return false;
        rgba.assign(size_t(f->width) * size_t(f->height) * 4, 0);
        uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {f->width * 4, 0, 0, 0};
        sws_scale(sws, f->data, f->linesize, 0, f->height, dst, dstStride);
        return true;
    }
};

// An open file with its first picture, and the sound track the worker hands over.
struct Prepared {
    std::unique_ptr<VideoPlayer::Media> media;
    std::vector<uint8_t> rgba;
    double duration = 0;
    std::string error;  // set: the file cannot be played
};
struct PreparedSound {
    SoundBuffer pcm;    // null: no sound track to play
    std::string error;  // set: the track exists but cannot be decoded
};

struct VideoPlayer::Opening {
    std::future<Prepared> picture;
    std::future<PreparedSound> sound;
};

namespace {

bool isReady(const std::future<PreparedSound>& f) {
    return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

// Where the container's index places data past the end of the file (a clip cut short, which
// would otherwise play up to the cut and stop as if it had ended): the reason, or "".
static std::string cutShort(AVFormatContext* fmt) {
    const int64_t size = fmt->pb ? avio_size(fmt->pb) : -1;
    if (size <= 0) return {};
    int64_t end = 0;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVStream* st = fmt->streams[i];
        const int n = avformat_index_get_entries_count(st);
        for (int k = 0; k < n; ++k)
            if (const AVIndexEntry* e = avformat_index_get_entry(st, k))
                end = std::max(end, e->pos + int64_t(e->size));
    }
    if (end <= size) return {};
    return "the file is cut short: " + std::to_string(size) + " bytes of the " +
           std::to_string(end) + " its index names";
}

// Opens a file and decodes its first picture; touches nothing of the node or the engine.
// The container's header: the streams, the clip's length and the picture size, without
// decoding anything (cheap enough for the game-loop thread).
static std::unique_ptr<VideoPlayer::Media> openContainer(const std::string& file, double& duration,
                                                         int& width, int& height,
                                                         std::string& error) {
    auto m = std::make_unique<VideoPlayer::Media>();
    m->fmt = openFormat(file, error);
    if (!m->fmt) return nullptr;
    m->stream = av_find_best_stream(m->fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m->stream < 0) {
        error = "no video stream";
        return nullptr;
    }
    AVStream* st = m->fmt->streams[m->stream];
    m->timeBase = av_q2d(st->time_base);
    m->startTs = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
        m->frameStep = 1.0 / av_q2d(st->avg_frame_rate);
    duration = 0;
    if (m->fmt->duration != AV_NOPTS_VALUE && m->fmt->duration > 0)
        duration = double(m->fmt->duration) / AV_TIME_BASE;
    else if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        duration = double(st->duration) * m->timeBase;
    width = st->codecpar->width;
    height = st->codecpar->height;
    return m;
}

// The decoder and the first picture of an open container; touches nothing of the node or the
// engine, so it runs on a worker.
static Prepared finishOpen(std::unique_ptr<VideoPlayer::Media> m) {
    Prepared out;
    std::string error;
    int stream = -1;
    m->dec = openDecoder(m->fmt.get(), AVMEDIA_TYPE_VIDEO, stream, error);
    if (!m->dec) {
        out.error = error;
        return out;
    }
    m->stream = stream;
    if (!m->seekForward(0)) {
        out.error = "no picture could be decoded";
        return out;
    }
    m->width = m->cur->width;
    m->height = m->cur->height;
    if (m->width <= 0 || m->height <= 0 || !m->toRgba(out.rgba)) {
        out.error = "the picture format cannot be converted";
        return out;
    }
    out.media = std::move(m);
    return out;
}

// Both at once (reopening a file that cannot seek back).
static Prepared openFile(const std::string& file) {
    double duration = 0;
    int w = 0, h = 0;
    Prepared out;
    auto m = openContainer(file, duration, w, h, out.error);
    if (!m) return out;
    out = finishOpen(std::move(m));
    out.duration = duration;
    return out;
}

static PreparedSound decodeSound(const std::string& file, const StreamFormat& format) {
    PreparedSound out;
    std::string error;
    FormatPtr fmt = openFormat(file, error);
    if (!fmt || av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) < 0)
        return out;  // no sound track: the video plays silently
    if (format.rate <= 0) {
        out.pcm = std::make_shared<const std::vector<uint8_t>>();  // a track, not decoded
        return out;
    }
    auto pcm = std::make_shared<std::vector<uint8_t>>();
    if (!decodeSoundTrack(file, format, *pcm, error)) {
        out.error = error;
        return out;
    }
    out.pcm = std::move(pcm);
    return out;
}

VideoPlayer::VideoPlayer(AudioPlayer& audio) : audio_(audio) {
    schedule([this](float dt) { advance(dt); }, kScheduleKey);
}

VideoPlayer::~VideoPlayer() {
    stopSound();
}

int VideoPlayer::videoWidth() const {
    settled();
    return media_ ? media_->width : 0;
}
int VideoPlayer::videoHeight() const {
    settled();
    return media_ ? media_->height : 0;
}
double VideoPlayer::soundSeconds() const {
    settled(true);
    const StreamFormat f = audio_.streamFormat();
    if (!sound_ || f.rate <= 0 || f.frameBytes() <= 0) return 0;
    return double(sound_->size()) / double(f.frameBytes()) / double(f.rate);
}

bool VideoPlayer::isSoundPlaying() const {
    settled(true);
    return soundId_ && sound_ && !sound_->empty() && audio_.isStreamPlaying(soundId_);
}

bool VideoPlayer::isSoundPaused() const {
    return isSoundPlaying() && audio_.isStreamPaused(soundId_);
}

bool VideoPlayer::isOpening() const {
    return opening_ != nullptr;
}

void VideoPlayer::setFileName(const std::string& path) {
    if (path == fileName_) return;
    stopSound();
    closeMedia();
    fileName_ = path;
    hostFile_.clear();
    cutReported_ = false;
    state_ = State::Idle;
    position_ = 0;
}

void VideoPlayer::fail(const std::string& reason) {
    log("video: cannot play '%s': %s", fileName_.c_str(), reason.c_str());
    closeMedia();
}

void VideoPlayer::closeMedia() {
    // A worker still opening the old file finishes on its own; its result is dropped.
    opening_.reset();
    media_.reset();
    sound_.reset();
    duration_ = 0;
    startWhenOpen_ = false;
}

void VideoPlayer::setHostFile(const std::string& fullPath) {
    setFileName(fullPath);
    hostFile_ = fullPath;
}

bool VideoPlayer::startOpening() {
    closeMedia();
    // The player logs its own line for a file it cannot play; the libraries stay quiet.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    if (fileName_.empty()) {
        fail("no file set");
        return false;
    }
    std::string file, error;
    if (!hostFile_.empty()) {
        file = hostFile_;
    } else if (!findMediaFile(fileName_, file, error)) {
        fail(error);
        return false;
    }
    // Only the container's header is read here; the decoder, the first picture and the sound
    // track are made on a worker and handed over at the next frame (or when a query needs
    // them), so the game-loop thread never waits for a decoder it did not have to.
    int w = 0, h = 0;
    auto m = openContainer(file, duration_, w, h, error);
    if (!m) {
        fail(error);
        return false;
    }
    if (std::string cut = cutShort(m->fmt.get()); !cut.empty() && !cutReported_) {
        cutReported_ = true;
        log("video: '%s' plays only up to where %s", fileName_.c_str(), cut.c_str());
    }
    Size content = getContentSize();
    if (content.width <= 0 && content.height <= 0 && w > 0 && h > 0)
        setContentSize({float(w), float(h)});

    std::promise<Prepared> picture;
    std::promise<PreparedSound> sound;
    opening_ = std::make_unique<Opening>();
    opening_->picture = picture.get_future();
    opening_->sound = sound.get_future();
    const StreamFormat format = audio_.streamFormat();
    std::thread([m = std::move(m), file, format, picture = std::move(picture),
                 sound = std::move(sound)]() mutable {
        picture.set_value(finishOpen(std::move(m)));
        sound.set_value(decodeSound(file, format));
    }).detach();
    return true;
}

void VideoPlayer::settled(bool withSound) const {
    const_cast<VideoPlayer*>(this)->settle(withSound);
}

void VideoPlayer::settle(bool withSound) {
    if (!opening_) return;
    if (opening_->picture.valid()) {
        Prepared p = opening_->picture.get();
        if (!p.media) {
            const bool start = startWhenOpen_;
            fail(p.error);
            if (start) {
                // Nothing to show: report the end so that whoever waits for it goes on.
                state_ = State::Completed;
                emit(VideoEvent::COMPLETED);
            }
            return;
        }
        media_ = std::move(p.media);
        if (frame_)
            frame_->update(media_->width, media_->height, std::move(p.rgba));
        else
            frame_ = make<Texture>(media_->width, media_->height, std::move(p.rgba), fileName_);
        Size content = getContentSize();
        if (content.width <= 0 && content.height <= 0)
            setContentSize({float(media_->width), float(media_->height)});
        if (startWhenOpen_) {
            startWhenOpen_ = false;
            emit(VideoEvent::PLAYING);
        }
    }
    if (!withSound && !isReady(opening_->sound)) return;
    PreparedSound snd = opening_->sound.get();
    opening_.reset();
    if (!snd.error.empty())
        log("video: '%s' plays without sound: %s", fileName_.c_str(), snd.error.c_str());
    sound_ = std::move(snd.pcm);
    // The track joins the picture where it stands.
    if (state_ == State::Playing || state_ == State::Paused) startSound();
}

void VideoPlayer::showFrameAt(double t) {
    if (!media_) return;
    Media& m = *media_;
    if (m.hasCur && t + kFrameEpsilon < m.curTime) {
        // Going back (a replay): seek to the start, or reopen a file that cannot seek.
        if (!m.rewind()) {
            std::string file, error;
            if (!hostFile_.empty())
                file = hostFile_;
            else if (!findMediaFile(fileName_, file, error))
                return fail(error);
            Prepared p = openFile(file);
            if (!p.media) return fail(p.error);
            media_ = std::move(p.media);
        }
    }
    if (!media_->seekForward(t)) return;
    std::vector<uint8_t> rgba;
    // Sized by the picture itself: a stream may change size midway.
    if (media_->toRgba(rgba))
        frame_->update(media_->cur->width, media_->cur->height, std::move(rgba));
}

void VideoPlayer::startSound() {
    stopSound();
    if (!sound_) return;
    soundId_ = audio_.playStream(fileName_, sound_, position_);
    if (soundId_ && (!isRunning() || state_ != State::Playing)) audio_.pauseStream(soundId_, true);
}

void VideoPlayer::pauseSound(bool paused) {
    if (soundId_) audio_.pauseStream(soundId_, paused);
}

void VideoPlayer::stopSound() {
    if (soundId_) audio_.stopStream(soundId_);
    soundId_ = 0;
}

void VideoPlayer::play() {
    settle();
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
    if (opening_ && opening_->picture.valid()) {
        startWhenOpen_ = true;  // PLAYING (or COMPLETED) when the worker hands the file over
        return;
    }
    showFrameAt(0);
    if (!media_) {
        state_ = State::Completed;
        emit(VideoEvent::COMPLETED);
        return;
    }
    startSound();
    emit(VideoEvent::PLAYING);
}

void VideoPlayer::pausePlayback() {
    settle();
    if (state_ != State::Playing) return;
    state_ = State::Paused;
    pauseSound(true);
    emit(VideoEvent::PAUSED);
}

void VideoPlayer::resumePlayback() {
    settle();
    if (state_ != State::Paused) return;
    state_ = State::Playing;
    if (isRunning()) pauseSound(false);
    emit(VideoEvent::PLAYING);
}

void VideoPlayer::stop() {
    settle();
    if (state_ != State::Playing && state_ != State::Paused) return;
    state_ = State::Stopped;
    stopSound();
    position_ = 0;
    showFrameAt(0);
    emit(VideoEvent::STOPPED);
}

void VideoPlayer::advance(float dt) {
    RefPtr<VideoPlayer> self(this);  // a listener may remove this node from the scene
    // The frame boundary where the worker's results are handed over: the picture (the worker
    // has had a frame for it), and the sound track once it is ready.
    settle();
    if (state_ == State::Playing && media_ && dt > 0) {
        position_ += double(dt);
        bool atEnd = duration_ > 0 && position_ + kFrameEpsilon >= duration_;
        if (!atEnd) {
            showFrameAt(position_);
            // Without a known length the clip ends when its last picture has had its time.
            if (duration_ <= 0 && media_ && media_->ended && !media_->hasNext &&
                position_ >= media_->curTime + media_->frameStep)
                atEnd = true;
        }
        if (atEnd || !media_) {
            if (duration_ > 0) position_ = duration_;
            state_ = State::Completed;
            stopSound();
            emit(VideoEvent::COMPLETED);
        }
    }
    deliverEvents();
}

void VideoPlayer::onEnter() {
    Sprite::onEnter();
    // A removal with cleanup drops schedules; a player added again still needs its clock.
    if (!isScheduled(kScheduleKey)) schedule([this](float dt) { advance(dt); }, kScheduleKey);
    if (state_ == State::Playing) pauseSound(false);
}

void VideoPlayer::onExit() {
    if (state_ == State::Playing) pauseSound(true);
    Sprite::onExit();
}

}  // namespace px
