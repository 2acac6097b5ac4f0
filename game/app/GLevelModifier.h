#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/refptr.h"

namespace qen {

class IXMLReader;

// The sixteen values that tune a running level: factors on times, prices and
// amounts, one additive worker-cost offset and four switches. They live in
// the level configuration and are recomputed from scratch whenever the
// modifiers in force change; game code reads the fields directly.
struct SLevelModifierValues {
    SLevelModifierValues() { reset(); }

    // Factors 1, the offset 0, CanReceiveMoneyLetters off and the other
    // three switches on.
    void reset();

    f32 MaterialDeliveryTimeM;
    f32 WorkerDeliveryTimeM;
    f32 GoldDeliveryTimeM;
    f32 MaterialPriceM;
    f32 WorkerPriceM;
    f32 GoldM;
    f32 WorkersCostA;
    f32 BuildTimeM;
    f32 OnRoadTimeM;
    bool CanReceiveMoneyLetters;
    bool CanBuildingsBroke;
    bool CanBuildingsFire;
    f32 GuestsCountM;
    f32 RandomResourceAppearTimeM;
    f32 ActiveFeatureRechargingTimeM;
    bool CanAutoPickUpM;
};

// One change of one of those values, of a kind named by its type text
// ("BuildTimeM", "WorkersCostA", "CanBuildingsFire", ...). Factors multiply,
// the worker-cost offset adds, switches are set to Value > 0; since every
// recomputation starts from the reset values, the factors of one kind
// multiply and the offsets add up in any order, while for a switch the last
// one applied decides. Owned by a modifier list, the level's requests or the
// global configuration, one reference each. A few bytes.
class GLevelModifier : public CRefCounted {
public:
    enum EKind {
        EK_FACTOR, // multiplies; never below 0, neutral 1
        EK_OFFSET, // adds; neutral 0
        EK_SWITCH, // on when Value > 0
    };

    // A new modifier of the kind whose type text matches exactly (with one
    // reference for the caller), or null for any other text. Its value is
    // the kind's neutral value until set.
    static GLevelModifier* create(const core::stringw& typeName);

    // The type text and the kind, as create() was given them.
    const c8* getTypeName() const { return TypeName; }
    EKind getKind() const { return Kind; }

    f32 getValue() const { return Value; }
    // Factors and offsets stay within this distance of 0, and so do the
    // values they make: elapsed times are scaled by them and turned into
    // integers, so an infinite factor (a "1e39" that reads as infinity) or
    // infinity times 0 must never reach a clock.
    static constexpr f32 MaxMagnitude = 1e6f;

    // A negative factor would run the level's clocks backwards: it is logged
    // and taken as 0. NaN counts as 0 alike, for the offset too. A factor or
    // offset beyond MaxMagnitude (infinity included) is logged and clamped.
    void setValue(f32 value);

    // Value from the attribute "Value" of the current element. Without it a
    // factor stays 1 and the offset 0 (a factor of 0 would freeze the
    // clocks it scales), and a switch reads as off; each is logged.
    void readXml(const IXMLReader& reader);

    // Changes the values by the kind's rule.
    virtual void apply(SLevelModifierValues& values) const = 0;

protected:
    GLevelModifier(const c8* typeName, EKind kind);

    f32 Value;

private:
    const c8* TypeName;
    EKind Kind;
};

// A product or sum of modifiers kept within GLevelModifier::MaxMagnitude of 0.
f32 clampModifierValue(f32 value);

// The three rules, each bound to its field of SLevelModifierValues.
template <f32 SLevelModifierValues::*Field>
class GFactorModifier : public GLevelModifier {
public:
    explicit GFactorModifier(const c8* typeName) : GLevelModifier(typeName, EK_FACTOR) {}
    void apply(SLevelModifierValues& values) const override {
        values.*Field = clampModifierValue(values.*Field * Value);
    }
};

template <f32 SLevelModifierValues::*Field>
class GOffsetModifier : public GLevelModifier {
public:
    explicit GOffsetModifier(const c8* typeName) : GLevelModifier(typeName, EK_OFFSET) {}
    void apply(SLevelModifierValues& values) const override {
        values.*Field = clampModifierValue(values.*Field + Value);
    }
};

template <bool SLevelModifierValues::*Field>
class GSwitchModifier : public GLevelModifier {
public:
    explicit GSwitchModifier(const c8* typeName) : GLevelModifier(typeName, EK_SWITCH) {}
    // A strict test: 0, negative values and NaN switch off.
    void apply(SLevelModifierValues& values) const override { values.*Field = Value > 0.f; }
};

// The sixteen kinds, one per field.
using GMaterialDeliveryTimeModifier = GFactorModifier<&SLevelModifierValues::MaterialDeliveryTimeM>;
using GWorkerDeliveryTimeModifier = GFactorModifier<&SLevelModifierValues::WorkerDeliveryTimeM>;
using GGoldDeliveryTimeModifier = GFactorModifier<&SLevelModifierValues::GoldDeliveryTimeM>;
using GMaterialPriceModifier = GFactorModifier<&SLevelModifierValues::MaterialPriceM>;
using GWorkerPriceModifier = GFactorModifier<&SLevelModifierValues::WorkerPriceM>;
using GGoldModifier = GFactorModifier<&SLevelModifierValues::GoldM>;
using GWorkersCostModifier = GOffsetModifier<&SLevelModifierValues::WorkersCostA>;
using GBuildTimeModifier = GFactorModifier<&SLevelModifierValues::BuildTimeM>;
using GOnRoadTimeModifier = GFactorModifier<&SLevelModifierValues::OnRoadTimeM>;
using GCanReceiveMoneyLettersModifier = GSwitchModifier<&SLevelModifierValues::CanReceiveMoneyLetters>;
using GCanBuildingsBrokeModifier = GSwitchModifier<&SLevelModifierValues::CanBuildingsBroke>;
using GCanBuildingsFireModifier = GSwitchModifier<&SLevelModifierValues::CanBuildingsFire>;
using GGuestsCountModifier = GFactorModifier<&SLevelModifierValues::GuestsCountM>;
using GRandomResourceAppearTimeModifier = GFactorModifier<&SLevelModifierValues::RandomResourceAppearTimeM>;
using GActiveFeatureRechargingTimeModifier = GFactorModifier<&SLevelModifierValues::ActiveFeatureRechargingTimeM>;
using GCanAutoPickUpModifier = GSwitchModifier<&SLevelModifierValues::CanAutoPickUpM>;

// The modifiers of one LevelModifiers element, in document order; one
// reference each. Building configurations hold one for what a standing
// building contributes.
class GLevelModifierList : public virtual CRefCounted {
public:
    // Drops what it held, then reads the Modifier elements up to the end tag
    // "LevelModifiers" (the reader stands on its start tag). A Type outside
    // the table is logged and skipped.
    void readXml(IXMLReader& reader);

    // Applies every modifier, in order.
    void apply(SLevelModifierValues& values) const;

    core::array<core::refptr<GLevelModifier>> Modifiers;
};

// The modifiers that level actions requested: at most one per type name,
// a later request of a type replacing the value of the earlier one. Held by
// the level scene for the level's life.
class GLevelModifierRequests {
public:
    // False (and logged) for a type outside the table.
    bool request(const core::stringw& typeName, f32 value);
    void clear() { Modifiers.clear(); }

    void apply(SLevelModifierValues& values) const;

    const core::array<core::refptr<GLevelModifier>>& getModifiers() const { return Modifiers; }

private:
    core::array<core::refptr<GLevelModifier>> Modifiers;
};

// Recomputes a level's modifier values: reset, then the requests, then the
// modifiers of the standing buildings (the caller passes those of the idle,
// built buildings of the current places, in place order), then, while the
// stage is completed, the global end-of-stage modifiers. So a building's
// switch overrides a request's, and an end-of-stage switch both. The caller
// then returns broken or burning buildings to normal when the matching
// switch went off.
void recomputeLevelModifiers(SLevelModifierValues& values,
                             const GLevelModifierRequests& requests,
                             const core::array<const GLevelModifierList*>& buildingModifiers,
                             const core::array<core::refptr<GLevelModifier>>* endStageModifiers);

} // namespace qen
