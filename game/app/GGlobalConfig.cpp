/*
 * Fills the game-wide configuration from one XML document and answers look-ups on it. readXml
 * walks the elements once: a name found in the two tables of plain settings is stored straight
 * into its field, and the remaining known names have a branch of their own. A field without an
 * element in the document keeps the value it had. Stages are counted only after the walk, because
 * the count needs the final MaxLevelIndex. The getters search the filled lists, so they give 0 or
 * an empty text until readXml has run.
 */
#include "game/app/GGlobalConfig.h"

#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"

namespace qen {

namespace {

// MaxLevelIndex -1: no level at all.
constexpr s64 SmallestMaxLevelIndex = -1;

// Ties an element name to the field it fills. Field is a pointer to member, so one loop can write
// any of these fields, and a further s32 setting needs only a new row.
struct SIntSetting {
    const wchar_t* Name;
    s32 GGlobalConfig::*Field;
};

struct SFloatSetting {
    const wchar_t* Name;
    f32 GGlobalConfig::*Field;
    bool UnitInterval; // clamped to [0, 1]
};

// The plain settings, each an element whose "Value" holds the number.
const SIntSetting IntSettings[] = {
    {L"AllowQuestBoxFromLevel", &GGlobalConfig::AllowQuestBoxFromLevel},
    {L"LevelCompletedProgressBarTime", &GGlobalConfig::LevelCompletedProgressBarTime},
    {L"DilizhansVelocity", &GGlobalConfig::DilizhansVelocity},
    {L"DilizhansMaximumVelocity", &GGlobalConfig::DilizhansMaximumVelocity},
    {L"DilizhansMinimumVelocity", &GGlobalConfig::DilizhansMinimumVelocity},
    {L"DilizhansStartupTimeRange", &GGlobalConfig::DilizhansStartupTimeRange},
    {L"TimeToHideAfterBuilt", &GGlobalConfig::TimeToHideAfterBuilt},
    {L"HidingAfterBuiltTime", &GGlobalConfig::HidingAfterBuiltTime},
    {L"TimeToDisappearProducePlate", &GGlobalConfig::TimeToDisappearProducePlate},
    {L"LimitShownPlatesCount", &GGlobalConfig::LimitShownPlatesCount},
    {L"LimitHighlightObjectCount", &GGlobalConfig::LimitHighlightObjectCount},
    {L"SpeechSoundStartDelay", &GGlobalConfig::SpeechSoundStartDelay},
    {L"SpeechSoundStopDelay", &GGlobalConfig::SpeechSoundStopDelay},
    {L"AutoPickUpTime", &GGlobalConfig::AutoPickUpTime},
    {L"ClickCountForPersonageHint", &GGlobalConfig::ClickCountForPersonageHint},
    {L"TimeToHideCraftWindow", &GGlobalConfig::TimeToHideCraftWindow},
    {L"FeedbackFactorForTime", &GGlobalConfig::FeedbackFactorForTime},
    {L"ShortDropTime", &GGlobalConfig::ShortDropTime},
    {L"LongDropTime", &GGlobalConfig::LongDropTime},
    {L"CraftTime", &GGlobalConfig::CraftTime},
    {L"MajorOfficeExpandingTime", &GGlobalConfig::MajorOfficeExpandingTime},
    {L"MicroTutorialShowTime", &GGlobalConfig::MicroTutorialShowTime},
    {L"MicroTutorialHideTime", &GGlobalConfig::MicroTutorialHideTime},
    {L"MicroTutorialMisclickLimit", &GGlobalConfig::MicroTutorialMisclickLimit},
};

// The third column marks the throttle values, which must stay within [0, 1]; the distance is
// stored as read.
const SFloatSetting FloatSettings[] = {
    {L"QuestDialogueMusicThrottleValue", &GGlobalConfig::QuestDialogueMusicThrottleValue, true},
    {L"QuestDialogueSoundsThrottleValue", &GGlobalConfig::QuestDialogueSoundsThrottleValue, true},
    {L"DistanceImpendingPointPath", &GGlobalConfig::DistanceImpendingPointPath, false},
};

// Examples: -0.5 gives 0, 1.7 gives 1, and 0.3 stays as it is.
f32 clampToUnit(f32 value) { return value < 0.f ? 0.f : (value > 1.f ? 1.f : value); }

// Returns true when the element was one of the plain settings and is dealt with, so that readXml
// can go on to the next element without trying its other branches.
bool readPlainSetting(GGlobalConfig& config, const IXMLReader& reader) {
    const core::stringw& name = reader.getNodeName();
    for (const SIntSetting& setting : IntSettings) {
        if (name == setting.Name) {
            config.*setting.Field = valueInt(reader);
            return true;
        }
    }
    for (const SFloatSetting& setting : FloatSettings) {
        if (name == setting.Name) {
            const f32 value = valueFloat(reader);
            config.*setting.Field = setting.UnitInterval ? clampToUnit(value) : value;
            return true;
        }
    }
    return false;
}

// Settings and MusicSettings: the list is replaced by the Setting elements,
// each with its Levels ranges.
void readRangeSettings(core::array<GLevelRangeSetting>& list, IXMLReader& reader) {
    // Cleared first, so a second element of the same name replaces the earlier list instead of
    // adding to it.
    list.clear();
    // A copy of the name, since the reader moves on to other nodes while the walk still has to
    // recognise the end of this list.
    const core::stringw listName = reader.getNodeName();
    GElementWalk walk(reader, listName.c_str());
    while (walk.next()) {
        if (!walk.isElement(L"Setting"))
            continue;
        // A fresh entry for each Setting, so no ranges carry over from the one before. An entry
        // without Levels is still added, but findSettingByLevel can never return it.
        GLevelRangeSetting setting;
        setting.Index = attributeInt(reader, L"Index");
        setting.Name = attributeNarrow(reader, L"Name");
        setting.NameId = SNameId(setting.Name);
        // The inner walk uses the same reader and consumes this Setting's content; the outer walk
        // then continues behind it.
        GElementWalk levels(reader, L"Setting");
        while (levels.next()) {
            if (levels.isElement(L"Levels"))
                setting.Levels.push_back(core::vector2di(attributeInt(reader, L"Start"), attributeInt(reader, L"End")));
        }
        list.push_back(setting);
    }
}

// The "Stage" elements of one level configuration, nested ones included.
s32 countStageElements(IXMLReader& reader) {
    s32 count = 0;
    GElementWalk walk(reader, L"Level");
    while (walk.next()) {
        if (walk.isElement(L"Stage"))
            ++count;
    }
    return count;
}

} // namespace

// A null reader changes nothing and gives false. Otherwise the result is true, even if the
// document held none of the known elements or some values had to be corrected.
bool GGlobalConfig::readXml(IXMLReader* reader, IFileSystem* fileSystem) {
    if (!reader) {
        core::log(ELL_ERROR, "Global configuration: no document to read");
        return false;
    }
    GElementWalk walk(*reader, L"GlobalConfig");
    while (walk.next()) {
        // The element test comes first, so the tables are searched for elements only. A plain
        // setting is already stored by the time the condition is true.
        if (!walk.isElement() || readPlainSetting(*this, *reader))
            continue;
        if (walk.isElement(L"MaxLevelIndex")) {
            readMaxLevelIndex(*reader);
        } else if (walk.isElement(L"QuestHint")) {
            QuestHintRandomTimeRange =
                parseRandomRange(attributeText(*reader, L"RandomTimeRange"), "QuestHint RandomTimeRange");
            QuestHintShowTime = attributeInt(*reader, L"ShowTime");
        } else if (walk.isElement(L"Hints")) {
            readHints(*reader);
        } else if (walk.isElement(L"EndStageComplete")) {
            readEndStageModifiers(*reader);
        } else if (walk.isElement(L"Settings")) {
            readRangeSettings(Settings, *reader);
        } else if (walk.isElement(L"MusicSettings")) {
            readRangeSettings(MusicSettings, *reader);
        } else if (walk.isElement(L"NoPlaySoundWithTutorial")) {
            NoPlaySoundWithTutorial = parseNameList(valueText(*reader));
        }
    }
    // MaxLevelIndex may stand anywhere in the document, so counting inside the loop could use a
    // value that a later element still changes.
    countStages(fileSystem);
    return true;
}

// A missing Value is read as 0, which means one level. Examples: 5000 becomes 999, and -7 becomes
// -1, which is no level.
void GGlobalConfig::readMaxLevelIndex(const IXMLReader& reader) {
    // Read wide and clamped: the index sizes the stage table and the number
    // of level files opened at start.
    const s64 value = reader.getAttributeValueAsInt64(L"Value", 0);
    // Tested before narrowing to s32: 4294967297 would wrap to 1 and look valid, while here it is
    // clamped to 999.
    if (value < SmallestMaxLevelIndex || value > LargestMaxLevelIndex) {
        const s64 clamped = value < SmallestMaxLevelIndex ? SmallestMaxLevelIndex : LargestMaxLevelIndex;
        core::log(ELL_WARNING,
                  "Global configuration: MaxLevelIndex %lld is outside %lld..%d, taken as %lld",
                  static_cast<long long>(value),
                  static_cast<long long>(SmallestMaxLevelIndex),
                  LargestMaxLevelIndex,
                  static_cast<long long>(clamped));
        MaxLevelIndex = static_cast<s32>(clamped);
        return;
    }
    MaxLevelIndex = static_cast<s32>(value);
}

// Texts are added to those of an earlier Hints element.
void GGlobalConfig::readHints(IXMLReader& reader) {
    GElementWalk walk(reader, L"Hints");
    while (walk.next()) {
        if (walk.isElement(L"StageComplete")) {
            StageCompleteTime = attributeInt(reader, L"Time");
        } else if (walk.isElement(L"Text")) {
            stageCompleteTexts.push_back(valueText(reader));
        } else if (walk.isElement(L"NeedPersonage")) {
            // An entry without a name is ignored, as there would be no key to find its text by. A
            // repeated name replaces the earlier text, unlike the Text elements, which pile up.
            const core::stringw& name = attributeText(reader, L"Name");
            if (!name.empty())
                needPersonageTexts[nameIdOf(name)] = valueText(reader);
        }
    }
}

// A later EndStageComplete element replaces the modifiers of an earlier one.
void GGlobalConfig::readEndStageModifiers(IXMLReader& reader) {
    // Used when an Action has no Value; for a factor this is the neutral value.
    constexpr f32 DefaultRequestValue = 1.f;
    endStageModifiers.clear();
    GElementWalk walk(reader, L"EndStageComplete");
    while (walk.next()) {
        if (!walk.isElement(L"Action") || !attributeIs(reader, L"Type", L"LevelModifierRequest"))
            continue;
        const core::stringw& type = attributeText(reader, L"Modifier");
        // The type text decides which class is created. An unknown one gives null and costs only
        // this Action; the walk goes on with the next.
        core::refptr<GLevelModifier> modifier(GLevelModifier::create(type));
        if (!modifier) {
            core::log(ELL_WARNING,
                      "Global configuration: end-of-stage modifier of unknown type \"%s\" skipped",
                      core::stringc(type).c_str());
            continue;
        }
        // setValue may correct the number to what the modifier's kind allows, so the stored value
        // can differ from the one in the document.
        modifier->setValue(reader.getAttributeValueAsFloat(L"Value", DefaultRequestValue));
        endStageModifiers.push_back(modifier);
    }
}

// Fills stageCounts with one entry per level, at the position of its level index. It opens a file
// for each level, so its cost grows with MaxLevelIndex.
void GGlobalConfig::countStages(IFileSystem* fileSystem) {
    // Cleared before the file system is checked, so without one getStageCount gives 0 for every
    // level instead of counts from an earlier read.
    stageCounts.clear();
    if (!fileSystem) {
        core::log(ELL_WARNING, "Global configuration: no file system, no stage counted");
        return;
    }
    // Added in 64 bits so that the + 1 cannot overflow. The default 29 gives 30 levels, and -1
    // gives 0, so the loop does not run.
    const s64 levelCount = static_cast<s64>(MaxLevelIndex) + 1;
    for (s64 index = 0; index < levelCount; ++index) {
        core::stringw path(L"levels/level");
        // Indices start at 0 but folders at 1: index 0 opens levels/level1, index 29
        // levels/level30.
        path += static_cast<int>(index + 1);
        path += L"/LevelConfiguration.xml";
        core::refptr<IXMLReader> level(fileSystem->createXMLReader(path));
        // A level whose file cannot be opened still gets an entry, 0. Skipping it would shift the
        // counts of all later levels by one.
        stageCounts.push_back(level ? countStageElements(*level) : 0);
    }
}

// With 30 counted levels, 29 is the last index with an entry and 30 gives 0. The same 0 is
// returned for a level without stages or without a readable file, so callers cannot tell these
// cases apart.
s32 GGlobalConfig::getStageCount(s32 levelIndex) const {
    if (levelIndex < 0 || static_cast<u32>(levelIndex) >= stageCounts.size())
        return 0;
    return stageCounts[static_cast<u32>(levelIndex)];
}

// Where ranges overlap, list order decides: with 1 to 10 in the first entry and 5 to 20 in the
// second, level 7 finds the first. A range whose Start is above its End holds no level. The
// pointer leads into the list, so it must not be kept once the list is cleared or refilled.
const GLevelRangeSetting* GGlobalConfig::findSettingByLevel(const core::array<GLevelRangeSetting>& list, s32 level) {
    for (const GLevelRangeSetting& setting : list) {
        for (const core::vector2di& range : setting.Levels) {
            if (range.x <= level && level <= range.y)
                return &setting;
        }
    }
    return nullptr;
}

// 0 may also be the Index of a real entry, so it does not prove that no range matched.
s32 GGlobalConfig::getSettingIndex(s32 level) const {
    const GLevelRangeSetting* setting = findSettingByLevel(Settings, level);
    return setting ? setting->Index : 0;
}

// Returns the name by value, so it stays usable after the list has changed.
core::stringc GGlobalConfig::getSettingName(s32 level) const {
    const GLevelRangeSetting* setting = findSettingByLevel(Settings, level);
    return setting ? setting->Name : core::stringc();
}

// Same search as getSettingIndex, but in the separate music list; the two can divide the levels
// differently.
s32 GGlobalConfig::getMusicSettingIndex(s32 level) const {
    const GLevelRangeSetting* setting = findSettingByLevel(MusicSettings, level);
    return setting ? setting->Index : 0;
}

} // namespace qen
