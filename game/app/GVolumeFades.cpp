/*
 * Fades group volumes over time. A call to fade records the channel's present volume and the
 * distance to the target, and each advance sets the volume from these two and the elapsed time, so
 * rounding does not add up over the updates.
 */
#include "game/app/GVolumeFades.h"

#include "audio/CSoundManager.h"

#include <cmath>

namespace qen {

void GVolumeFades::fade(CSoundManager& sounds, s32 channel, s32 durationMs, f32 targetVolume) {
    SVolumeFade started;
    started.channel = channel;
    started.durationMs = durationMs;
    started.startVolume = sounds.getGroupVolume(channel);
    started.deltaVolume = targetVolume - started.startVolume;
    const bool standsThere = std::fabs(started.deltaVolume) <= VolumeEpsilon;
    // Replacing the entry in place keeps one fade per channel and starts its time again from 0.
    for (u32 i = 0; i < Fades.size(); ++i) {
        if (Fades[i].channel != channel)
            continue;
        if (standsThere)
            removeAt(i);
        else
            Fades[i] = started;
        return;
    }
    if (!standsThere)
        Fades.push_back(started);
}

void GVolumeFades::advance(CSoundManager& sounds, s32 elapsedMs) {
    // A removal moves the last fade, not yet advanced, into slot i, so i stays put.
    u32 i = 0;
    while (i < Fades.size()) {
        SVolumeFade& fade = Fades[i];
        fade.elapsedMs += elapsedMs;
        // Fading from 40 to 0 over 1000 ms gives 30 after 250 ms. A duration of 0 fails this test,
        // so it never reaches the division.
        if (fade.elapsedMs < fade.durationMs) {
            const f32 share = static_cast<f32>(fade.elapsedMs) / static_cast<f32>(fade.durationMs);
            sounds.setGroupVolume(fade.channel, fade.startVolume + fade.deltaVolume * share);
            ++i;
            continue;
        }
        sounds.setGroupVolume(fade.channel, fade.startVolume + fade.deltaVolume);
        // The moved fade is looked at again in this same update.
        removeAt(i);
    }
}

void GVolumeFades::removeAt(u32 index) { Fades.eraseUnordered(index); }

} // namespace qen
