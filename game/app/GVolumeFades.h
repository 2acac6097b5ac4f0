#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"

namespace qen {

class CSoundManager;

// One running fade of a sound channel (a sound group).
struct SVolumeFade {
    s32 durationMs = 0;
    s32 elapsedMs = 0;
    s32 channel = 0;
    // The group's volume when the fade was (re)started.
    f32 startVolume = 0.f;
    // Target volume minus startVolume.
    f32 deltaVolume = 0.f;
};

// The running volume fades of the game's sound channels: at most one per
// channel, advanced by the update events. A fade to where the channel
// already stands starts nothing and drops a running fade of that channel.
// Plain values; the sound manager is passed to every call.
class GVolumeFades {
public:
    // Differences of volume this small count as none.
    static constexpr f32 VolumeEpsilon = 1e-6f;

    // Starts or retargets the fade of one channel from its present volume.
    void fade(CSoundManager& sounds, s32 channel, s32 durationMs, f32 targetVolume);
    // Moves every fade on by `elapsedMs`; a fade whose time is up sets its
    // target and ends.
    void advance(CSoundManager& sounds, s32 elapsedMs);

    const core::array<SVolumeFade>& getFades() const { return Fades; }
    bool empty() const { return Fades.empty(); }

private:
    // Removes the fade at `index`, the last one taking its place.
    void removeAt(u32 index);

    core::array<SVolumeFade> Fades;
};

} // namespace qen
