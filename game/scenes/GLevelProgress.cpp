/*
 * Converts between a level's end and the progress kept in the player's profile. levelOutcomeOf
 * condenses the stage results into bits and a rank, and recordLevelOutcome merges these into three
 * text lists indexed by level. Each list is parsed, padded, changed at one entry and joined again
 * before the profile is saved.
 */
#include "game/scenes/GLevelProgress.h"

#include "core/math/Rounding.h"
#include "device/profiles/CProfile.h"
#include "game/app/GSettings.h"

#include <cwchar>

namespace qen {

namespace {

constexpr const c8* RanksAdventureKey = "LevelsRanksAdventure";
constexpr const c8* RanksHeroicKey = "LevelsRanksHeroic";
constexpr const c8* StagesKey = "LevelsStages";
// Ranks compare by size: 0 is the padding for a level without a result, 1 a level ended with
// stages missed, 2 the best.
constexpr s32 FullRank = 2;

bool startsNumber(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'-'; }

// The list setting, padded with 0 to hold the entry `index`.
core::array<s32> readList(const CProfile& profile, const c8* key, s32 index) {
    core::array<s32> values;
    if (core::refptr<IPropertyData> value = profile.get(key))
        values = parseLevelList(value->toStringW());
    // "2;1" read for index 3 becomes 2, 1, 0, 0, and a missing setting becomes all zeros. The
    // index must not be negative, which recordLevelOutcome ensures.
    while (static_cast<s32>(values.size()) <= index)
        values.push_back(0);
    return values;
}

} // namespace

// Empty entries are dropped, not read as 0: "2;;1" gives 2, 1, so later values move forward. "1.9"
// gives 1.
core::array<s32> parseLevelList(const core::stringw& text) {
    core::array<s32> values;
    const wchar_t* cursor = text.c_str();
    while (*cursor) {
        if (!startsNumber(*cursor)) {
            ++cursor;
            continue;
        }
        wchar_t* end = nullptr;
        const f64 number = std::wcstod(cursor, &end);
        values.push_back(core::saturatingTruncate(number));
        // A lone '-' reads as 0 and is passed over.
        cursor = end > cursor ? end : cursor + 1;
    }
    return values;
}

// An empty array gives an empty text, which parseLevelList turns back into an empty array.
core::stringw joinLevelList(const core::array<s32>& values) {
    core::stringw text;
    for (u32 i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += L";";
        text += core::stringw(values[i]);
    }
    return text;
}

SLevelOutcome
levelOutcomeOf(s32 levelIndex, const core::array<bool>& stageResults, u32 stageCount, bool heroic, bool clockOn) {
    SLevelOutcome outcome;
    outcome.LevelIndex = levelIndex;
    outcome.Heroic = heroic;
    outcome.ClockOn = clockOn;
    // Results of true, false, true set bits 0 and 2, so StageBits is 5 and passed is 2. With 3
    // stages that earns rank 1. A stage count of 0 earns the full rank.
    u32 passed = 0;
    // The bits of a u32 hold the first 32 stages; no level has more.
    for (u32 i = 0; i < stageResults.size() && i < 32; ++i) {
        if (!stageResults[i])
            continue;
        outcome.StageBits |= 1u << i;
        ++passed;
    }
    outcome.Rank = passed >= stageCount ? FullRank : 1;
    return outcome;
}

void recordLevelOutcome(CProfile& profile, const SLevelOutcome& outcome) {
    const s32 index = outcome.LevelIndex;
    if (index < 0)
        return;
    // True only when the level lies beyond the newest one recorded, so a replay leaves all three
    // settings alone. GLevelCompletedScene::finish relies on "LevelIndex" being one ahead
    // afterwards.
    if (getSettingInt(&profile, "MaxUnlockedLevelIndex") < index) {
        setSettingInt(&profile, "MaxUnlockedLevelIndex", index);
        setSettingInt(&profile, "LevelIndex", index + 1);
        setSettingInt(&profile, "FirstPassedLevelNum", index);
    }
    // The mode that was not played gets 0, which can't raise its stored rank below.
    s32 adventure = outcome.Heroic ? 0 : outcome.Rank;
    s32 heroic = outcome.Heroic ? outcome.Rank : 0;
    // Without a clock the heroic list gains nothing, even for a heroic run.
    if (!outcome.ClockOn) {
        adventure = FullRank;
        heroic = 0;
    }
    core::array<s32> adventureRanks = readList(profile, RanksAdventureKey, index);
    core::array<s32> heroicRanks = readList(profile, RanksHeroicKey, index);
    core::array<s32> stages = readList(profile, StagesKey, index);
    if (adventure > adventureRanks[index])
        adventureRanks[index] = adventure;
    if (heroic > heroicRanks[index])
        heroicRanks[index] = heroic;
    // The union is made unsigned so that bit 31 can be used. Such an entry is stored as a negative
    // number, and parseLevelList accepts its '-'.
    stages[index] = static_cast<s32>(static_cast<u32>(stages[index]) | outcome.StageBits);
    profile.setStringW(RanksAdventureKey, joinLevelList(adventureRanks));
    profile.setStringW(RanksHeroicKey, joinLevelList(heroicRanks));
    profile.setStringW(StagesKey, joinLevelList(stages));
    profile.save();
}

} // namespace qen
