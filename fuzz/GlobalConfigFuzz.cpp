// Global configurations of any content, with the level files whose stages
// it counts: the input is "levels/common/GlobalConfig.xml", and each line
// "=== <name>" starts a further file (as a rule
// "levels/level<N>/LevelConfiguration.xml"). Whatever the bytes, the level
// index stays in its range, one stage count stands for every level, the
// throttles stay within 0 and 1 and the end-of-stage modifiers finite.

#include "GameConfigFuzzSupport.h"

#include "game/app/GGlobalConfig.h"

#include <string>
#include <utility>

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<test::MemoryFileSystem> files(new test::MemoryFileSystem());
    const auto parts =
        fuzz::splitFiles(std::string(reinterpret_cast<const char*>(data), size), L"levels/common/GlobalConfig.xml");
    for (const auto& part : parts)
        files->add(part.first, part.second);
    const core::refptr<IXMLReader> reader(files->createXMLReader(core::stringw(parts.front().first.c_str())));
    const core::refptr<GGlobalConfig> config(new GGlobalConfig());
    fuzz::require(config->readXml(reader.get(), files.get()), "a document reads");

    fuzz::require(config->MaxLevelIndex >= -1 && config->MaxLevelIndex <= GGlobalConfig::LargestMaxLevelIndex,
                  "the level index stays in its range");
    fuzz::require(config->stageCounts.size() == static_cast<u32>(config->MaxLevelIndex + 1),
                  "every level has its stage count");
    for (const f32 throttle : {config->QuestDialogueMusicThrottleValue, config->QuestDialogueSoundsThrottleValue})
        fuzz::require(throttle >= 0.f && throttle <= 1.f, "throttles stay within 0 and 1");
    fuzz::requireFiniteModifiers(config->endStageModifiers);
    for (s32 level = -1; level <= config->MaxLevelIndex + 1; ++level) {
        fuzz::require(config->getStageCount(level) >= 0, "stage counts are never negative");
        config->getSettingName(level);
        config->getMusicSettingIndex(level);
    }
    return 0;
}
