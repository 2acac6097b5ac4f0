#pragma once

// What the fuzz targets of the game's configuration readers share: a reader
// over the fuzzer's bytes, and the check that level modifiers keep their
// factors and offsets finite.

#include "FuzzSupport.h"

#include "core/xml/IXMLReader.h"
#include "game/app/GLevelModifier.h"

#include "game/app/ConfigTestSupport.h"

#include <cmath>
#include <string>

namespace qen {
namespace fuzz {

inline core::refptr<IXMLReader> configReader(const uint8_t* data, size_t size) {
    return test::xmlReader(std::string(reinterpret_cast<const char*>(data), size));
}

// Moves the reader onto the first start tag of that name; false when the
// document has none.
inline bool moveToElement(IXMLReader& reader, const wchar_t* name) {
    while (reader.read()) {
        if (reader.getNodeType() == EXNT_ELEMENT && reader.getNodeName() == name)
            return true;
    }
    return false;
}

// Factors and offsets; a switch only asks whether its value is above 0.
inline void requireFiniteModifiers(const core::array<core::refptr<GLevelModifier>>& modifiers) {
    for (const core::refptr<GLevelModifier>& modifier : modifiers)
        require(modifier->getKind() == GLevelModifier::EK_SWITCH ||
                    std::isfinite(modifier->getValue()) &&
                        std::fabs(modifier->getValue()) <= GLevelModifier::MaxMagnitude,
                "level modifier values stay finite and in range");
}

} // namespace fuzz
} // namespace qen
