/*
 * Reads the description of one level from XML into the public fields of GLevelConfiguration.
 * readXml walks the document and offers each element first to the table of flags, then to the
 * table of element readers, where the row with the same name does the work. Readers of elements
 * with content walk it themselves on the same reader, so the outer walk resumes behind them. Names
 * found in neither table are ignored, and fields that are not mentioned keep their value.
 */
#include "game/app/GLevelConfiguration.h"

#include "core/xml/IXMLReader.h"
#include "game/app/GConfigText.h"
#include "game/app/GConfigXml.h"

namespace qen {

namespace {

// Keeps counts usable as quantities: 0 and -3 become 1, while 4 stays 4.
s32 atLeastOne(s32 value) { return value < 1 ? 1 : value; }

// The child's element name is the template and its Value the count. A second InitPersonages
// replaces the list, but within one a repeated name stays as a separate entry, in document order.
void readInitPersonages(GLevelConfiguration& level, IXMLReader& reader) {
    level.InitPersonages.clear();
    GElementWalk walk(reader, L"InitPersonages");
    while (walk.next()) {
        if (walk.isElement())
            level.InitPersonages.push_back({nameIdOf(reader.getNodeName()), valueInt(reader)});
    }
}

// Merges into the amounts read before; a later amount of a resource wins.
void readInitResources(GLevelConfiguration& level, IXMLReader& reader) {
    GElementWalk walk(reader, L"InitResources");
    while (walk.next()) {
        if (walk.isElement())
            level.InitResources[nameIdOf(reader.getNodeName())] = valueInt(reader);
    }
}

// A second CollectedItem of the same name adds its ingredients to the same
// recipe and replaces its time and count.
void readCollectedItem(GLevelConfiguration& level, IXMLReader& reader) {
    // Finds the recipe of that name or creates an empty one. The reference stays good through the
    // function because nothing else is added to the map here.
    GCollectedItemConfig& recipe = level.CollectedItems[attributeNameId(reader, L"Name")];
    recipe.Time = attributeInt(reader, L"Time");
    recipe.Value = atLeastOne(attributeInt(reader, L"Value"));
    GElementWalk walk(reader, L"CollectedItem");
    while (walk.next()) {
        // The reader now stands on the Item, so Name and Value are the ingredient's, not those of
        // the collected item.
        if (walk.isElement(L"Item"))
            recipe.Items.push_back({attributeNameId(reader, L"Name"), atLeastOne(attributeInt(reader, L"Value"))});
    }
}

using ElementReader = void (*)(GLevelConfiguration&, IXMLReader&);

// Read is a plain function pointer, so the lambdas in the table cannot capture anything and get
// the level and the reader as arguments.
struct SElementRow {
    const wchar_t* Name;
    ElementReader Read;
};

struct SFlagRow {
    const wchar_t* Name;
    bool GLevelConfiguration::*Flag;
};

// A flag is true exactly when its Value is "true".
const SFlagRow FlagRows[] = {
    {L"IsRatingOn", &GLevelConfiguration::IsRatingOn},
    {L"IsClockOn", &GLevelConfiguration::IsClockOn},
    {L"IsBuildingLevelOn", &GLevelConfiguration::IsBuildingLevelOn},
    {L"NoBrokenBuildingsToCompleteLevel", &GLevelConfiguration::NoBrokenBuildingsToCompleteLevel},
    {L"NoDirtyBuildingsToCompleteLevel", &GLevelConfiguration::NoDirtyBuildingsToCompleteLevel},
    {L"AllowDestroy", &GLevelConfiguration::AllowDestroy},
};

// The names are all different, so the order of the rows does not matter.
const SElementRow ElementRows[] = {
    {L"Description", [](GLevelConfiguration& l, IXMLReader& x) { l.Description = valueText(x); }},
    {L"DayLength", [](GLevelConfiguration& l, IXMLReader& x) { l.DayLength = valueInt(x); }},
    {L"InitHappiness", [](GLevelConfiguration& l, IXMLReader& x) { l.InitHappiness = valueInt(x); }},
    {L"InitWorkersLimit", [](GLevelConfiguration& l, IXMLReader& x) { l.InitWorkersLimit = valueInt(x); }},
    {L"InitPersonages", &readInitPersonages},
    {L"Workers",
     [](GLevelConfiguration& l, IXMLReader& x) {
         // Both come from the same element: the name from its Name attribute, the number from its
         // Value.
         l.WorkersName = attributeNameId(x, L"Name");
         l.WorkersCount = valueInt(x);
     }},
    {L"Player", [](GLevelConfiguration& l, IXMLReader& x) { l.Player = attributeNameId(x, L"Name"); }},
    {L"ForbiddenBuildings",
     [](GLevelConfiguration& l, IXMLReader& x) { l.ForbiddenBuildings = parseNameList(valueText(x)); }},
    {L"InitResources", &readInitResources},
    {L"CollectedItem", &readCollectedItem},
    {L"RandomEvents", [](GLevelConfiguration& l, IXMLReader& x) { l.RandomEvents->readXml(x); }},
    {L"CommonBuildingGroup", [](GLevelConfiguration& l, IXMLReader& x) { l.CommonBuildingGroup = valueNameId(x); }},
    // The objectives read these; here they are passed over whole.
    {L"Stage", [](GLevelConfiguration&, IXMLReader& x) { skipElement(x); }},
    {L"ObjectivesGroup", [](GLevelConfiguration&, IXMLReader& x) { skipElement(x); }},
};

// Returns true if the element was a flag. Any text other than "true" switches the flag off, even
// one that is on by default; only a missing element leaves the default.
bool readFlag(GLevelConfiguration& level, IXMLReader& reader) {
    for (const SFlagRow& row : FlagRows) {
        if (reader.getNodeName() == row.Name) {
            level.*row.Flag = valueIs(reader, L"true");
            return true;
        }
    }
    return false;
}

} // namespace

// The list exists from the start because the RandomEvents row calls readXml on it without a null
// check.
GLevelConfiguration::GLevelConfiguration() : RandomEvents(new GRandomEventList()) {}

void GLevelConfiguration::readXml(IXMLReader& reader) {
    // Recipes collect their ingredients by adding, so reading twice into the same object without
    // this would list each ingredient twice.
    CollectedItems.clear();
    GElementWalk walk(reader, L"Level");
    while (walk.next()) {
        if (!walk.isElement() || readFlag(*this, reader))
            continue;
        for (const SElementRow& row : ElementRows) {
            if (reader.getNodeName() == row.Name) {
                row.Read(*this, reader);
                // The row's function may have moved the reader to another node, so the remaining
                // rows must not be compared with its current name.
                break;
            }
        }
    }
}

} // namespace qen
