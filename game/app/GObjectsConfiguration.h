#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/refptr.h"
#include "game/app/GBuildingConfiguration.h"
#include "game/app/GWorkerDescription.h"

namespace qen {

class IFileSystem;
class IXMLReader;

// The step times of one work state, in milliseconds.
struct SWorkStateTimes {
    static constexpr s32 DefaultAnimTime = 300;

    // The work steps; a copy of AnimTime when the file gives none.
    core::array<s32> ActionTime;
    // The animation steps; [DefaultAnimTime] when the file gives none.
    core::array<s32> AnimTime;
};

// Work-state postfix text to its times.
using GWorkStateTimesMap = core::map<core::stringc, SWorkStateTimes>;

// The configuration of level objects common to every level: building
// templates, worker kinds, the work-state times of each worker template and
// the display texts of the kinds of work. Held by the game application for
// the program's life (the level scene takes a second reference) and
// refilled before every level. A template or worker kind defined twice keeps
// its first definition. Lookups are map descents by name id.
class GObjectsConfiguration : public virtual CRefCounted {
public:
    // The three documents load() reads, in order.
    static const wchar_t* const DocumentPaths[3];

    ~GObjectsConfiguration() override;

    // clear(), then readXml() of each document the file system has; a
    // missing one is passed over. False when the file system is null.
    bool load(IFileSystem* fileSystem);

    // Reads one ObjectsConfiguration document into the maps; what is there
    // stays unless a rule replaces it.
    void readXml(IXMLReader& reader);

    // Releases every template and worker description and forgets the work
    // states; the work descriptions stay.
    void clear();
    void releaseBuildingTemplates();

    // The stored record or null; no reference is added.
    GBuildingConfiguration* findBuildingTemplate(SNameId name) const;
    GWorkerDescription* findWorkerDescription(SNameId name) const;
    // The text stored under the name, or the shared empty text.
    const core::stringw& findWorkDescription(const core::stringw& name) const;

    core::map<SNameId, core::refptr<GBuildingConfiguration>> BuildingTemplates;
    core::map<SNameId, core::refptr<GWorkerDescription>> WorkerDescriptions;
    core::map<SNameId, GWorkStateTimesMap> WorkerActions;
    core::map<SNameId, core::stringw> WorkDescriptions;
};

// The text that labels a kind of work on an object: "Upgrade"'s for the
// Build action of a record of level 2 or more, otherwise the action's own.
core::stringw WorkActionDisplayName(const GObjectsConfiguration& objects,
                                    const GBuildingConfiguration& record,
                                    const core::stringw& actionName);

} // namespace qen
