/*
 * Reads a particle effect's settings from a property list and runs the effect as a node. create()
 * loads and checks the file through parseParticleConfig, then builds the system; onEnter()
 * schedules advance(), which moves particles, drops expired ones and emits new ones; draw() turns
 * the survivors into quads. Positions are kept in the node's own space and transformed when drawn,
 * so live particles move along with the node. Emission is governed by elapsed_, emitBudget_ and
 * active_, which resetSystem() sets back together.
 */
#include "engine/animation/particles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/renderer.h"
#include "engine/platform/log.h"
#include "engine/resources/file_system.h"
#include "engine/resources/plist.h"
#include "engine/resources/texture_cache.h"

namespace px {

namespace {

// Slack for rounding in sums of frame steps: ten additions of 0.1 come to just under 1, which
// would otherwise delay a particle or the end of emission by a frame.
constexpr double kTimeEpsilon = 1e-6;

// Reads optional keys, stopping at the first one of the wrong type.
struct ConfigReader {
    // A reference, so the dictionary must outlive the reader.
    const ValueMap& dict;
    std::string error;

    // A missing key succeeds and leaves the default in `out`, as in the other readers here.
    bool real(const char* key, float& out) {
        const Value* v = dict.find(key);
        if (!v) return true;
        auto r = v->toReal();
        // Beyond a float's range the value would turn infinite.
        if (!r || !std::isfinite(*r) || std::fabs(*r) > double(FLT_MAX)) {
            error = std::string("'") + key + "': expected a number, found <" + v->typeName() + ">";
            return false;
        }
        out = float(*r);
        return true;
    }

    bool integer(const char* key, int& out) {
        const Value* v = dict.find(key);
        if (!v) return true;
        auto i = v->toInteger();
        // The range is tested before the cast below, so the value fits an int.
        if (!i || *i < 0 || *i > kMaxParticlesLimit) {
            error = std::string("'") + key + "': expected a whole number from 0 to " +
                    std::to_string(kMaxParticlesLimit);
            return false;
        }
        out = int(*i);
        return true;
    }

    bool boolean(const char* key, bool& out) {
        const Value* v = dict.find(key);
        if (!v) return true;
        auto b = v->toBool();
        if (!b) {
            error = std::string("'") + key + "': expected true or false";
            return false;
        }
        out = *b;
        return true;
    }

    bool colour(const char* key, std::array<float, 4>& out) {
        const Value* v = dict.find(key);
        if (!v) return true;
        const ValueVector& a = v->asArray();
        if (!v->isArray() || a.size() != 4) {
            error = std::string("'") + key + "': expected an array of 4 numbers";
            return false;
        }
        for (size_t i = 0; i < 4; ++i) {
            auto r = a[i].toReal();
            // Clamping would let a NaN through and turn infinity into 1, so both are refused
            // first.
            if (!r || !std::isfinite(*r)) {
                error = std::string("'") + key + "': expected an array of 4 numbers";
                return false;
            }
            // Channels outside 0..1 are clamped rather than refused.
            out[i] = float(std::clamp(*r, 0.0, 1.0));
        }
        return true;
    }
};

float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}

// Rounds to the nearest step: 0.5 becomes 127.5 and then 128.
uint8_t channel(float v) {
    return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// "texture" is the one required key; the others keep the defaults of ParticleConfig. Errors leave
// out the file path, which create() adds.
ParticleConfigResult parseParticleConfig(const Value& root, const std::string& path) {
    ParticleConfigResult result;
    if (!root.isDict()) {
        result.error = std::string("expected <dict> at root, found <") + root.typeName() + ">";
        return result;
    }
    const ValueMap& d = root.asDict();
    ParticleConfig& c = result.config;
    const Value& texture = d.at("texture");
    if (!texture.isString() || texture.asString().empty()) {
        result.error = "missing 'texture'";
        return result;
    }
    ResolvedPath picture = FileSystem::check(FileSystem::siblingPath(path, texture.asString()));
    if (!picture.ok()) {
        result.error = "texture '" + texture.asString() + "': " + picture.error;
        return result;
    }
    c.texture = picture.relative;
    ConfigReader r{d, {}};
    // The && chain stops at the first bad key, so r.error describes that one. A negative duration
    // is accepted and means emission without end.
    bool ok =
        r.integer("maxParticles", c.maxParticles) && r.real("emissionRate", c.emissionRate) &&
        r.real("duration", c.duration) && r.real("life", c.life) &&
        r.real("lifeVariance", c.lifeVariance) && r.real("angle", c.angle) &&
        r.real("angleVariance", c.angleVariance) && r.real("speed", c.speed) &&
        r.real("speedVariance", c.speedVariance) && r.real("gravityX", c.gravity.x) &&
        r.real("gravityY", c.gravity.y) && r.real("positionVarianceX", c.positionVariance.x) &&
        r.real("positionVarianceY", c.positionVariance.y) && r.real("startSize", c.startSize) &&
        r.real("startSizeVariance", c.startSizeVariance) && r.real("endSize", c.endSize) &&
        r.colour("startColor", c.startColor) && r.colour("endColor", c.endColor) &&
        r.boolean("additive", c.additive);
    if (!ok) {
        result.error = r.error;
        return result;
    }
    if (c.emissionRate < 0) result.error = "'emissionRate' is negative";
    if (c.life < 0) result.error = "'life' is negative";
    return result;
}

RefPtr<ParticleSystem> ParticleSystem::create(TextureCache& textures, Random& random,
                                              const std::string& path) {
    ResolvedPath where = FileSystem::check(path);
    std::string error;
    ParticleConfigResult parsed;
    if (!where.ok()) {
        error = "'" + path + "': " + where.error;
    } else {
        PlistResult plist = loadPlist(where.relative);
        if (!plist.ok()) {
            error = plist.error;  // starts with the path
        } else {
            parsed = parseParticleConfig(plist.value, where.relative);
            if (!parsed.ok()) error = "'" + where.relative + "': " + parsed.error;
        }
    }
    if (!error.empty()) {
        log("particle file not loaded: %s", error.c_str());
        // A failed load still gives a usable node, so callers get no null. With a limit of 0 it
        // cannot emit, and it needs no texture.
        ParticleConfig none;
        none.maxParticles = 0;
        none.emissionRate = 0;
        none.duration = 0;
        auto system = make<ParticleSystem>(none, nullptr, random.next());
        system->stopSystem();
        return system;
    }
    RefPtr<Texture> texture = textures.addImage(parsed.config.texture);
    // Both paths take one number from the shared generator as a seed, so a file that fails to load
    // does not shift the numbers later users get.
    return make<ParticleSystem>(parsed.config, std::move(texture), random.next());
}

ParticleSystem::ParticleSystem(const ParticleConfig& config, RefPtr<Texture> texture, uint64_t seed)
    : config_(config), texture_(std::move(texture)), random_(seed) {
    // The clamp covers configs built in code, where a negative count would become a huge size_t.
    particles_.reserve(size_t(std::clamp(config_.maxParticles, 0, kMaxParticlesLimit)));
}

// random_ is not seeded again, so a second run continues the random sequence instead of repeating
// the first.
void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitBudget_ = 0;
    active_ = true;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    schedule([this](float dt) { advance(dt); }, "px.particles");
}

void ParticleSystem::emitOne() {
    // A zero variance draws no random number. For a given seed the effect therefore depends on
    // which variances are set and on the order of the calls below.
    auto spread = [this](float variance) {
        return variance == 0 ? 0.0f : variance * random_.uniformReal(-1, 1);
    };
    Particle p;
    p.position = {spread(config_.positionVariance.x), spread(config_.positionVariance.y)};
    // Degrees, with 0 along +x and 90 along +y: angle 90 and speed 100 give a velocity of about
    // (0, 100).
    double angle = double(config_.angle + spread(config_.angleVariance)) * M_PI / 180.0;
    float speed = config_.speed + spread(config_.speedVariance);
    p.velocity = {speed * float(std::cos(angle)), speed * float(std::sin(angle))};
    p.life = std::max(0.0f, config_.life + spread(config_.lifeVariance));
    p.startSize = std::max(0.0f, config_.startSize + spread(config_.startSizeVariance));
    particles_.push_back(p);
}

// Existing particles are moved and expired ones removed before emission, so freed slots can be
// filled in the same frame and new particles are first drawn where they were born.
void ParticleSystem::advance(double dt) {
    if (dt < 0) return;
    float step = float(dt);
    for (auto& p : particles_) {
        p.age += step;
        // Velocity changes before position: from rest, gravity of -100 and a step of 0.1 give a
        // velocity of -10 and a move of -1.
        p.velocity += config_.gravity * step;
        p.position += p.velocity * step;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    if (active_) {
        // Only the part of this frame inside the emission time emits.
        double emitting = dt;
        // With a duration of 1, 0.95 already elapsed and dt = 0.1, only 0.05 seconds emit: 5
        // particles at a rate of 100. Past the end this turns negative and the test below skips
        // it.
        if (config_.duration >= 0) emitting = std::min(dt, double(config_.duration) - elapsed_);
        elapsed_ += dt;
        if (emitting > 0) emitBudget_ += double(config_.emissionRate) * emitting;
        size_t limit = size_t(std::max(config_.maxParticles, 0));
        // Fractions carry over between frames: a rate of 30 at 60 frames a second adds 0.5 a
        // frame, so a particle appears every second frame.
        while (emitBudget_ + kTimeEpsilon >= 1 && particles_.size() < limit) {
            emitOne();
            emitBudget_ -= 1;
        }
        // A full system does not save up particles for later.
        if (particles_.size() >= limit) emitBudget_ = std::min(emitBudget_, 1.0);
        if (config_.duration >= 0 && elapsed_ + kTimeEpsilon >= config_.duration) active_ = false;
    }

    // Waits until emission has ended and the last particle is gone. It stays the last step because
    // removal may release the last reference to this node.
    if (autoRemove_ && !active_ && particles_.empty() && getParent()) removeFromParent();
}

void ParticleSystem::draw(Renderer& r, const Affine& world, uint8_t opacity) {
    if (opacity == 0) return;
    for (const auto& p : particles_) {
        // A life of 0 counts as fully aged, which avoids dividing by zero. Otherwise f runs from 0
        // at birth towards 1.
        float f = p.life > 0 ? std::min(1.0f, p.age / p.life) : 1.0f;
        // The corners lie half a size from the centre: going from size 20 to 0, at f = 0.25 the
        // size is 15 and half is 7.5.
        float half = lerp(p.startSize, config_.endSize, f) / 2;
        if (half <= 0) continue;
        Quad q;
        q.pos[0] = world.apply({p.position.x - half, p.position.y - half});
        q.pos[1] = world.apply({p.position.x + half, p.position.y - half});
        q.pos[2] = world.apply({p.position.x - half, p.position.y + half});
        q.pos[3] = world.apply({p.position.x + half, p.position.y + half});
        // The uv entries must follow the corner order of pos. v is 1 at the smaller y, so the
        // picture's top row lands at the larger y.
        q.uv[0] = {0, 1};
        q.uv[1] = {1, 1};
        q.uv[2] = {0, 0};
        q.uv[3] = {1, 0};
        const auto& a = config_.startColor;
        const auto& b = config_.endColor;
        q.color = {
            channel(lerp(a[0], b[0], f)), channel(lerp(a[1], b[1], f)),
            channel(lerp(a[2], b[2], f)),
            uint8_t(std::lround(float(channel(lerp(a[3], b[3], f))) * float(opacity) / 255))};
        q.texture = texture_.get();
        q.blend = config_.additive ? BlendMode::Additive : BlendMode::Alpha;
        r.submit(q);
    }
}

}  // namespace px
