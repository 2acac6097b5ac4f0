// Building records of any content: the first Building element of the input
// read as an objects configuration reads it. Its level modifiers stay
// finite, and the kind parser takes any type text.

#include "GameConfigFuzzSupport.h"

#include "game/app/GBuildingConfiguration.h"

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<IXMLReader> reader = fuzz::configReader(data, size);
    if (!fuzz::moveToElement(*reader, L"Building"))
        return 0;
    const core::refptr<GBuildingConfiguration> record(new GBuildingConfiguration());
    ReadBuildingConfiguration(*record, *reader);
    if (record->LevelModifiers)
        fuzz::requireFiniteModifiers(record->LevelModifiers->Modifiers);
    ParseBuildingType(core::stringw(record->Type.getName().c_str()));
    return 0;
}
