/*
 * Keeps a hole's task both as text and in looked-up form. Reading splits the object list into a
 * map from parent to objects and the action names into codes; writing uses the texts alone, and
 * copying takes both forms. The setters touch only the texts, so the codes can lag behind until
 * the next readProperties.
 */
#include "game/level/GHoleNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/PropertyReading.h"
#include "game/level/GGameLevelScene.h"

namespace qen {

namespace {

const c8* const kObjectsListKey = "ObjectsList";
const c8* const kBuildingNameKey = "BuildingName";
const c8* const kBuildingActionsKey = "BuildingActions";

// The pieces of the text between the separators, empty ones included: one
// piece more than there are separators.
core::array<core::stringc> splitAt(const core::stringc& text, c8 separator) {
    core::array<core::stringc> pieces;
    u32 start = 0;
    // Running one step past the last character closes the final piece: "a;b;" gives "a", "b" and
    // "", and an empty text gives one empty piece.
    for (u32 i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            pieces.push_back(text.subString(start, static_cast<s32>(i - start)));
            start = i + 1;
        }
    }
    return pieces;
}

} // namespace

void GHoleNode::setBuildingNameValue(const IPropertyData* value) { BuildingName = propertyValueToString(value); }

void GHoleNode::setBuildingActionsValue(const IPropertyData* value) { BuildingActions = propertyValueToString(value); }

void GHoleNode::readObjectsList(const core::stringc& text) {
    ObjectsList = splitAt(text, ';');
    for (const core::stringc& piece : ObjectsList) {
        // "Garden:Tree;Garden:Bush" makes one key, Garden, holding Tree and then Bush.
        const core::array<core::stringc> parts = splitAt(piece, ':');
        // A piece without exactly one ':' stays listed but names nothing.
        if (parts.size() == 2)
            ObjectMap[SNameId(parts[0])].push_back(SNameId(parts[1]));
    }
}

void GHoleNode::rebuildActionCodes() {
    ActionCodes.clear();
    // Empty pieces are skipped, so "A;;B" yields two codes and a trailing ';' adds none.
    for (const core::stringc& name : splitAt(BuildingActions, ';'))
        if (!name.empty())
            ActionCodes.push_back(historyActionFromName(name));
}

void GHoleNode::readProperties(const CProperties& in) {
    SpriteNode::readProperties(in);
    core::stringc text;
    // The map keeps what earlier reads added to it.
    if (readPresent(in, kObjectsListKey, text))
        readObjectsList(text);
    readPresent(in, kBuildingNameKey, BuildingName);
    readPresent(in, kBuildingActionsKey, BuildingActions);
    rebuildActionCodes();
}

void GHoleNode::writeProperties(CProperties& out) const {
    SpriteNode::writeProperties(out);
    core::stringc joined;
    for (u32 i = 0; i < ObjectsList.size(); ++i) {
        if (i > 0)
            joined += ";";
        joined += ObjectsList[i];
    }
    // A list of one empty piece also joins to an empty text, and the key is then left out.
    if (!joined.empty())
        out.setString(kObjectsListKey, joined);
    if (!BuildingName.empty())
        out.setString(kBuildingNameKey, BuildingName);
    if (!BuildingActions.empty())
        out.setString(kBuildingActionsKey, BuildingActions);
}

void GHoleNode::copyValuesFrom(const BaseNode* source) {
    SpriteNode::copyValuesFrom(source);
    const GHoleNode* other = nodeCast<GHoleNode>(source);
    if (!other || other == this)
        return;
    ObjectsList = other->ObjectsList;
    ObjectMap = other->ObjectMap;
    BuildingName = other->BuildingName;
    BuildingActions = other->BuildingActions;
    // Copied rather than rebuilt, so codes that lag behind the source's text do so in the copy
    // too.
    ActionCodes = other->ActionCodes;
}

} // namespace qen
