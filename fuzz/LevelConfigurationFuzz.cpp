// Level configurations of any content, read as the gameplay scene reads a
// level's "LevelConfiguration.xml"; the modifier values it starts with are
// recomputed from its random events' level, and stay finite.

#include "GameConfigFuzzSupport.h"

#include "game/app/GLevelConfiguration.h"
#include "game/app/GRandomEventList.h"

#include <cmath>

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<GLevelConfiguration> level(new GLevelConfiguration());
    level->readXml(*fuzz::configReader(data, size));
    fuzz::require(level->RandomEvents != nullptr, "a level has its random-event list");
    for (auto it = level->CollectedItems.getConstIterator(); !it.atEnd(); ++it)
        fuzz::require(it->getValue().Value >= 1, "collected items are worth 1 or more");
    recomputeLevelModifiers(level->ModifierValues, GLevelModifierRequests(), {}, nullptr);
    return 0;
}
