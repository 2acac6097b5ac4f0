/*
 * Turns a tutorial's XML into a list of hints and answers for them while they run. The script
 * reads hints in file order; each hint reads its own attributes and children, and its Action
 * children become action objects that are later given a target, ticked and asked whether they are
 * done. Hints, actions and marker nodes sit in containers as raw pointers that each stand for one
 * held reference, given back by the release methods and the destructors. Positions are written as
 * loose text, so the number scanner at the top serves both the hole and the arrows.
 */
#include "game/objectives/GTutorialScript.h"

#include "core/Log.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"
#include "game/level/GGameLevelScene.h"
#include "game/objectives/GTutorialAction.h"
#include "scene/BaseNode.h"

#include <cstdlib>
#include <string>

namespace qen {

namespace {

// Only ASCII digits count, so every character taken keeps its value in the cast to char.
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Reads one number at `pos` (an optional '-', digits, an optional fraction
// and exponent); false, with `pos` one past the start, when no digit follows.
bool readNumber(const core::stringw& text, u32& pos, f32& value) {
    // The caller guarantees that pos is inside the text, since the first character is read without
    // a check.
    const u32 start = pos;
    const u32 size = text.size();
    std::string digits;
    if (text[pos] == L'-')
        digits += static_cast<char>(text[pos++]);
    bool any = false;
    while (pos < size && isDigit(text[pos])) {
        digits += static_cast<char>(text[pos++]);
        any = true;
    }
    if (pos < size && text[pos] == L'.') {
        digits += '.';
        ++pos;
        while (pos < size && isDigit(text[pos])) {
            digits += static_cast<char>(text[pos++]);
            any = true;
        }
    }
    // A lone '-' ends up here. Stepping just one past the start lets the next character begin a
    // number: "--5" fails once and then gives -5.
    if (!any) {
        pos = start + 1;
        return false;
    }
    if (pos < size && (text[pos] == L'e' || text[pos] == L'E')) {
        // Looks ahead without moving pos, so an 'e' that no digit follows stays outside the
        // number: "3em" gives 3, while "2e-3" gives 0.002.
        u32 exponent = pos + 1;
        if (exponent < size && (text[exponent] == L'+' || text[exponent] == L'-'))
            ++exponent;
        if (exponent < size && isDigit(text[exponent])) {
            digits += 'e';
            for (u32 i = pos + 1; i < exponent; ++i)
                digits += static_cast<char>(text[i]);
            pos = exponent;
            while (pos < size && isDigit(text[pos]))
                digits += static_cast<char>(text[pos++]);
        }
    }
    value = std::strtof(digits.c_str(), nullptr);
    return true;
}

// Numbers the text lacks stay zero: "100" gives (100, 0).
core::vector2df pairAttribute(const IXMLReader& reader, const wchar_t* name) {
    f32 values[2] = {0.f, 0.f};
    scanTutorialNumbers(attributeText(reader, name), values, 2);
    return core::vector2df(values[0], values[1]);
}

} // namespace

// Ends for any text because readNumber moves pos on even when it fails. A '-' right after a number
// starts the next one, so "10-20" gives 10 and -20.
core::array<f32> scanAllTutorialNumbers(const core::stringw& text) {
    core::array<f32> numbers;
    u32 pos = 0;
    while (pos < text.size()) {
        const wchar_t c = text[pos];
        if (c != L'-' && !isDigit(c)) {
            ++pos;
            continue;
        }
        f32 value = 0.f;
        if (readNumber(text, pos, value))
            numbers.push_back(value);
    }
    return numbers;
}

// A result below count tells the caller that the text ran out; callers that ignore it must fill
// values beforehand, as those in this file do with zeros.
u32 scanTutorialNumbers(const core::stringw& text, f32* values, u32 count) {
    const core::array<f32> numbers = scanAllTutorialNumbers(text);
    const u32 found = numbers.size() < count ? numbers.size() : count;
    for (u32 i = 0; i < found; ++i)
        values[i] = numbers[i];
    return found;
}

f32 normalizeArrowRotation(f32 degrees) {
    // A text like "1e30" would take for ever by steps of 360.
    if (!(degrees > -1e6f && degrees < 1e6f)) {
        // The range test is written negated so that NaN, which fails both comparisons, also ends
        // here instead of passing through. Within the range the loops below take at most 2778
        // steps.
        core::log(ELL_WARNING, "Tutorial arrow rotation %f is out of range; 0 is used", static_cast<double>(degrees));
        return 0.f;
    }
    while (degrees < 0.f)
        degrees += 360.f;
    while (degrees > 360.f)
        degrees -= 360.f;
    return degrees;
}

// --- GTutorialHint ------------------------------------------------------

GTutorialHint::~GTutorialHint() { releaseActions(); }

// Every flag is assigned from its attribute, so the defaults in the class hold only for hints
// built in code: Tamsola starts true there but needs "true" in the XML. Repeated Text and
// TextQuest elements add up, while for other single values the last one wins.
void GTutorialHint::readXml(IXMLReader& reader) {
    Tip = attributeIs(reader, L"Tip", L"true");
    MessageBox = attributeIs(reader, L"MessageBox", L"true");
    Tamsola = attributeIs(reader, L"Tamsola", L"true");
    Quest = attributeIs(reader, L"Quest", L"true");
    Darkening = attributeIs(reader, L"Darkening", L"true");
    SmallWindow = attributeIs(reader, L"SmallWindow", L"true");
    ObjectiveComplete = attributeIs(reader, L"ObjectiveComplete", L"true");
    ObjectiveName = attributeNameId(reader, L"ObjectiveName");
    HidePressMsg = attributeIs(reader, L"HidePressMsg", L"true");

    GElementWalk walk(reader, L"Hint");
    while (walk.next()) {
        if (!walk.isElement())
            continue;
        // The name is a reference into the reader, so it must not be used after a branch has moved
        // the reader on, as readArrows and readActions do.
        const core::stringw& name = reader.getNodeName();
        if (name == L"Text")
            Texts.push_back(valueText(reader));
        else if (name == L"TextQuest")
            QuestTexts.push_back(valueText(reader));
        else if (name == L"TextBgType")
            TextBgType = valueInt(reader);
        else if (name == L"ImageFilename")
            ImageFilename = valueNarrow(reader);
        else if (name == L"TamsolaState")
            TamsolaState = valueText(reader);
        else if (name == L"TamsolaAlign")
            TamsolaAlign = valueText(reader);
        else if (name == L"WindowAlign")
            WindowAlign = valueText(reader);
        else if (name == L"CharacterLeft")
            CharacterLeft = valueText(reader);
        else if (name == L"CharacterRight")
            CharacterRight = valueText(reader);
        else if (name == L"ShowMapButton")
            ShowMapButton = true;
        else if (name == L"Hole")
            readHole(reader);
        else if (name == L"Arrows")
            readArrows(reader);
        else if (name == L"Actions")
            readActions(reader);
    }
}

void GTutorialHint::readHole(const IXMLReader& reader) {
    HoleMarker = attributeNameId(reader, L"MarkerNodeName");
    HolePosition = pairAttribute(reader, L"Position");
    HoleSize = pairAttribute(reader, L"Size");
    GuidelineText = attributeText(reader, L"GuidelineText");
    GuidelinePosition = pairAttribute(reader, L"GuidelinePosition");
    HoleBorder = attributeIs(reader, L"IsBorder", L"true");
}

void GTutorialHint::readArrows(IXMLReader& reader) {
    GElementWalk walk(reader, L"Arrows");
    while (walk.next()) {
        if (!walk.isElement(L"Arrow"))
            continue;
        STutorialArrow arrow;
        arrow.Marker = attributeNameId(reader, L"MarkerNodeName");
        f32 position[3] = {0.f, 0.f, 0.f};
        scanTutorialNumbers(attributeText(reader, L"Position"), position, 3);
        arrow.Position = core::vector3df(position[0], position[1], position[2]);
        // Normalized while reading, so users of the arrow can rely on the range: -450 is stored as
        // 270.
        arrow.Rotation.z = normalizeArrowRotation(reader.getAttributeValueAsFloat(L"Rotation", 0.f));
        arrow.Shift = reader.getAttributeValueAsFloat(L"Shift", 0.f);
        Arrows.push_back(arrow);
    }
}

void GTutorialHint::readActions(IXMLReader& reader) {
    GElementWalk walk(reader, L"Actions");
    while (walk.next()) {
        if (!walk.isElement(L"Action"))
            continue;
        const core::stringw& type = attributeText(reader, L"Type");
        GTutorialAction* action = createTutorialAction(type);
        if (!action) {
            logUnknownType("Tutorial action", type);
            continue;
        }
        action->readXml(reader);
        // The hint takes over the new action's reference, so nothing is released here.
        appendAction(action);
    }
}

void GTutorialHint::appendAction(GTutorialAction* action) {
    if (action)
        Actions.push_back(action);
}

// Reaches only the actions present now; one appended later has no target until this is called
// again.
void GTutorialHint::setTarget(IEventHandler* target) {
    for (GTutorialAction* action : Actions)
        action->setTarget(target);
}

// All actions are ticked, even when one of them is already done.
void GTutorialHint::update(s32 elapsedMs) {
    for (GTutorialAction* action : Actions)
        action->update(elapsedMs);
}

// With ObjectiveComplete false, the hint passes once the level reports the objective completed;
// with true, it passes while the objective is still open. A hint with neither an objective nor
// actions never reports done, so the caller has to end it.
bool GTutorialHint::isDone(const GGameLevelScene* level) const {
    if (level && !ObjectiveName.isEmpty() && level->hasCompletedObjective(ObjectiveName) != ObjectiveComplete)
        return true;
    for (const GTutorialAction* action : Actions)
        if (action->isDone())
            return true;
    return false;
}

void GTutorialHint::releaseActions() {
    for (GTutorialAction* action : Actions)
        action->releaseRef();
    // Clearing keeps a second call from releasing the same actions again.
    Actions.clear();
}

// --- GTutorialScript ----------------------------------------------------

GTutorialScript::~GTutorialScript() {
    releaseHints();
    releaseNodes();
}

void GTutorialScript::readXml(IXMLReader& reader) {
    // The old hints and lock go before the search, so a file without a Tutorial element leaves an
    // empty, unlocked script.
    releaseHints();
    LockSkip = false;
    // The current node is tested first, because read() would step past a Tutorial element the
    // reader already stands on.
    bool onTutorial = reader.getNodeType() == EXNT_ELEMENT && reader.getNodeName() == L"Tutorial";
    while (!onTutorial && reader.read())
        onTutorial = reader.getNodeType() == EXNT_ELEMENT && reader.getNodeName() == L"Tutorial";
    if (!onTutorial) {
        core::log(ELL_WARNING, "Tutorial file has no Tutorial element; it shows no hints");
        return;
    }
    GElementWalk walk(reader, L"Tutorial");
    while (walk.next()) {
        if (walk.isElement(L"Hint")) {
            auto* hint = new GTutorialHint();
            hint->readXml(reader);
            Hints.push_back(hint);
        } else if (walk.isElement(L"LockSkip")) {
            // The element may stand anywhere among the hints and applies to the whole script.
            LockSkip = true;
        }
    }
}

// Adds to the hints already there. The new hint has no actions, so its isDone stays false.
void GTutorialScript::addTextHint(const core::stringw& text, const core::stringw& characterRight) {
    auto* hint = new GTutorialHint();
    hint->Tip = true;
    hint->SmallWindow = true;
    hint->Texts.push_back(text);
    if (!characterRight.empty())
        hint->CharacterRight = characterRight;
    Hints.push_back(hint);
}

void GTutorialScript::setNodeMap(const core::map<SNameId, BaseNode*>& nodes) {
    // Old references go before new ones are taken, so the caller must keep the nodes alive during
    // the call and must not pass this script's own map.
    releaseNodes();
    NodeMap = nodes;
    // References are counted per entry: a node under two names is grabbed twice and released
    // twice. Null entries are stored but skipped in both loops.
    for (auto it = NodeMap.getIterator(); !it.atEnd(); ++it)
        if (BaseNode* node = it->getValue())
            node->grab();
}

void GTutorialScript::releaseNodes() {
    for (auto it = NodeMap.getIterator(); !it.atEnd(); ++it)
        if (BaseNode* node = it->getValue())
            node->releaseRef();
    NodeMap.clear();
}

// A null entry counts as a missing name. The pivot is added as it is, not turned or scaled by the
// transform: translation (300, 200, 5) with pivot (10, -20) gives (310, 180, 5).
core::vector3df GTutorialScript::getMarkerPosition(SNameId name) const {
    const auto* found = NodeMap.find(name);
    const BaseNode* node = found ? found->getValue() : nullptr;
    if (!node)
        return core::vector3df();
    const core::vector3df translation = node->getAbsoluteTransform().getTranslation();
    const core::vector2df& pivot = node->getPivotPoint();
    return core::vector3df(translation.x + pivot.x, translation.y + pivot.y, translation.z);
}

// Drops only the script's own reference; a hint that someone else has grabbed lives on.
void GTutorialScript::releaseHints() {
    for (GTutorialHint* hint : Hints)
        hint->releaseRef();
    Hints.clear();
}

} // namespace qen
