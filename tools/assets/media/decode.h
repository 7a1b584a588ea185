// Opening and decoding media files with FFmpeg's libraries (for the checker and the tests).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assets::media {

struct DecodedAudio {
    std::string error;  // empty when the file decoded
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;     // mono mix-down of everything decoded
    double declaredSeconds = -1.0;  // what the container says, -1 when it says nothing
    std::string codec;
    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0.0; }
};

// Decodes the whole first audio stream of `path`. Truncation shows as error text when fewer
// samples decode than the container declares.
DecodedAudio decodeAudio(const std::filesystem::path& path);

struct VideoProbe {
    std::string error;  // empty when the file is a playable video with sound
    int width = 0, height = 0;
    double fps = 0.0;
    double seconds = 0.0;
    std::string videoCodec, audioCodec;
    int framesDecoded = 0;  // video frames decoded from the first packets
    int audioFramesDecoded = 0;
};

// Opens `path`, reads every packet (checking against the container's index) and decodes the
// first few video and audio frames.
VideoProbe probeVideo(const std::filesystem::path& path);

}  // namespace assets::media
