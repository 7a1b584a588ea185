// The process-wide services of one running game, in one object: the clocks, the random
// source, the two sound players, the host, the store and the asset caches. Whoever boots the
// engine (the launcher, the harness) constructs one, hands it to the director it makes, and
// destroys it after the director; the game reaches it through px::services()
// (engine/director/director.h). None of them is ever missing: what the booter does not give
// is made here (a recording player, an in-process host, a store kept in memory).
// Before changing the engine, read CONTRIBUTING.md.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/animation/armature_data.h"
#include "engine/audio/audio.h"
#include "engine/platform/clock.h"
#include "engine/platform/host.h"
#include "engine/platform/random.h"
#include "engine/resources/sprite_frame_cache.h"
#include "engine/resources/texture_cache.h"
#include "engine/storage/store.h"

namespace px {

struct ServicesOptions {
    // The store's file; empty: a store kept in memory (its writes report that they are not
    // durable).
    std::filesystem::path storeFile;
    const char* storeVfs = nullptr;     // the SQLite VFS of the store file; nullptr: the default
    uint64_t seed = 0x5eed;             // of the random source
    std::optional<int64_t> fixedClock;  // device clock, seconds since the epoch; unset: real
    // Backends made by the booter, not owned; they must outlive the services. nullptr: a
    // recording player (both players are the same object then) and an in-process host.
    AudioPlayer* audio = nullptr;
    AudioEngine2* audio2 = nullptr;
    Host* host = nullptr;
};

class Services {
  public:
    explicit Services(ServicesOptions options = {});
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    DeviceClock& clock() { return clock_; }
    // Game time and frame marks; the director that runs on these services writes them.
    GameClock& gameClock() { return gameClock_; }
    Random& random() { return random_; }
    AudioPlayer& audio() { return *audio_; }
    AudioEngine2& audio2() { return *audio2_; }
    Host& host() { return *host_; }
    Store& store() { return *store_; }
    TextureCache& textures() { return textures_; }
    SpriteFrameCache& frames() { return frames_; }
    ArmatureDataManager& armatures() { return armatures_; }

  private:
    DeviceClock clock_;
    GameClock gameClock_;
    Random random_;
    std::unique_ptr<RecordingAudio> ownAudio_;
    std::unique_ptr<InProcessHost> ownHost_;
    AudioPlayer* audio_;
    AudioEngine2* audio2_;
    Host* host_;
    std::unique_ptr<Store> store_;
    // Declared in dependency order: the frames and armatures load through the textures.
    TextureCache textures_;
    SpriteFrameCache frames_{textures_};
    ArmatureDataManager armatures_{textures_};
};

}  // namespace px
