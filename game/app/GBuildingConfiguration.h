#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/refptr.h"
#include "game/app/GConfigText.h"
#include "game/app/GLevelModifier.h"
#include "game/app/GResourceAmounts.h"

namespace qen {

class IXMLReader;

// What kind of object a building record describes, from the start of its
// Type text.
enum GBuildingKind : s32 {
    GBK_OTHER = -1,
    GBK_PRODUCE = 0,      // a production building ("Produce...")
    GBK_ON_ROAD = 1,      // an on-road object ("OnRoad...")
    GBK_MAJOR_OFFICE = 2, // the main office ("MajorOffice...")
};

// One unit of work that workers carry out on an object.
struct GWorkAction {
    // Never below these after reading.
    static constexpr s32 MinimumTime = 100;
    static constexpr s32 MinimumWorkers = 1;
    static constexpr s32 DefaultTime = 5000;

    explicit GWorkAction(const wchar_t* name = L"") : Name(name) {}

    // "Build", "Repair", "PutOutFire", "Capture"; empty for production.
    core::stringw Name;
    s32 Time = DefaultTime; // milliseconds
    s32 Workers = MinimumWorkers;
    GResourceAmounts Costs;
};

// A build variant for a story character.
struct GPersonageBuildEntry {
    static constexpr s32 DefaultDropCount = 5;

    SNameId PersonageName;
    s32 DropCount = DefaultDropCount;
    core::stringc AnimationName;
    // Nothing in the files sets the alternative count without the main one,
    // so it starts equal to it.
    s32 DropCountAlt = DefaultDropCount;
    core::stringc AnimationNameAlt;
};

// The random resource an object produces: a period drawn from TimeRange and
// an amount of each resource drawn from its range; Template names the
// spawned pickup.
struct GRandomResourceSpec {
    SIntRange TimeRange;
    SNameId Template;
    SIntRange MaterialsRange;
    SIntRange GoldRange;
    SIntRange StoneRange;
    SIntRange FoodRange;
};

// The record of one building type at one upgrade level, read from one
// Building element of an objects configuration: production buildings,
// on-road objects and the main office, and the items the hint and inventory
// widgets look up by name. Immutable once read. The objects configuration
// holds one reference per template; building nodes hold their current and
// previous records. The record owns its LevelModifiers list.
class GBuildingConfiguration : public CRefCounted {
public:
    GBuildingConfiguration();

    GBuildingKind Kind = GBK_OTHER;
    SNameId Type;
    s32 Level = 0; // 0 the unbuilt place, 1 the first built level, then upgrades
    s32 AllowedFromLevel = 1;
    SNameId Name;
    SNameId NextLevelName;
    core::stringw DisplayName;
    core::stringw Description;
    core::stringw FullDescription;
    SNameId ButtonTemplate;
    SNameId OnClickSoundCueName;
    SNameId BuildingSoundCueName;
    GWorkAction Produce;
    s32 ContainerCount = 1;
    s32 DropCount = 1;
    s32 RewindTime = 0; // milliseconds
    bool HideAfterBuilt = true;
    GWorkAction Build;
    core::array<GPersonageBuildEntry> PersonagesBuild;
    GWorkAction Repair;
    GWorkAction PutOutFire;
    GWorkAction Capture;
    GRandomResourceSpec RandomResource;
    core::stringc WorkerWorkStates;
    s32 Workers = 0;
    SNameId BuildWorkerName;
    core::refptr<GLevelModifierList> LevelModifiers;
    bool AmountVisible = true;
    bool FightCloud = true;
    // Visual state name id to the sound cue played on entering it.
    core::map<SNameId, SNameId> CustomSounds;
};

// Reads the children of the Building element the reader stands on, up to
// its end tag (or the end of the document).
void ReadBuildingConfiguration(GBuildingConfiguration& record, IXMLReader& reader);

// The kind whose name the text begins with, tried in the order Produce,
// OnRoad, MajorOffice (case-sensitive); GBK_OTHER for none.
GBuildingKind ParseBuildingType(const core::stringw& text);

} // namespace qen
