#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"

namespace qen {

class CProfile;

// How a level ended, as its end writes it into the player's progress.
struct SLevelOutcome {
    // The index of the level just played (the profile's "LevelIndex").
    s32 LevelIndex = 0;
    // Bit i: stage i was finished in time.
    u32 StageBits = 0;
    // 2 when every stage was finished in time, else 1.
    s32 Rank = 1;
    bool Heroic = false;
    // A level without a clock always earns the full adventure rank.
    bool ClockOn = true;
};

// The numbers of a list setting ("2;1;0"): every run that begins with a
// digit or '-' is read as a number (through a float, truncated); whatever
// lies between numbers is passed over.
core::array<s32> parseLevelList(const core::stringw& text);
// The numbers joined by ';', without a trailing separator.
core::stringw joinLevelList(const core::array<s32>& values);

// The outcome of a level from the per-stage results (true: in time) and the
// number of timed stages the level has.
SLevelOutcome
levelOutcomeOf(s32 levelIndex, const core::array<bool>& stageResults, u32 stageCount, bool heroic, bool clockOn);

// Writes the outcome into the profile and saves it at once: the next level
// is unlocked when this one was the newest ("MaxUnlockedLevelIndex",
// "LevelIndex", "FirstPassedLevelNum"), and the level's entries of
// "LevelsRanksAdventure", "LevelsRanksHeroic" and "LevelsStages" take the
// larger rank and the union of the stage bits, so that a replay never
// lowers what an earlier run earned.
void recordLevelOutcome(CProfile& profile, const SLevelOutcome& outcome);

} // namespace qen
