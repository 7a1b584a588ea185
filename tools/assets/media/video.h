// The reward videos and the host's intro movie: frames drawn with Cairo, a jingle for sound.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/assets/media/catalog.h"
#include "tools/assets/media/synth.h"

namespace assets::media {

// Number of frames of `video` at kVideoFps.
int videoFrameCount(const Video& video);

// Bytes of one frame: planar yuv420p (BT.601, limited range), kVideoWidth x kVideoHeight.
size_t videoFrameBytes();

// Frame `index` of `video`, drawn with Cairo and converted to yuv420p.
std::vector<uint8_t> renderVideoFrame(const Video& video, int index);

// All frames of `video`, one after another (videoFrameBytes() each). Cost: about 1 ms a frame.
std::vector<uint8_t> renderVideoFrames(const Video& video);

// The sound track of `video`: exactly videoFrameCount / kVideoFps seconds at kAudioRate.
Pcm videoSoundTrack(const Video& video);

}  // namespace assets::media
