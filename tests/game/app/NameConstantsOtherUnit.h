#pragma once

#include "core/containers/SNameId.h"

namespace qen {
namespace test {

// What the other unit saw of "Gold" during its static initialisation.
u32 otherUnitGoldAtStart();
// CampSetup, TutorialWindow, TutorialWindowTemplate and Disabled as the other
// unit reaches them.
const SNameId& otherUnitConstant(u32 index);

} // namespace test
} // namespace qen
