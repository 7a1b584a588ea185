// Particle effects described by property-list files: emission, motion and drawing.
// Before changing the engine, read CONTRIBUTING.md (build directory, commits, tests, comments).
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/texture.h"
#include "engine/platform/random.h"
#include "engine/resources/value.h"

namespace px {

class TextureCache;

// What a particle file says, with the defaults of keys it leaves out.
struct ParticleConfig {
    std::string texture;  // relative to the asset root
    int maxParticles = 100;
    float emissionRate = 20;  // per second
    float duration = -1;      // seconds of emission; negative: for ever
    float life = 1, lifeVariance = 0;
    float angle = 90, angleVariance = 0;  // degrees, 0 = +x, counter-clockwise
    float speed = 100, speedVariance = 0;
    Vec2 gravity;
    Vec2 positionVariance;
    float startSize = 32, startSizeVariance = 0, endSize = 32;
    std::array<float, 4> startColor{1, 1, 1, 1}, endColor{1, 1, 1, 1};  // r, g, b, a in 0..1
    bool additive = false;
};

// More particles than this at once are refused (a damaged file must not exhaust memory).
constexpr int kMaxParticlesLimit = 10000;

struct ParticleConfigResult {
    ParticleConfig config;
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads a particle file's root dictionary; `path` places its picture and names it in errors.
ParticleConfigResult parseParticleConfig(const Value& root, const std::string& path);

class ParticleSystem : public Node {
  public:
    struct Particle {
        Vec2 position;  // node space
        Vec2 velocity;
        float age = 0;
        float life = 0;
        float startSize = 0;
    };

    // A system from a particle file under the asset root. An unreadable or malformed file
    // writes one log line with the path and the reason and gives a system that emits
    // nothing (and so, when set to remove itself, leaves at its first frame). A missing
    // picture draws the placeholder checker.
    // The picture comes from `textures`; the system's own random source is seeded from
    // `random` (the game's, so that a seeded run repeats).
    static RefPtr<ParticleSystem> create(TextureCache& textures, Random& random,
                                         const std::string& path);
    // A system from a description and its picture (nullptr: untextured quads), its random
    // source seeded with `seed`.
    ParticleSystem(const ParticleConfig& config, RefPtr<Texture> texture, uint64_t seed);

    std::string typeName() const override { return "ParticleSystem"; }

    // When set, the system removes itself from its parent once its emission has ended and its
    // last particle has died.
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Still emitting.
    bool isActive() const { return active_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    const ParticleConfig& config() const { return config_; }
    Texture* texture() const { return texture_.get(); }
    // Seconds of emission so far.
    double elapsed() const { return elapsed_; }

    // Ends emission; living particles run out their lives.
    void stopSystem() { active_ = false; }
    // Starts over: no particles, emission from the beginning.
    void resetSystem();
    // The random draws of this system (each system starts from a seed taken from the shared
    // source when it is made).
    void setSeed(uint64_t seed) { random_.seed(seed); }

    // Moves particles and emits new ones for dt seconds; the node's schedule calls it every
    // frame.
    void advance(double dt);

    void onEnter() override;
    void draw(Renderer& r, const Affine& world, uint8_t opacity) override;

  private:
    void emitOne();

    ParticleConfig config_;
    RefPtr<Texture> texture_;
    Random random_;
    std::vector<Particle> particles_;
    double elapsed_ = 0;
    double emitBudget_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
};

}  // namespace px
