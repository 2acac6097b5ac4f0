/*
 * Creates level modifiers by type name, checks their values and combines them into one
 * SLevelModifierValues. Modifiers come from XML lists or from requests made by type name, and both
 * go through GLevelModifier::create and setValue or the modifier's own readXml.
 * recomputeLevelModifiers then resets the values and applies the requests, the building lists and
 * the end-of-stage modifiers in that order. The values are thus always a result of the current
 * modifiers and should not be changed by hand, as the next run overwrites them.
 */
#include "game/app/GLevelModifier.h"

#include "core/Log.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"

#include <cmath>

namespace qen {

namespace {

using ModifierCreator = GLevelModifier* (*)(const c8* typeName);

// Gives every modifier class a creating function of the same signature, so that the table can hold
// them side by side.
template <typename Kind>
GLevelModifier* createKind(const c8* typeName) {
    return new Kind(typeName);
}

struct SModifierType {
    const c8* Name;
    ModifierCreator Create;
};

// Tried in this order; the texts are exact and case-sensitive.
const SModifierType ModifierTypes[] = {
    {"MaterialDeliveryTimeM", &createKind<GMaterialDeliveryTimeModifier>},
    {"WorkerDeliveryTimeM", &createKind<GWorkerDeliveryTimeModifier>},
    {"MaterialPriceM", &createKind<GMaterialPriceModifier>},
    {"WorkerPriceM", &createKind<GWorkerPriceModifier>},
    {"WorkersCostA", &createKind<GWorkersCostModifier>},
    {"GuestsCountM", &createKind<GGuestsCountModifier>},
    {"BuildTimeM", &createKind<GBuildTimeModifier>},
    {"OnRoadTimeM", &createKind<GOnRoadTimeModifier>},
    {"GoldM", &createKind<GGoldModifier>},
    {"CanReceiveMoneyLetters", &createKind<GCanReceiveMoneyLettersModifier>},
    {"CanBuildingsBroke", &createKind<GCanBuildingsBrokeModifier>},
    {"CanBuildingsFire", &createKind<GCanBuildingsFireModifier>},
    {"GoldDeliveryTimeM", &createKind<GGoldDeliveryTimeModifier>},
    {"RandomResourceAppearTimeM", &createKind<GRandomResourceAppearTimeModifier>},
    {"ActiveFeatureRechargingTimeM", &createKind<GActiveFeatureRechargingTimeModifier>},
    {"CanAutoPickUpM", &createKind<GCanAutoPickUpModifier>},
};

// The value a modifier starts with: 1 for a factor, since multiplying by it changes nothing, and 0
// for offsets and switches.
f32 neutralValue(GLevelModifier::EKind kind) { return kind == GLevelModifier::EK_FACTOR ? 1.f : 0.f; }

// Applies in list order. The entries are used without a null check, so a list must not hold null.
void applyAll(const core::array<core::refptr<GLevelModifier>>& modifiers, SLevelModifierValues& values) {
    for (const core::refptr<GLevelModifier>& modifier : modifiers)
        modifier->apply(values);
}

} // namespace

// The state with no modifier at work: factors 1, the workers' cost offset 0. The switches differ:
// money letters are off, while broken buildings, fires and automatic pick-up are on.
void SLevelModifierValues::reset() {
    MaterialDeliveryTimeM = 1.f;
    WorkerDeliveryTimeM = 1.f;
    GoldDeliveryTimeM = 1.f;
    MaterialPriceM = 1.f;
    WorkerPriceM = 1.f;
    GoldM = 1.f;
    WorkersCostA = 0.f;
    BuildTimeM = 1.f;
    OnRoadTimeM = 1.f;
    CanReceiveMoneyLetters = false;
    CanBuildingsBroke = true;
    CanBuildingsFire = true;
    GuestsCountM = 1.f;
    RandomResourceAppearTimeM = 1.f;
    ActiveFeatureRechargingTimeM = 1.f;
    CanAutoPickUpM = true;
}

// Value is computed from the parameter, not from the member Kind, so it does not depend on the
// order in which the members are initialised.
GLevelModifier::GLevelModifier(const c8* typeName, EKind kind)
    : Value(neutralValue(kind)), TypeName(typeName), Kind(kind) {}

// Returns a new object that the caller must hold, or null for an unknown name. The modifier is
// given the table's own literal as its name, not the caller's text, so the name lasts for the
// whole run.
GLevelModifier* GLevelModifier::create(const core::stringw& typeName) {
    for (const SModifierType& type : ModifierTypes) {
        if (typeName == type.Name)
            return type.Create(type.Name);
    }
    return nullptr;
}

// NaN fails both comparisons and so reaches the last line, while an infinity is caught by them and
// becomes the bound of its sign.
f32 clampModifierValue(f32 value) {
    if (value > GLevelModifier::MaxMagnitude)
        return GLevelModifier::MaxMagnitude;
    if (value < -GLevelModifier::MaxMagnitude)
        return -GLevelModifier::MaxMagnitude;
    // Finite values of at most MaxMagnitude never make NaN; should one come,
    // it counts as nothing.
    return std::isnan(value) ? 0.f : value;
}

void GLevelModifier::setValue(f32 value) {
    // Written as a negated test so that NaN, for which every comparison is false, also ends up as
    // 0. A factor of -0.5 becomes 0 as well.
    if (Kind == EK_FACTOR && !(value >= 0.f)) {
        core::log(ELL_WARNING, "Level modifier %s: factor %f is below 0, taken as 0", TypeName, value);
        value = 0.f;
    } else if (Kind == EK_OFFSET && std::isnan(value)) {
        core::log(ELL_WARNING, "Level modifier %s: offset is not a number, taken as 0", TypeName);
        value = 0.f;
    } else if (Kind != EK_SWITCH && std::fabs(value) > MaxMagnitude) {
        const f32 clamped = clampModifierValue(value);
        core::log(ELL_WARNING,
                  "Level modifier %s: %f is out of range, taken as %g",
                  TypeName,
                  static_cast<double>(value),
                  static_cast<double>(clamped));
        value = clamped;
    }
    Value = value;
}

void GLevelModifier::readXml(const IXMLReader& reader) {
    // Tells a missing Value from a written 0: for a factor the first means 1, no change, and the
    // second really means 0.
    if (!findAttribute(reader, L"Value")) {
        core::log(ELL_WARNING,
                  "Level modifier %s has no Value: taken as %g",
                  TypeName,
                  static_cast<double>(neutralValue(Kind)));
        Value = neutralValue(Kind);
        return;
    }
    setValue(valueFloat(reader));
}

void GLevelModifierList::readXml(IXMLReader& reader) {
    readTypedElements(reader, L"LevelModifiers", L"Modifier", "Level modifier", Modifiers);
}

void GLevelModifierList::apply(SLevelModifierValues& values) const { applyAll(Modifiers, values); }

// Holds at most one modifier per type. Requesting "GoldM" with 2 and later with 3 leaves one
// modifier with 3, at its old place in the list. The result is false only for an unknown type; a
// value that setValue had to correct still counts as accepted.
bool GLevelModifierRequests::request(const core::stringw& typeName, f32 value) {
    for (core::refptr<GLevelModifier>& held : Modifiers) {
        if (typeName == held->getTypeName()) {
            held->setValue(value);
            return true;
        }
    }
    core::refptr<GLevelModifier> modifier(GLevelModifier::create(typeName));
    if (!modifier) {
        core::log(
            ELL_WARNING, "Level modifier request of unknown type \"%s\" dropped", core::stringc(typeName).c_str());
        return false;
    }
    modifier->setValue(value);
    Modifiers.push_back(modifier);
    return true;
}

void GLevelModifierRequests::apply(SLevelModifierValues& values) const { applyAll(Modifiers, values); }

// Works out all values anew from the modifiers in force. Null entries among the building lists are
// skipped, and a null endStageModifiers means there are none to apply.
void recomputeLevelModifiers(SLevelModifierValues& values,
                             const GLevelModifierRequests& requests,
                             const core::array<const GLevelModifierList*>& buildingModifiers,
                             const core::array<core::refptr<GLevelModifier>>* endStageModifiers) {
    // Must come first: without it, the effects of the previous run, including those of modifiers
    // that are gone by now, would stay in the values.
    values.reset();
    requests.apply(values);
    for (const GLevelModifierList* list : buildingModifiers) {
        if (list)
            list->apply(values);
    }
    // Applied last, so these modifiers work on values that the requests and buildings have already
    // changed.
    if (endStageModifiers)
        applyAll(*endStageModifiers, values);
}

} // namespace qen
