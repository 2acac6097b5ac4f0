// Level modifier lists of any content: the input's first LevelModifiers
// element is read, and its modifiers serve as the requests, as two standing
// buildings and as the end-of-stage modifiers of one recompute. Whatever
// the values ("1e39", "-inf", "nan"), every value read and every factor and
// offset recomputed stays finite.

#include "GameConfigFuzzSupport.h"

#include <cmath>

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<IXMLReader> reader = fuzz::configReader(data, size);
    if (!fuzz::moveToElement(*reader, L"LevelModifiers"))
        return 0;
    const core::refptr<GLevelModifierList> list(new GLevelModifierList());
    list->readXml(*reader);
    fuzz::requireFiniteModifiers(list->Modifiers);

    GLevelModifierRequests requests;
    for (const core::refptr<GLevelModifier>& modifier : list->Modifiers)
        requests.request(core::stringw(modifier->getTypeName()), modifier->getValue());
    core::array<const GLevelModifierList*> buildings;
    buildings.push_back(list.get());
    buildings.push_back(list.get());
    SLevelModifierValues values;
    recomputeLevelModifiers(values, requests, buildings, &list->Modifiers);
    for (const f32 number : {values.MaterialDeliveryTimeM,
                             values.WorkerDeliveryTimeM,
                             values.GoldDeliveryTimeM,
                             values.MaterialPriceM,
                             values.WorkerPriceM,
                             values.GoldM,
                             values.WorkersCostA,
                             values.BuildTimeM,
                             values.OnRoadTimeM,
                             values.GuestsCountM,
                             values.RandomResourceAppearTimeM,
                             values.ActiveFeatureRechargingTimeM})
        fuzz::require(std::isfinite(number), "a recompute gives finite values");
    return 0;
}
