#pragma once

#include "content/CPropertyDataContent.h"
#include "content/ContentTypes.h"
#include "core/properties/PropertyValueTraits.h"

namespace qen {

class ISound;

// A property value holding a sound ("sound", type id 16): its text is the
// sound file's path, loaded as "isnd" content. It does not blend: an
// animation switches to the end sound at its end.
class CPropertyDataSound : public CPropertyDataContent {
    QEN_PROPERTY_DATA_REFLECTION(EPT_SOUND, L"sound", L"CPropertyDataSound")

    // An empty value whose text the manager will load.
    explicit CPropertyDataSound(CContentManager* manager = nullptr);
    // A value holding the sound (grabbed; null allowed) with its manager.
    explicit CPropertyDataSound(ISound* sound);

    // The same sound; without one, no manager.
    IPropertyData* clone() const override;
    // An empty or unloadable text clears the value.
    void fromStringW(const core::stringw& text) override { loadContent(ECT_SOUND, text); }
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override {
        return interpolateBySwitch(to, out, t);
    }

    ISound* getSound() const;
    void setSound(ISound* sound);
};

// Sounds travel as sound values; any other value gives none.
template <>
struct PropertyValueTraits<ISound*> {
    using ValueClass = CPropertyDataSound;

    static ISound* read(const IPropertyData* value) {
        const auto* typed = propertyCast<CPropertyDataSound>(value);
        return typed ? typed->getSound() : nullptr;
    }

    static core::refptr<IPropertyData> make(ISound* sound) {
        return core::refptr<IPropertyData>(new CPropertyDataSound(sound));
    }
};

} // namespace qen
