// Particle files: a property list read as a particle description, then run for a few frames.
#include "engine/animation/particles.h"
#include "engine/platform/random.h"
#include "engine/resources/plist.h"
#include "tools/fuzz/fuzz_common.h"

PEBBLOX_FUZZ_ENTRY(particles) {
    px::PlistResult r = px::parsePlist(pebblox_fuzz::asText(data, size), "res/fuzz/p.plist");
    if (!r.ok()) return 0;
    px::ParticleConfigResult c = px::parseParticleConfig(r.value, "res/fuzz/p.plist");
    if (!c.ok()) return 0;
    if (c.config.maxParticles < 0 || c.config.maxParticles > px::kMaxParticlesLimit)
        PEBBLOX_FUZZ_FAIL();
    // Seeded as a fresh process's first system always was, so that saved cases replay.
    auto system = px::make<px::ParticleSystem>(c.config, nullptr, px::Random().next());
    for (int i = 0; i < 30; ++i) system->advance(1.0 / 60.0);
    if (system->particleCount() > size_t(c.config.maxParticles)) PEBBLOX_FUZZ_FAIL();
    return 0;
}
