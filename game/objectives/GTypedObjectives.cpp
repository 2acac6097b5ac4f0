/*
 * Decides when four kinds of level objective count as done and supplies the values and text that
 * show their progress. readXml fills the targets and filters; update then compares them with state
 * fetched from the level and stores the outcome through the base class. The progress getters count
 * again on every call instead of reading a result left by update, so they can be called in any
 * order. Only two flags carry state from one update to the next, Reached and TutorialRequested. A
 * forced update completes an objective without looking at the level.
 */
#include "game/objectives/GTypedObjectives.h"

#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"

#include <algorithm>

namespace qen {

namespace {

core::stringw decimal(s32 value) { return core::stringw(value); }

// The current value arrives as text so that a caller may group its digits first; the target is
// appended ungrouped, as in 1,250/2000.
core::stringw fraction(const core::stringw& current, s32 target) { return current + L"/" + decimal(target); }

// The grouping character of long numbers: ',' unless the dictionary's
// "ThousandsDelimiter" entry names another.
wchar_t thousandsDelimiter() {
    CDictionary* dictionary = getDictionary();
    if (!dictionary)
        return L',';
    const core::stringw text = dictionary->lookup("ThousandsDelimiter");
    // A text equal to the key between percent signs is treated as no entry; otherwise '%' would
    // become the separator.
    if (text.empty() || text == L"%ThousandsDelimiter%")
        return L',';
    return text[0];
}

// An empty list is no restriction. linearSearch gives an index, so 0 is a match as well.
bool listAdmits(const core::array<SNameId>& list, SNameId id) { return list.empty() || list.linearSearch(id) >= 0; }

} // namespace

// --- Workers ---------------------------------------------------------------------

GWorkersLevelObjective::GWorkersLevelObjective() : GObjectiveBase("GWorkersLevelObjective") { setKindId(NameId); }

void GWorkersLevelObjective::readXml(IXMLReader& reader) {
    GObjectiveBase::readXml(reader);
    Target = valueInt(reader);
}

// The -1 keeps a missing office apart from an empty one: with a target of 0 an empty office meets
// the goal, a missing one does not.
s32 GWorkersLevelObjective::mainResidentCount() const {
    const IWorkerSource* office = Level ? Level->workerSource() : nullptr;
    if (!office)
        return -1;
    const GLevelConfiguration* configuration = Level->getLevelConfiguration();
    return office->getResidentCount(configuration ? configuration->WorkersName : SNameId());
}

bool GWorkersLevelObjective::update(bool force) {
    if (force) {
        setCompleted(true);
        return isCompleted();
    }
    const s32 residents = mainResidentCount();
    // The test against 0 matters for negative targets: without it a missing office (-1) would
    // satisfy a target of -1. No latch is kept, so the outcome follows the worker count both up
    // and down.
    setCompleted(Enabled && residents >= 0 && residents >= Target);
    return isCompleted();
}

core::stringw GWorkersLevelObjective::getDescription() const {
    CDictionary* dictionary = getDictionary();
    if (!dictionary)
        return core::stringw();
    return dictionary->format("Obj_Workers", decimal(Target), core::stringw(), core::stringw(), core::stringw());
}

// Turns the -1 of a missing office into 0, so the progress reads 0/5 and not -1/5.
s32 GWorkersLevelObjective::getCurrentValue() const {
    const s32 residents = mainResidentCount();
    return residents < 0 ? 0 : residents;
}

core::stringw GWorkersLevelObjective::getProgressText() const { return fraction(decimal(getCurrentValue()), Target); }

// --- Craft item --------------------------------------------------------------------

GCraftItemObjective::GCraftItemObjective() : GObjectiveBase("GCraftItemObjective") { setKindId(NameId); }

void GCraftItemObjective::readXml(IXMLReader& reader) {
    GObjectiveBase::readXml(reader);
    Item = SNameId(attributeNarrow(reader, L"CollectedName").c_str());
    Target = valueInt(reader);
    // With a target of 0 the first enabled update would complete the objective before anything was
    // crafted.
    if (Target <= 0)
        Target = 1;
    InfoText = attributeText(reader, L"InfoStr");
}

s32 GCraftItemObjective::craftedCount() const {
    if (!Level)
        return 0;
    const GResourceAmounts& crafted = Level->getCraftedItems();
    // An item without an entry counts as crafted zero times.
    auto* found = crafted.find(Item);
    return found ? found->getValue() : 0;
}

bool GCraftItemObjective::update(bool force) {
    // Reached is tested before Enabled and the count, so neither can undo a completion that was
    // earned. A forced completion does not set Reached.
    if (force || Reached) {
        setCompleted(true);
        return isCompleted();
    }
    if (!Enabled || craftedCount() < Target) {
        clearCompleted();
        return false;
    }
    Reached = true;
    setCompleted(true);
    return isCompleted();
}

// Capped at the target: seven crafted of five wanted shows as 5/5.
s32 GCraftItemObjective::getCurrentValue() const { return std::min(craftedCount(), Target); }

core::stringw GCraftItemObjective::getProgressText() const { return fraction(decimal(getCurrentValue()), Target); }

// --- Level history -----------------------------------------------------------------

GTypedHistoryActionsCountLevelObjective::GTypedHistoryActionsCountLevelObjective()
    : GTypedHistoryActionsCountLevelObjective("GTypedHistoryActionsCountLevelObjective") {}

// Lets the tutorial variant hand its own class name to the base while sharing the rest of the
// setup.
GTypedHistoryActionsCountLevelObjective::GTypedHistoryActionsCountLevelObjective(const c8* className)
    : GObjectiveBase(className) {
    setKindId(NameId);
}

void GTypedHistoryActionsCountLevelObjective::readXml(IXMLReader& reader) {
    GObjectiveBase::readXml(reader);
    BuildingTypes = parseNameIdList(attributeNarrow(reader, L"BuildingTypes"), true);
    PlaceNames = parseNameIdList(attributeNarrow(reader, L"PlaceNames"), true);
    InfoText = attributeText(reader, L"InfoStr");
    CountTarget = valueInt(reader);
    AmountTarget = attributeInt(reader, L"Amount");
    Action = historyActionFromName(attributeNarrow(reader, L"Action"));
}

// Gathers the number of matching records and the sum of their amounts in one pass: amounts 5, 5
// and 10 give Count 3 and Sum 20. Without a level both stay 0.
GTypedHistoryActionsCountLevelObjective::STally GTypedHistoryActionsCountLevelObjective::tally() const {
    STally result;
    if (!Level)
        return result;
    for (const GHistoryRecord& record : Level->getHistory()) {
        if (record.Action != Action || !listAdmits(BuildingTypes, record.BuildingType) ||
            !listAdmits(PlaceNames, record.Place))
            continue;
        ++result.Count;
        result.Sum += record.Amount;
    }
    return result;
}

// Both targets must be met, and one left at 0 is met by an empty history. With targets of 2
// records and 20 in all, records of 5 and 10 are enough in number but not in sum (15).
bool GTypedHistoryActionsCountLevelObjective::isReached() const {
    const STally counted = tally();
    return counted.Count >= CountTarget && counted.Sum >= AmountTarget;
}

bool GTypedHistoryActionsCountLevelObjective::update(bool force) {
    setCompleted(force || (Enabled && isReached()));
    return isCompleted();
}

// Must choose by the same test as getTargetValue, or the progress would set a sum against a count.
// When both targets are given only the amount is shown, so the display can be full while records
// are still lacking.
s32 GTypedHistoryActionsCountLevelObjective::getCurrentValue() const {
    const STally counted = tally();
    return AmountTarget > 0 ? counted.Sum : counted.Count;
}

s32 GTypedHistoryActionsCountLevelObjective::getTargetValue() const {
    return AmountTarget > 0 ? AmountTarget : CountTarget;
}

core::stringw GTypedHistoryActionsCountLevelObjective::getProgressText() const {
    return fraction(core::formatThousands(getCurrentValue(), thousandsDelimiter()), getTargetValue());
}

// --- Level history, then a tutorial --------------------------------------------------

GTypedHistoryActionsCountWithTutorialObjective::GTypedHistoryActionsCountWithTutorialObjective()
    : GTypedHistoryActionsCountLevelObjective("TypedHistoryActionsCountWithTutorial") {}

// Needs at least two unforced updates: one finds the condition met and posts the request, a later
// one sees the tutorial finished. Once the request is out the history is no longer consulted. A
// forced update completes at once and posts nothing.
bool GTypedHistoryActionsCountWithTutorialObjective::update(bool force) {
    if (force) {
        setCompleted(true);
    } else if (TutorialRequested) {
        setCompleted(Enabled && Level && Level->isTutorialFinished());
    } else if (Enabled && isReached()) {
        auto* request = new GEventObjectiveTutorialRequest();
        request->TutorialFile = CompleteTutorial;
        postToLevel(request);
        // Moves later updates to the branch above, so the tutorial is requested once and not on
        // every update while the condition holds.
        TutorialRequested = true;
    }
    return isCompleted();
}

} // namespace qen
