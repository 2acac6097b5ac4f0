#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/math/Vector2d.h"

namespace qen {

class IXMLReader;

// One logo picture of the opening sequence. An attribute the file leaves
// out takes the default the logos scene is built around: shown for a
// second, skippable, centred at its own size on white.
struct SLogoEntry {
    static constexpr s32 DefaultTime = 1000;
    static constexpr u32 DefaultBgColor = 0xFFFFFFFFu;

    core::stringc Image;    // content path of the picture
    s32 Time = DefaultTime; // milliseconds
    bool Skippable = true;
    bool Stretched = false;
    u32 BgColor = DefaultBgColor; // ARGB
};

// A link logo: a picture at a position with an address. Read and held; the
// game shows none.
struct SMMLogoEntry {
    core::stringc Image;
    core::vector2df Pos;
    core::stringc URL;
};

// The logo sequence shown before the main menu, read from "logos/Logos.xml"
// at start-up and consumed from the front by the logos scene. Owned by the
// game application.
class GLogosConfig : public virtual CRefCounted {
public:
    // Appends the document's Logo and MMLogo entries, in file order, up to
    // the end tag "Logos". False for a null reader.
    bool readXml(IXMLReader* reader);

    core::array<SLogoEntry> logos;
    core::array<SMMLogoEntry> linkLogos;
};

// The ARGB value of a hexadecimal text: digits up to the first other
// character; a value that would pass 32 bits gives 0xFFFFFFFF.
u32 parseHexColor(const core::stringw& text);

} // namespace qen
