/*
 * Checks media files by running them through FFmpeg. Both entry points open the container, pick
 * streams, set up decoders and then read packets until the demuxer stops; decodeAudio keeps the
 * sound as mono floats, while probeVideo decodes only a few frames but still counts the packets of
 * both streams. Failures come back as text in the result's error field, next to whatever was
 * filled in before. FFmpeg objects sit in unique_ptrs, so an early return releases them.
 */
#include "tools/assets/media/decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/error.h>
}

#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

namespace assets::media {

namespace {

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// The log level is global to the process, so one call covers later opens from any thread.
void quietLogs() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// FFmpeg's free functions take the address of a pointer so they can null it. Here that nulls only
// the deleter's own parameter, which is enough because unique_ptr drops its copy.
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
using Format = std::unique_ptr<AVFormatContext, FormatCloser>;
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;

Format openFormat(const std::filesystem::path& path, std::string& error) {
    quietLogs();
    AVFormatContext* raw = nullptr;
    // On failure FFmpeg frees the context and leaves `raw` null, so ownership starts only after
    // the check.
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "cannot be opened as media (" + avError(rc) + ")";
        return nullptr;
    }
    Format fmt(raw);
    // Some formats have no header describing their streams. This reads ahead a little to fill in
    // the codec parameters that the callers and openCodec rely on.
    rc = avformat_find_stream_info(fmt.get(), nullptr);
    if (rc < 0) {
        error = "no readable streams (" + avError(rc) + ")";
        return nullptr;
    }
    return fmt;
}

Codec openCodec(AVStream* st, std::string& error) {
    const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!dec) {
        error = "no decoder for codec " + std::string(avcodec_get_name(st->codecpar->codec_id));
        return nullptr;
    }
    Codec ctx(avcodec_alloc_context3(dec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), st->codecpar) < 0) {
        error = "cannot set up the decoder";
        return nullptr;
    }
    // One thread avoids the extra frames of delay that frame threading adds before the first
    // output.
    ctx->thread_count = 1;
    // Gives the decoder the unit of the packet timestamps; it has to be set before the codec is
    // opened.
    ctx->pkt_timebase = st->time_base;
    int rc = avcodec_open2(ctx.get(), dec, nullptr);
    if (rc < 0) {
        error = "cannot open the decoder (" + avError(rc) + ")";
        return nullptr;
    }
    return ctx;
}

// Adds the frame's samples, mixed to mono, to `out`.
bool appendMono(const AVFrame* f, std::vector<float>& out) {
    const int ch = f->ch_layout.nb_channels;
    const int n = f->nb_samples;
    if (ch <= 0) return false;
    auto fmt = AVSampleFormat(f->format);
    bool planar = av_sample_fmt_is_planar(fmt);
    auto sampleAt = [&](int c, int i) -> double {
        // Planar audio has one buffer per channel, packed audio interleaves all channels in the
        // first. In packed stereo, sample 3 of channel 1 is at index 3 * 2 + 1 = 7. extended_data
        // also covers layouts with more channels than the fixed data array can point to.
        const uint8_t* base = planar ? f->extended_data[c] : f->extended_data[0];
        int idx = planar ? i : i * ch + c;
        switch (av_get_packed_sample_fmt(fmt)) {
            case AV_SAMPLE_FMT_FLT:
                return reinterpret_cast<const float*>(base)[idx];
            case AV_SAMPLE_FMT_DBL:
                return reinterpret_cast<const double*>(base)[idx];
            case AV_SAMPLE_FMT_S16:
                // Integer formats are scaled by their negative limit: -32768 gives -1.0 and 32767
                // just under 1.0. U8 is unsigned with silence at 128, hence the subtraction below.
                return reinterpret_cast<const int16_t*>(base)[idx] / 32768.0;
            case AV_SAMPLE_FMT_S32:
                return reinterpret_cast<const int32_t*>(base)[idx] / 2147483648.0;
            case AV_SAMPLE_FMT_U8:
                return (base[idx] - 128) / 128.0;
            default:
                return 0.0;
        }
    };
    // Tested before any sample is added, so an unsupported format leaves `out` untouched. A format
    // added to sampleAt must be added here too, or its frames are still refused.
    switch (av_get_packed_sample_fmt(fmt)) {
        case AV_SAMPLE_FMT_FLT:
        case AV_SAMPLE_FMT_DBL:
        case AV_SAMPLE_FMT_S16:
        case AV_SAMPLE_FMT_S32:
        case AV_SAMPLE_FMT_U8:
            break;
        default:
            return false;
    }
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int c = 0; c < ch; ++c) sum += sampleAt(c, i);
        // Dividing by the channel count keeps the mix within the range of its inputs. Opposite
        // channels cancel: 0.5 and -0.5 give 0.
        out.push_back(float(sum / ch));
    }
    return true;
}

}  // namespace

DecodedAudio decodeAudio(const std::filesystem::path& path) {
    DecodedAudio out;
    Format fmt = openFormat(path, out.error);
    if (!fmt) return out;
    // The two -1 arguments ask for no particular stream and no related one, so FFmpeg ranks the
    // candidates itself.
    int si = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (si < 0) {
        out.error = "has no audio stream";
        return out;
    }
    AVStream* st = fmt->streams[si];
    Codec ctx = openCodec(st, out.error);
    if (!ctx) return out;
    out.codec = avcodec_get_name(st->codecpar->codec_id);
    out.sampleRate = st->codecpar->sample_rate;
    out.channels = st->codecpar->ch_layout.nb_channels;
    // A stream's duration counts in its own time base: 441000 at 1/44100 is 10 s. The container's
    // duration, used as the fallback, counts in AV_TIME_BASE units: 2500000 is 2.5 s. With
    // neither, declaredSeconds stays -1 and the truncation test is skipped.
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        out.declaredSeconds = double(st->duration) * av_q2d(st->time_base);
    else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0)
        out.declaredSeconds = double(fmt->duration) / AV_TIME_BASE;

    Packet pkt(av_packet_alloc());
    Frame frame(av_frame_alloc());
    int decodeErrors = 0;
    std::string firstError;
    // One packet may yield several frames or none, so frames are taken until the decoder wants
    // more input (EAGAIN) or has been flushed (EOF). Only the first error text is kept.
    auto drain = [&] {
        for (;;) {
            int rc = avcodec_receive_frame(ctx.get(), frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return;
            if (rc < 0) {
                ++decodeErrors;
                if (firstError.empty()) firstError = avError(rc);
                return;
            }
            if (!appendMono(frame.get(), out.samples) && firstError.empty())
                firstError = "unsupported sample format";
            av_frame_unref(frame.get());
        }
    };
    int readRc = 0;
    while ((readRc = av_read_frame(fmt.get(), pkt.get())) >= 0) {
        // The demuxer hands out packets of every stream; those of other streams are just released
        // below.
        if (pkt->stream_index == si) {
            int rc = avcodec_send_packet(ctx.get(), pkt.get());
            if (rc < 0 && rc != AVERROR(EAGAIN)) {
                ++decodeErrors;
                if (firstError.empty()) firstError = avError(rc);
            }
            drain();
        }
        av_packet_unref(pkt.get());
    }
    // A null packet tells the decoder that the input has ended, so it gives up the frames it still
    // holds. Without this the end of the sound could be missing and a whole file could look
    // truncated.
    avcodec_send_packet(ctx.get(), nullptr);
    drain();
    // The read loop ends on any negative code, so a real read failure has to be told apart from
    // the normal end.
    if (readRc != AVERROR_EOF && firstError.empty())
        firstError = "read error (" + avError(readRc) + ")";

    if (out.samples.empty()) {
        out.error =
            "no audio decodes" + (firstError.empty() ? std::string() : " (" + firstError + ")");
        return out;
    }
    if (decodeErrors > 0) {
        out.error = "decode errors (" + firstError + ")";
        return out;
    }
    // Allows 2 % plus 0.05 s of difference; the fixed part matters for short clips. With 10 s
    // declared, anything under 9.75 s counts as truncated.
    if (out.declaredSeconds > 0 && out.seconds() + 0.05 < out.declaredSeconds * 0.98) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "truncated: %.2f s decode of %.2f s declared", out.seconds(),
                      out.declaredSeconds);
        out.error = buf;
    }
    return out;
}

VideoProbe probeVideo(const std::filesystem::path& path) {
    VideoProbe out;
    Format fmt = openFormat(path, out.error);
    if (!fmt) return out;
    int vi = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int ai = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (vi < 0) {
        out.error = "has no video stream";
        return out;
    }
    if (ai < 0) {
        out.error = "has no sound track";
        return out;
    }
    AVStream* vs = fmt->streams[vi];
    AVStream* as = fmt->streams[ai];
    out.width = vs->codecpar->width;
    out.height = vs->codecpar->height;
    out.fps = av_q2d(vs->avg_frame_rate);
    out.videoCodec = avcodec_get_name(vs->codecpar->codec_id);
    out.audioCodec = avcodec_get_name(as->codecpar->codec_id);
    if (fmt->duration != AV_NOPTS_VALUE) out.seconds = double(fmt->duration) / AV_TIME_BASE;
    Codec vctx = openCodec(vs, out.error);
    if (!vctx) return out;
    Codec actx = openCodec(as, out.error);
    if (!actx) return out;

    Packet pkt(av_packet_alloc());
    Frame frame(av_frame_alloc());
    constexpr int kWantFrames = 5;
    int64_t videoPackets = 0, audioPackets = 0;
    bool corrupt = false;
    std::string decodeError;
    // Sends the current packet and counts the frames it yields; the pictures and sound themselves
    // are thrown away. The count can pass kWantFrames, since the limit is checked only before a
    // packet is fed.
    auto feed = [&](AVCodecContext* ctx, int& count) {
        int rc = avcodec_send_packet(ctx, pkt.get());
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
            if (decodeError.empty()) decodeError = avError(rc);
            return;
        }
        while ((rc = avcodec_receive_frame(ctx, frame.get())) >= 0) {
            ++count;
            av_frame_unref(frame.get());
        }
        if (rc != AVERROR(EAGAIN) && rc != AVERROR_EOF && decodeError.empty())
            decodeError = avError(rc);
    };
    int readRc = 0;
    while ((readRc = av_read_frame(fmt.get(), pkt.get())) >= 0) {
        // The demuxer sets this flag on packets whose data is damaged or incomplete; one is enough
        // to fail the file below.
        if (pkt->flags & AV_PKT_FLAG_CORRUPT) corrupt = true;
        if (pkt->stream_index == vi) {
            ++videoPackets;
            // Only decoding stops after enough frames. Reading goes on to the end because the
            // packet totals are compared with the container's own counts.
            if (out.framesDecoded < kWantFrames) feed(vctx.get(), out.framesDecoded);
        } else if (pkt->stream_index == ai) {
            ++audioPackets;
            if (out.audioFramesDecoded < kWantFrames) feed(actx.get(), out.audioFramesDecoded);
        }
        av_packet_unref(pkt.get());
    }
    if (out.framesDecoded == 0) {  // an encoder delay: flush to get the first pictures
        avcodec_send_packet(vctx.get(), nullptr);
        while (avcodec_receive_frame(vctx.get(), frame.get()) >= 0) {
            ++out.framesDecoded;
            av_frame_unref(frame.get());
        }
    }
    char buf[160];
    // The first matching verdict wins, so a damaged file is reported as such before any decoding
    // trouble it may have caused. nb_frames is 0 when the container gives no count, and that
    // comparison is then skipped. With 250 frames listed and 200 packets read, the file is
    // truncated. decodeError shows only if one of the streams gave no frames at all.
    if (readRc != AVERROR_EOF) {
        out.error = "read error (" + avError(readRc) + ")";
    } else if (corrupt || (vs->nb_frames > 0 && videoPackets < vs->nb_frames) ||
               (as->nb_frames > 0 && audioPackets < as->nb_frames)) {
        std::snprintf(buf, sizeof buf,
                      "truncated: %lld of %lld video and %lld of %lld audio packets readable",
                      (long long)videoPackets, (long long)vs->nb_frames, (long long)audioPackets,
                      (long long)as->nb_frames);
        out.error = buf;
    } else if (out.framesDecoded == 0) {
        out.error = "no video frame decodes" +
                    (decodeError.empty() ? std::string() : " (" + decodeError + ")");
    } else if (out.audioFramesDecoded == 0) {
        out.error =
            "no sound decodes" + (decodeError.empty() ? std::string() : " (" + decodeError + ")");
    }
    return out;
}

}  // namespace assets::media
