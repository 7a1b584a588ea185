/*
 * Wires up one game's services, making an owned backend for each one the options leave null.
 */
#include "engine/services/services.h"

namespace px {

Services::Services(ServicesOptions options) : random_(options.seed) {
    clock_.fix(options.fixedClock);
    // One recorder fills either gap: if only audio is given, audio2_ alone points to it.
    if (!options.audio || !options.audio2) ownAudio_ = std::make_unique<RecordingAudio>();
    audio_ = options.audio ? options.audio : ownAudio_.get();
    audio2_ = options.audio2 ? options.audio2 : ownAudio_.get();
    if (!options.host) ownHost_ = std::make_unique<InProcessHost>();
    host_ = options.host ? options.host : ownHost_.get();
    audio_->useClock(gameClock_);
    store_ = options.storeFile.empty()
                 ? std::make_unique<Store>()
                 : std::make_unique<Store>(options.storeFile, options.storeVfs);
}

Services::~Services() = default;

}  // namespace px
