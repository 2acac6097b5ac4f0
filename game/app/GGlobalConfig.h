#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/math/Vector2d.h"
#include "core/refptr.h"
#include "game/app/GConfigText.h"
#include "game/app/GLevelModifier.h"

namespace qen {

class IFileSystem;
class IXMLReader;

// One "Setting" of a per-level table: the setting chosen for the levels in
// its ranges.
struct GLevelRangeSetting {
    s32 Index = 0;
    core::stringc Name;
    SNameId NameId;
    // (Start, End) pairs of level numbers, both inclusive.
    core::array<core::vector2di> Levels;
};

// The game-wide tunable values: limits of the level list, timings of hints,
// plates, crafting and speech, the stagecoach's speeds, sound throttling in
// quest dialogues, the end-of-stage modifiers, per-level setting and music
// tables, and the number of stages of every level. Created with the defaults
// below by the game application and filled once at start-up from
// "levels/common/GlobalConfig.xml"; game code reads the fields directly.
class GGlobalConfig : public CRefCounted {
public:
    // Level folders the stage count opens at most; MaxLevelIndex is kept
    // between -1 (no level) and LargestMaxLevelIndex.
    static constexpr s32 LargestMaxLevelIndex = 999;

    // Reads the document up to the end tag "GlobalConfig", then counts the
    // stages of every level through the file system. False for a null
    // reader. A null file system counts no stage.
    bool readXml(IXMLReader* reader, IFileSystem* fileSystem);

    // The stage count of a level index; 0 outside the counted levels.
    s32 getStageCount(s32 levelIndex) const;
    // Index and Name of the first Settings entry whose ranges hold `level`;
    // 0 and the empty text when none does.
    s32 getSettingIndex(s32 level) const;
    core::stringc getSettingName(s32 level) const;
    s32 getMusicSettingIndex(s32 level) const;
    // The first entry, in list order, with a pair Start <= level <= End.
    static const GLevelRangeSetting* findSettingByLevel(const core::array<GLevelRangeSetting>& list, s32 level);

    s32 MaxLevelIndex = 29;
    s32 AllowQuestBoxFromLevel = 8;
    s32 LevelCompletedProgressBarTime = 2000;
    f32 QuestDialogueMusicThrottleValue = 1.f;  // within [0, 1]
    f32 QuestDialogueSoundsThrottleValue = 1.f; // within [0, 1]
    s32 SpeechSoundStartDelay = 200;
    s32 SpeechSoundStopDelay = 500;
    s32 AutoPickUpTime = 5000;
    SIntRange QuestHintRandomTimeRange;
    s32 QuestHintShowTime = 8000;
    s32 StageCompleteTime = -1;
    s32 ClickCountForPersonageHint = -1;
    s32 TimeToHideCraftWindow = 10000;
    s32 FeedbackFactorForTime = 250;
    s32 ShortDropTime = 990;
    s32 LongDropTime = 1620;
    f32 DistanceImpendingPointPath = 30.f;
    s32 DilizhansVelocity = 250;
    s32 DilizhansMinimumVelocity = 200;
    s32 DilizhansMaximumVelocity = 300;
    s32 DilizhansStartupTimeRange = 800;
    s32 TimeToHideAfterBuilt = 0;
    s32 HidingAfterBuiltTime = 0;
    s32 TimeToDisappearProducePlate = 0;
    s32 LimitShownPlatesCount = 1;
    s32 LimitHighlightObjectCount = 1;
    // Not read from the file.
    s32 workerRestTime = 5000;
    s32 CraftTime = 3000;
    s32 MajorOfficeExpandingTime = 2000;
    core::array<core::stringw> stageCompleteTexts;
    core::map<SNameId, core::stringw> needPersonageTexts;
    core::array<core::refptr<GLevelModifier>> endStageModifiers;
    s32 MicroTutorialShowTime = 1500;
    s32 MicroTutorialHideTime = 3000;
    s32 MicroTutorialMisclickLimit = 5;
    core::array<SNameId> NoPlaySoundWithTutorial;
    core::array<GLevelRangeSetting> Settings;
    core::array<GLevelRangeSetting> MusicSettings;
    core::array<s32> stageCounts;

private:
    void readMaxLevelIndex(const IXMLReader& reader);
    void readHints(IXMLReader& reader);
    void readEndStageModifiers(IXMLReader& reader);
    void countStages(IFileSystem* fileSystem);
};

} // namespace qen
