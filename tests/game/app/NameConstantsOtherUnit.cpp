// A second translation unit that includes the name constants and reads them
// during its own static initialisation, before main.

#include "NameConstantsOtherUnit.h"

#include "game/app/GameNameConstants.h"

namespace qen {
namespace test {

namespace {

// Taken while this unit is initialised: the constants defined above it in
// this unit are ready by then.
const u32 GoldSeenAtStart = GameNameConstants::Gold.getId();

} // namespace

u32 otherUnitGoldAtStart() { return GoldSeenAtStart; }

const SNameId& otherUnitConstant(u32 index) {
    using namespace GameNameConstants;
    static const SNameId* const Constants[] = {&CampSetup, &TutorialWindow, &TutorialWindowTemplate, &Disabled};
    return *Constants[index];
}

} // namespace test
} // namespace qen
