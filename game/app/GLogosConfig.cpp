/*
 * Turns the logo document into two lists that keep file order. One walk over the document hands
 * each entry to the reader of its kind, which builds a record from the current element's
 * attributes and leaves the reader where it stands. Background colours pass through a hexadecimal
 * parser that saturates instead of wrapping.
 */
#include "game/app/GLogosConfig.h"

#include "core/Log.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigText.h"
#include "game/app/GConfigXml.h"

namespace qen {

namespace {

// A value above this has no room for one more hexadecimal digit.
constexpr u32 LargestBeforeLastDigit = 0x0FFFFFFFu;

s32 hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

SLogoEntry readLogo(const IXMLReader& reader) {
    SLogoEntry logo;
    logo.Image = attributeNarrow(reader, L"Image");
    logo.Time = reader.getAttributeValueAsInt(L"Time", SLogoEntry::DefaultTime);
    // An absent attribute keeps the default of true, while a present one with another text, such
    // as "1", makes the logo unskippable.
    if (const core::stringw* skippable = findAttribute(reader, L"Skippable"))
        logo.Skippable = *skippable == L"true";
    logo.Stretched = attributeIs(reader, L"Stretched", L"true");
    if (const core::stringw* color = findAttribute(reader, L"BgColor"))
        logo.BgColor = parseHexColor(*color);
    return logo;
}

SMMLogoEntry readLinkLogo(const IXMLReader& reader) {
    SMMLogoEntry logo;
    logo.Image = attributeNarrow(reader, L"Image");
    // The position comes through the range parser: Min becomes x and Max becomes y.
    const SFloatRange position = parseFloatRange(attributeText(reader, L"Pos"));
    logo.Pos = core::vector2df(position.Min, position.Max);
    logo.URL = attributeNarrow(reader, L"URL");
    return logo;
}

} // namespace

u32 parseHexColor(const core::stringw& text) {
    u32 value = 0;
    for (u32 i = 0; i < text.size(); ++i) {
        const s32 digit = hexDigit(text[i]);
        if (digit < 0)
            break;
        // Tested before multiplying: 0x0FFFFFFF can still take a digit and reaches at most
        // 0xFFFFFFFF, but 0x10000000 times 16 would wrap to 0.
        if (value > LargestBeforeLastDigit)
            return 0xFFFFFFFFu;
        value = value * 16 + static_cast<u32>(digit);
    }
    return value;
}

bool GLogosConfig::readXml(IXMLReader* reader) {
    if (!reader) {
        core::log(ELL_ERROR, "Logos configuration: no document to read");
        return false;
    }
    GElementWalk walk(*reader, L"Logos");
    while (walk.next()) {
        if (walk.isElement(L"Logo"))
            logos.push_back(readLogo(*reader));
        else if (walk.isElement(L"MMLogo"))
            linkLogos.push_back(readLinkLogo(*reader));
    }
    return true;
}

} // namespace qen
