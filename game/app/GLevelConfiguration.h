#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/refptr.h"
#include "game/app/GLevelModifier.h"
#include "game/app/GRandomEventList.h"
#include "game/app/GResourceAmounts.h"

namespace qen {

class IXMLReader;

// A character template and how many of it the main office creates at the
// start of a level.
struct GPersonageCount {
    SNameId Template;
    s32 Count = 0;
};

// The recipe of one collectable item: its ingredients, the time to make it
// and how many one making yields.
struct GCollectedItemConfig {
    static constexpr s32 DefaultTime = 3000;

    core::array<GItemAmount> Items;
    s32 Time = DefaultTime; // milliseconds
    s32 Value = 1;          // never below 1
};

// What one level's LevelConfiguration.xml says about the level as a whole:
// starting stock, workers and characters, the flags that shape its play and
// completion, forbidden buildings, item recipes, the place group common to
// every stage and its random events; plus the level's current modifier
// values, which the level scene recomputes while it runs. Stages and
// objective groups are read by the objectives, not here. Created and read by
// the gameplay scene; the level scene holds a reference for the level's life.
// The record owns its random-event list.
class GLevelConfiguration : public CRefCounted {
public:
    GLevelConfiguration();

    // Reads the document from the reader's position (as a rule its start)
    // up to the end tag "Level". Listed elements are taken wherever they
    // stand, except inside Stage and ObjectivesGroup, which are skipped.
    void readXml(IXMLReader& reader);

    const core::array<GPersonageCount>& getInitPersonages() const { return InitPersonages; }

    core::stringw Description;
    core::refptr<GRandomEventList> RandomEvents;
    s32 DayLength = 60;
    s32 InitHappiness = 0;
    SNameId WorkersName;
    s32 WorkersCount = 0;
    s32 InitWorkersLimit = 3;
    GResourceAmounts InitResources;
    core::map<SNameId, GCollectedItemConfig> CollectedItems;
    core::array<SNameId> ForbiddenBuildings;
    bool IsRatingOn = true;
    bool IsClockOn = true;
    bool IsBuildingLevelOn = true;
    bool NoBrokenBuildingsToCompleteLevel = false;
    bool NoDirtyBuildingsToCompleteLevel = false;
    bool AllowDestroy = true;
    SLevelModifierValues ModifierValues;
    core::array<GPersonageCount> InitPersonages;
    SNameId Player;
    SNameId CommonBuildingGroup;
};

} // namespace qen
