/*
 * Stores a font in the general content value and casts it back to the font base class when it is
 * asked for.
 */
#include "nodes/CPropertyDataFont.h"

#include "nodes/CBitmapFont.h"

namespace qen {

CPropertyDataFont::CPropertyDataFont(CContentManager* manager) : CPropertyDataContent(manager) {}

CPropertyDataFont::CPropertyDataFont(CBitmapFontBase* font) : CPropertyDataContent(nullptr) { holdContent(font); }

// The static type of `getFont()` selects the font constructor even when the pointer is null.
IPropertyData* CPropertyDataFont::clone() const { return new CPropertyDataFont(getFont()); }

CBitmapFontBase* CPropertyDataFont::getFont() const { return dynamic_cast<CBitmapFontBase*>(getContent()); }

void CPropertyDataFont::setFont(CBitmapFontBase* font) { holdContent(font); }

} // namespace qen
