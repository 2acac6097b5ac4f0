// Worker kinds of any content: the first Worker element of the input read
// as an objects configuration reads it, twice into one description (a
// second reading starts from empty directions).

#include "GameConfigFuzzSupport.h"

#include "game/app/GWorkerDescription.h"

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<GWorkerDescription> worker(new GWorkerDescription());
    u32 firstCount = 0;
    for (int reading = 0; reading < 2; ++reading) {
        const core::refptr<IXMLReader> reader = fuzz::configReader(data, size);
        if (!fuzz::moveToElement(*reader, L"Worker"))
            return 0;
        worker->readXml(*reader);
        if (reading == 0)
            firstCount = worker->AvailableDirections.size();
    }
    fuzz::require(worker->AvailableDirections.size() == firstCount, "a second reading gives the same directions");
    return 0;
}
