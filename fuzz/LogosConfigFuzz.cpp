// Logo sequences of any content, read as the start-up reads
// "logos/Logos.xml", once and then a second time after the first, as the
// reader appends.

#include "GameConfigFuzzSupport.h"

#include "game/app/GLogosConfig.h"

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<GLogosConfig> logos(new GLogosConfig());
    fuzz::require(logos->readXml(fuzz::configReader(data, size).get()), "a document reads");
    const u32 first = logos->logos.size() + logos->linkLogos.size();
    logos->readXml(fuzz::configReader(data, size).get());
    fuzz::require(logos->logos.size() + logos->linkLogos.size() == 2 * first, "a second reading appends as much");
    return 0;
}
