// Skeletal animation files, then every track sampled.
#include "engine/animation/armature_data.h"
#include "tools/fuzz/fuzz_common.h"

// Parses the input as an armature file, aborts if an index in parentsFirst, drawOrder or a track's
// bone falls outside that armature's bones, then samples each track at five times.
PEBBLOX_FUZZ_ENTRY(armature) {
    px::ArmatureFile f =
        px::parseArmatureFile(pebblox_fuzz::asText(data, size), "res/fuzz/a.ExportJson");
    for (const auto& a : f.armatures) {
        for (int i : a->parentsFirst)
            if (i < 0 || size_t(i) >= a->bones.size()) PEBBLOX_FUZZ_FAIL();
        for (int i : a->drawOrder)
            if (i < 0 || size_t(i) >= a->bones.size()) PEBBLOX_FUZZ_FAIL();
        for (const px::AnimationData& anim : a->animations)
            for (const px::TrackData& t : anim.tracks) {
                if (t.bone < 0 || size_t(t.bone) >= a->bones.size()) PEBBLOX_FUZZ_FAIL();
                // The times fall before the start, at it, midway, at the exact end and far past
                // it; a duration of 0 makes the middle three coincide.
                for (double at : {-1.0, 0.0, 0.5 * anim.duration, double(anim.duration), 1e9})
                    (void)px::sampleTrack(t, at);
            }
    }
    return 0;
}
