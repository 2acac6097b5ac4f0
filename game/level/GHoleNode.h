#pragma once

#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "nodes/SpriteNode.h"

namespace qen {

// One hole of a micro tutorial overlay (GMultipleHolesNode): where the
// overlay stamps a hole image into its darkening, and the task that keeps
// the hole open. The task is either an on-road object still waiting to be
// finished ("ObjectsList": "Parent:Object" entries joined by ';', an empty
// parent matching any) or actions not yet performed on a named building
// ("BuildingName" and "BuildingActions", action names joined by ';', each
// name counting once). The sprite part shows what the scene file gives it
// while the hole is open.
class GHoleNode : public SpriteNode {
    QEN_REFLECTIVE_CLASS(GHoleNode,
                         SpriteNode,
                         2048,
                         L"GHoleNode",
                         QEN_PROPERTY("BuildingName", setBuildingNameValue, getBuildingName),
                         QEN_PROPERTY("BuildingActions", setBuildingActionsValue, getBuildingActions))
    QEN_NODE_CLONE(GHoleNode)

public:
    using SpriteNode::SpriteNode;

    const core::array<core::stringc>& getObjectsList() const { return ObjectsList; }
    // Object name ids by the name id of their parent.
    const core::map<SNameId, core::array<SNameId>>& getObjectMap() const { return ObjectMap; }

    void setBuildingName(const core::stringc& name) { BuildingName = name; }
    const core::stringc& getBuildingName() const { return BuildingName; }
    // The codes are rebuilt only when properties are read.
    void setBuildingActions(const core::stringc& actions) { BuildingActions = actions; }
    const core::stringc& getBuildingActions() const { return BuildingActions; }
    // E_HISTORY_ACTION codes, -1 for a name that is none.
    const core::array<s32>& getActionCodes() const { return ActionCodes; }

    void copyValuesFrom(const BaseNode* source) override;
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

private:
    void setBuildingNameValue(const IPropertyData* value);
    void setBuildingActionsValue(const IPropertyData* value);
    // Appends the pieces of the text, split at ';', to the list and the map.
    void readObjectsList(const core::stringc& text);
    void rebuildActionCodes();

    core::array<core::stringc> ObjectsList;
    core::map<SNameId, core::array<SNameId>> ObjectMap;
    core::stringc BuildingName;
    core::stringc BuildingActions;
    core::array<s32> ActionCodes;
};

} // namespace qen
