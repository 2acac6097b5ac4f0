/*
 * Fills a building record from one Building element of a configuration file.
 * ReadBuildingConfiguration walks the nodes inside the element and looks each start tag up in the
 * ElementRows table, whose function stores a single value or starts a nested walk of its own. A
 * nested walk leaves the reader on the end tag of its element, so the outer walk carries on behind
 * it and the same tag name can mean different things at the two levels. All steps share the one
 * reader, so the attributes of an element must be read before a walk moves past its start tag.
 */
#include "game/app/GBuildingConfiguration.h"

#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"

namespace qen {

namespace {

// Indexed by GBuildingKind: ParseBuildingType casts the position of a match to the enum, so the
// order here must follow the enum values from 0 up.
const wchar_t* const KindNames[] = {L"Produce", L"OnRoad", L"MajorOffice"};

// An empty prefix matches every text. A text shorter than the prefix does not match: "Prod"
// against "Produce" fails at i = 4, where the size is tested before the character is read.
bool beginsWith(const core::stringw& text, const wchar_t* prefix) {
    for (u32 i = 0; prefix[i] != 0; ++i) {
        if (i >= text.size() || text[i] != prefix[i])
            return false;
    }
    return true;
}

// The children of a work element (Build, Repair, ...) up to its end tag:
// Time and Workers, and one cost per resource-named element.
void readWorkAction(GWorkAction& action, IXMLReader& reader) {
    // A copy, because the reader's node name changes with each step while the walk keeps only a
    // pointer to the name it must end at. The name has to outlive the walk.
    const core::stringw elementName = reader.getNodeName();
    GElementWalk walk(reader, elementName.c_str());
    while (walk.next()) {
        if (!walk.isElement())
            continue;
        // Read ahead of knowing which element this is, since every child carries its number in
        // Value. A child without one reads as 0, which becomes the minimum for Time and Workers
        // and a cost of 0 for a resource.
        const s32 value = valueInt(reader);
        if (walk.isElement(L"Time")) {
            // Raises small values to the minimum: Time 40 is stored as 100, Time 2500 stays 2500.
            // An action without a Time element keeps the time it had, 5000 in a new record.
            action.Time = value < GWorkAction::MinimumTime ? GWorkAction::MinimumTime : value;
        } else if (walk.isElement(L"Workers")) {
            action.Workers = value < GWorkAction::MinimumWorkers ? GWorkAction::MinimumWorkers : value;
        } else {
            // Any other element name is taken as a resource, so a misspelt setting ends up as a
            // cost under that name. A resource listed twice keeps the later value.
            action.Costs[nameIdOf(reader.getNodeName())] = value;
        }
    }
}

void readProduce(GBuildingConfiguration& record, IXMLReader& reader) {
    // Looked up by pointer instead of attributeInt, which would give 0 for an absent attribute.
    // Absent and empty both leave the count as it is, 1 in a new record, while a written "0" is
    // stored.
    const core::stringw* containerCount = findAttribute(reader, L"ContainerCount");
    if (containerCount && !containerCount->empty())
        record.ContainerCount = core::toInt(*containerCount);
    const core::stringw* dropCount = findAttribute(reader, L"DropCount");
    if (dropCount && !dropCount->empty())
        record.DropCount = core::toInt(*dropCount);
    record.RewindTime = attributeInt(reader, L"RewindTime");
    // Comes last because its walk takes the reader off the Produce start tag, and the attributes
    // above belong to that tag.
    readWorkAction(record.Produce, reader);
}

void readPersonageBuild(GBuildingConfiguration& record, IXMLReader& reader) {
    record.PersonagesBuild.push_back(GPersonageBuildEntry());
    // The entry is filled in place, and the reference holds because nothing is added to the array
    // during this walk. Each PersonagesBuild element gives one entry, even an empty one, which
    // keeps the default counts.
    GPersonageBuildEntry& entry = record.PersonagesBuild.getLast();
    GElementWalk walk(reader, L"PersonagesBuild");
    while (walk.next()) {
        if (walk.isElement(L"DropCount")) {
            entry.DropCount = valueInt(reader);
            // A DropCount element sets both counts: Value 3 without an AltValue gives 3 and 0, not
            // 3 and 3. The default of 5 stays only when the whole element is absent.
            entry.DropCountAlt = attributeInt(reader, L"AltValue");
        } else if (walk.isElement(L"PersonageName")) {
            entry.PersonageName = valueNameId(reader);
        } else if (walk.isElement(L"AnimationName")) {
            entry.AnimationName = valueNarrow(reader);
            entry.AnimationNameAlt = attributeNarrow(reader, L"AltValue");
        }
    }
}

void readRandomResource(GRandomResourceSpec& spec, IXMLReader& reader) {
    // Ties an element name to the range it fills and to the text that names the setting in a
    // warning. A further range needs only a member in the spec and a row here.
    struct SRangeRow {
        const wchar_t* Element;
        SIntRange GRandomResourceSpec::*Range;
        const c8* What;
    };
    static const SRangeRow RangeRows[] = {
        {L"TimeRange", &GRandomResourceSpec::TimeRange, "Random resource TimeRange"},
        {L"MaterialsRange", &GRandomResourceSpec::MaterialsRange, "Random resource MaterialsRange"},
        {L"GoldRange", &GRandomResourceSpec::GoldRange, "Random resource GoldRange"},
        {L"StoneRange", &GRandomResourceSpec::StoneRange, "Random resource StoneRange"},
        {L"FoodRange", &GRandomResourceSpec::FoodRange, "Random resource FoodRange"},
    };
    GElementWalk walk(reader, L"RandomResource");
    while (walk.next()) {
        if (walk.isElement(L"Template")) {
            spec.Template = valueNameId(reader);
            continue;
        }
        for (const SRangeRow& row : RangeRows) {
            if (walk.isElement(row.Element)) {
                // The member pointer of the row picks the field of this spec. Bounds come out
                // ordered, so "6000;3000" is stored as 3000 to 6000.
                spec.*row.Range = parseRandomRange(valueText(reader), row.What);
                break;
            }
        }
    }
}

void readCustomSounds(GBuildingConfiguration& record, IXMLReader& reader) {
    // Emptied first, so a second CustomSounds element replaces the sounds of the first and does
    // not add to them.
    record.CustomSounds.clear();
    GElementWalk walk(reader, L"CustomSounds");
    while (walk.next()) {
        if (!walk.isElement(L"Sound"))
            continue;
        const SNameId state = attributeNameId(reader, L"State");
        const SNameId cue = attributeNameId(reader, L"SoundName");
        // A state met again keeps its first cue.
        if (!state.isEmpty() && !cue.isEmpty())
            record.CustomSounds.insert(state, cue);
    }
}

void readUpgrades(GBuildingConfiguration& record, IXMLReader& reader) {
    // Reset before the walk, so an Upgrades element that is empty or closes itself means there is
    // no next level.
    record.NextLevelName = SNameId();
    GElementWalk walk(reader, L"Upgrades");
    while (walk.next()) {
        if (walk.isElement(L"NextLevelName"))
            record.NextLevelName = valueNameId(reader);
    }
}

void readLevelModifiers(GBuildingConfiguration& record, IXMLReader& reader) {
    // A new list is filled and then put in place of the old one, so modifiers from an earlier
    // LevelModifiers element are dropped, not extended.
    core::refptr<GLevelModifierList> list(new GLevelModifierList());
    list->readXml(reader);
    record.LevelModifiers = list;
}

using ElementReader = void (*)(GBuildingConfiguration&, IXMLReader&);

// One table row: an element name and the function that reads it with the reader on its start tag.
// The flag rows differ in their default: HideAfterBuilt and FightCloud are true for anything but
// "false", a missing Value included, while AmountVisible is true only for exactly "true".
struct SElementRow {
    const wchar_t* Name;
    ElementReader Read;
};

// The elements of a Building, by name.
const SElementRow ElementRows[] = {
    {L"Type",
     [](GBuildingConfiguration& r, IXMLReader& x) {
         // The same Value is used twice: its start selects the kind and the whole text becomes the
         // type name, so "ProduceFarm" gives GBK_PRODUCE and the type "ProduceFarm".
         r.Kind = ParseBuildingType(valueText(x));
         r.Type = valueNameId(x);
     }},
    {L"HideAfterBuilt", [](GBuildingConfiguration& r, IXMLReader& x) { r.HideAfterBuilt = !valueIs(x, L"false"); }},
    {L"Level", [](GBuildingConfiguration& r, IXMLReader& x) { r.Level = valueInt(x); }},
    {L"AllowedFromLevel", [](GBuildingConfiguration& r, IXMLReader& x) { r.AllowedFromLevel = valueInt(x); }},
    {L"Name", [](GBuildingConfiguration& r, IXMLReader& x) { r.Name = valueNameId(x); }},
    {L"Upgrades", &readUpgrades},
    {L"DisplayName", [](GBuildingConfiguration& r, IXMLReader& x) { r.DisplayName = valueText(x); }},
    {L"Description", [](GBuildingConfiguration& r, IXMLReader& x) { r.Description = valueText(x); }},
    {L"FullDescription", [](GBuildingConfiguration& r, IXMLReader& x) { r.FullDescription = valueText(x); }},
    {L"ButtonTemplate", [](GBuildingConfiguration& r, IXMLReader& x) { r.ButtonTemplate = valueNameId(x); }},
    {L"OnClickSoundCueName", [](GBuildingConfiguration& r, IXMLReader& x) { r.OnClickSoundCueName = valueNameId(x); }},
    {L"BuildingSoundCueName",
     [](GBuildingConfiguration& r, IXMLReader& x) { r.BuildingSoundCueName = valueNameId(x); }},
    {L"BuildWorkerName", [](GBuildingConfiguration& r, IXMLReader& x) { r.BuildWorkerName = valueNameId(x); }},
    {L"Build", [](GBuildingConfiguration& r, IXMLReader& x) { readWorkAction(r.Build, x); }},
    {L"Repair", [](GBuildingConfiguration& r, IXMLReader& x) { readWorkAction(r.Repair, x); }},
    {L"PutOutFire", [](GBuildingConfiguration& r, IXMLReader& x) { readWorkAction(r.PutOutFire, x); }},
    {L"CaptureWork", [](GBuildingConfiguration& r, IXMLReader& x) { readWorkAction(r.Capture, x); }},
    {L"Produce", &readProduce},
    {L"PersonagesBuild", &readPersonageBuild},
    {L"LevelModifiers", &readLevelModifiers},
    {L"RandomResource", [](GBuildingConfiguration& r, IXMLReader& x) { readRandomResource(r.RandomResource, x); }},
    {L"WorkerWorkStates", [](GBuildingConfiguration& r, IXMLReader& x) { r.WorkerWorkStates = valueNarrow(x); }},
    {L"Workers", [](GBuildingConfiguration& r, IXMLReader& x) { r.Workers = valueInt(x); }},
    {L"AmountVisible", [](GBuildingConfiguration& r, IXMLReader& x) { r.AmountVisible = valueIs(x, L"true"); }},
    {L"FightCloud", [](GBuildingConfiguration& r, IXMLReader& x) { r.FightCloud = !valueIs(x, L"false"); }},
    {L"CustomSounds", &readCustomSounds},
};

} // namespace

// Produce keeps an empty name. The name Capture differs from its element, which is CaptureWork.
GBuildingConfiguration::GBuildingConfiguration()
    : Build(L"Build"), Repair(L"Repair"), PutOutFire(L"PutOutFire"), Capture(L"Capture") {}

void ReadBuildingConfiguration(GBuildingConfiguration& record, IXMLReader& reader) {
    // Only the modifiers and the character builds are emptied here, the latter because each
    // element appends. Other fields keep their value when their element is absent, which in a new
    // record is the default.
    record.LevelModifiers = nullptr;
    record.PersonagesBuild.clear();
    GElementWalk walk(reader, L"Building");
    while (walk.next()) {
        // An end tag carries the same name as its start tag, so without this test a closing tag
        // would be read as a second element.
        if (!walk.isElement())
            continue;
        // Names are compared exactly and the first match ends the search, as the row may have
        // moved the reader to another node. An element without a row is passed over, but its
        // children still come up in this walk.
        for (const SElementRow& row : ElementRows) {
            if (reader.getNodeName() == row.Name) {
                row.Read(record, reader);
                break;
            }
        }
    }
}

GBuildingKind ParseBuildingType(const core::stringw& text) {
    // "OnRoadStone" matches at index 1 and gives GBK_ON_ROAD; "onroadStone" matches nothing.
    for (u32 kind = 0; kind < sizeof(KindNames) / sizeof(KindNames[0]); ++kind) {
        if (beginsWith(text, KindNames[kind]))
            return static_cast<GBuildingKind>(kind);
    }
    return GBK_OTHER;
}

} // namespace qen
