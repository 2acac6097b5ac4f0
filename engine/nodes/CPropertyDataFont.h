#pragma once

#include "content/CPropertyDataContent.h"
#include "content/ContentTypes.h"
#include "core/properties/PropertyValueTraits.h"

namespace qen {

class CBitmapFontBase;

// A property value holding a font ("font", type id 15): its text is the
// font file's path, loaded as "font" content. It does not blend: an
// animation switches to the end font at its end.
class CPropertyDataFont : public CPropertyDataContent {
    QEN_PROPERTY_DATA_REFLECTION(EPT_FONT, L"font", L"CPropertyDataFont")

    // An empty value whose text the manager will load.
    explicit CPropertyDataFont(CContentManager* manager = nullptr);
    // A value holding the font (grabbed; null allowed) with its manager.
    explicit CPropertyDataFont(CBitmapFontBase* font);

    // The same font; without one, no manager.
    IPropertyData* clone() const override;
    // An empty or unloadable text clears the value.
    void fromStringW(const core::stringw& text) override { loadContent(ECT_FONT, text); }
    bool interpolate(const IPropertyData* to, IPropertyData* out, f32 t) const override {
        return interpolateBySwitch(to, out, t);
    }

    CBitmapFontBase* getFont() const;
    void setFont(CBitmapFontBase* font);
};

// Fonts travel as font values; any other value gives none.
template <>
struct PropertyValueTraits<CBitmapFontBase*> {
    using ValueClass = CPropertyDataFont;

    static CBitmapFontBase* read(const IPropertyData* value) {
        const auto* typed = propertyCast<CPropertyDataFont>(value);
        return typed ? typed->getFont() : nullptr;
    }

    static core::refptr<IPropertyData> make(CBitmapFontBase* font) {
        return core::refptr<IPropertyData>(new CPropertyDataFont(font));
    }
};

} // namespace qen
