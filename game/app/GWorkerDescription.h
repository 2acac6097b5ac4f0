#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "game/app/GameDirectionNames.h"

#include <array>

namespace qen {

class IXMLReader;

// One flag per direction, in DirectionNames order: whether an animation
// exists facing that way.
using GDirectionFlags = std::array<bool, DirectionCount>;

// One kind of worker (menders, story characters): its node template, its
// walking speeds and, per work animation, the directions it has and the
// sound cue played with it. Read from a Worker element; the objects
// configuration holds one reference, workers look it up by name.
class GWorkerDescription : public CRefCounted {
public:
    static constexpr s32 DefaultVelocity = 260;
    static constexpr s32 DefaultMinimumVelocity = 100;
    static constexpr s32 DefaultMaximumVelocity = 300;

    // Empties AvailableDirections, then reads the children of the Worker
    // element the reader stands on up to its end tag.
    void readXml(IXMLReader& reader);

    SNameId Name;
    SNameId TemplateID;
    s32 Velocity = DefaultVelocity;
    s32 MinimumVelocity = DefaultMinimumVelocity;
    s32 MaximumVelocity = DefaultMaximumVelocity;
    // An animation missing here counts as available in every direction.
    core::map<SNameId, GDirectionFlags> AvailableDirections;
    core::map<SNameId, SNameId> AnimationSoundCues;
};

} // namespace qen
