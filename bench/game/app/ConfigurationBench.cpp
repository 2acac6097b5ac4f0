// Reading the whole configuration of a 30-level game, as start-up and the
// level loads do, against a pugixml DOM parse of the same files.
//
// The files are generated here and held in memory: the global configuration
// (whose reading also counts the stages of every level), the logos, the
// three objects configuration documents and 30 level configurations. Our
// half reads every record through the engine's XML reader, building the
// reader (which copies and converts each text) included; pugixml's half
// parses each file into a tree and pulls the same summary out of it. Both
// halves must agree on the summary: stages, building templates, worker
// kinds, work states, logos, random events and the summed starting stock.

#include "core/io/CFileSystem.h"
#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GLogosConfig.h"
#include "game/app/GObjectsConfiguration.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#if defined(QEN_BENCH_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif

using qen::s32;
using qen::s64;
using qen::u32;
using qen::bench::PairTimer;

namespace {

// The global configuration states its highest level index as the literal 29, one less than this,
// so the two have to change together.
constexpr u32 kLevelCount = 30;
constexpr u32 kBuildingKinds = 12;
constexpr u32 kUpgradeLevels = 3;
constexpr u32 kStagesPerLevel = 3;

const char* const kResources[] = {"Materials", "Gold", "Stone", "Food"};

// Fills up to three numbers into a pattern; arguments that the pattern does not use are ignored.
// Results are cut at 2047 characters, so long documents are put together from several calls. A
// literal percent sign must be doubled here, while text appended without this function uses a
// single one.
std::string format(const char* pattern, u32 a, u32 b = 0, u32 c = 0) {
    char text[2048];
    std::snprintf(text, sizeof(text), pattern, a, b, c);
    return text;
}

// Used both for the keys of gameFiles() and for the lookups, so the two cannot drift apart.
std::wstring levelPath(u32 level) { return L"levels/level" + std::to_wstring(level) + L"/LevelConfiguration.xml"; }

std::string makeGlobalConfig() {
    // The leading three bytes are the UTF-8 byte order mark. Some of the generated documents have
    // it and others do not, so both readers meet both forms.
    std::string text = "\xEF\xBB\xBF<GlobalConfig>\n"
                       "  <MaxLevelIndex Value=\"29\"/>\n  <LevelCompletedProgressBarTime Value=\"2500\"/>\n"
                       "  <QuestDialogueMusicThrottleValue Value=\"0.4\"/>\n"
                       "  <QuestHint RandomTimeRange=\"20000;30000\" ShowTime=\"8000\"/>\n"
                       "  <Hints><StageComplete Time=\"20000\"><Text Value=\"%Hint_StageDone1%\"/>"
                       "<Text Value=\"%Hint_StageDone2%\"/></StageComplete></Hints>\n"
                       "  <EndStageComplete><Action Type=\"LevelModifierRequest\" Modifier=\"WorkerDeliveryTimeM\" "
                       "Value=\"2.0\"/></EndStageComplete>\n  <Settings>\n";
    // One setting covers five levels: i = 0 gives index 0 for levels 1 to 5, and i = 25 gives
    // index 5 for levels 26 to 30. A level count that is not a multiple of five would make the
    // last range run past the final level.
    for (u32 i = 0; i < kLevelCount; i += 5)
        text += format("    <Setting Index=\"%u\"><Levels Start=\"%u\" End=\"%u\"/></Setting>\n", i / 5, i + 1, i + 5);
    text += "  </Settings>\n  <NoPlaySoundWithTutorial Value=\"Chop; Dig\"/>\n</GlobalConfig>\n";
    return text;
}

// Two Logo elements inside a Logos root; the summary must therefore count 2, not 3.
std::string makeLogos() {
    return "<Logos>\n"
           "  <Logo Image=\"logos/DemoLogo.png\" Time=\"2500\" Skippable=\"true\" Stretched=\"false\" "
           "BgColor=\"FF1E1B24\"/>\n"
           "  <Logo Image=\"logos/ToolsLogo.png\" Time=\"2000\" Skippable=\"true\" Stretched=\"false\" "
           "BgColor=\"FFF4E9D0\"/>\n</Logos>\n";
}

// Writes 12 kinds at 3 levels each, which makes 36 buildings with distinct names such as
// Kind0Level1. The names must stay distinct because the pugixml half collects them in a set, where
// a repeated name would count once.
std::string makeBuildings() {
    std::string text = "\xEF\xBB\xBF<ObjectsConfiguration>\n  <WorkDescriptions><Build Value=\"%Work_Build%\"/>"
                       "<Upgrade Value=\"%Work_Upgrade%\"/><Repair Value=\"%Work_Repair%\"/></WorkDescriptions>\n";
    for (u32 kind = 0; kind < kBuildingKinds; ++kind) {
        for (u32 level = 1; level <= kUpgradeLevels; ++level) {
            text += format("  <Building>\n    <Name Value=\"Kind%uLevel%u\"/> <Type Value=\"Produce\"/> "
                           "<Level Value=\"%u\"/> <AllowedFromLevel Value=\"1\"/>\n",
                           kind,
                           level,
                           level);
            // The top level gets no upgrade entry, since it would name a building such as
            // Kind0Level4 that is never generated.
            if (level < kUpgradeLevels)
                text += format("    <Upgrades><NextLevelName Value=\"Kind%uLevel%u\"/></Upgrades>\n", kind, level + 1);
            // The three numbers fill the display name, the build time and the upper food bound in
            // that order. Level 1 gives 5000 and 4, level 3 gives 7000 and 6.
            text += format("    <DisplayName Value=\"%%Bld_Kind%u%%\"/> <OnClickSoundCueName Value=\"ClickWood\"/>\n"
                           "    <Build><Time Value=\"%u\"/><Workers Value=\"2\"/><Food Value=\"2\"/>"
                           "<Materials Value=\"4\"/></Build>\n"
                           "    <Repair><Workers Value=\"1\"/><Materials Value=\"2\"/></Repair>\n"
                           "    <Produce ContainerCount=\"3\"></Produce>\n"
                           "    <RandomResource><TimeRange Value=\"6000;8000\"/><FoodRange Value=\"3;%u\"/>"
                           "</RandomResource>\n"
                           "    <LevelModifiers><Modifier Type=\"BuildTimeM\" Value=\"0.9\"/></LevelModifiers>\n"
                           "    <WorkerWorkStates Value=\"Build\"/>\n  </Building>\n",
                           kind,
                           4000 + 1000 * level,
                           3 + level);
        }
    }
    return text + "</ObjectsConfiguration>\n";
}

// Four workers with three animation entries each. Only the worker names enter the summary; the
// direction entries add parsing work to both halves without changing the result.
std::string makeWorkers() {
    std::string text = "<ObjectsConfiguration>\n";
    const char* const workers[] = {"Worker1", "Player1", "CharacterTroll1", "CharacterWizard1"};
    for (const char* worker : workers) {
        text += std::string("  <Worker><Name Value=\"") + worker + "\"/><TemplateID Value=\"" + worker +
                "\"/><Velocity Value=\"150\"/><MinimumVelocity Value=\"110\"/><MaximumVelocity Value=\"190\"/>\n";
        for (const char* animation : {"Build", "Chop", "Dig"})
            text += std::string("    <AvailableDirections AnimationName=\"") + animation +
                    "\" SoundCueName=\"WorkHammer\"><RightUp Value=\"false\"></RightUp><LeftUp Value=\"false\">"
                    "</LeftUp><LeftDown Value=\"false\"></LeftDown><RightDown Value=\"false\"></RightDown>"
                    "</AvailableDirections>\n";
        text += "  </Worker>\n";
    }
    return text + "</ObjectsConfiguration>\n";
}

// Worker1 has three states and CharacterTroll1 has one, so the summary finds 4 work states. The
// other two workers have no entry here and add nothing.
std::string makeStateTimes() {
    return "<ObjectsConfiguration>\n"
           "  <WorkerAction Name=\"Worker1\"><State Postfix=\"Build\" AnimTime=\"1000\" ActionTime=\"1000\"/>"
           "<State Postfix=\"Chop\" AnimTime=\"800;800;800;800\"/><State Postfix=\"Dig\" AnimTime=\"900;900;900\"/>"
           "</WorkerAction>\n"
           "  <WorkerAction Name=\"CharacterTroll1\"><State Postfix=\"Lift\" AnimTime=\"1200;1200;1200\"/>"
           "</WorkerAction>\n</ObjectsConfiguration>\n";
}

// The level number varies the worker count and the gold: level 1 starts with 3 workers and 11
// gold, level 3 with 2 workers and 13 gold. Each level also has 4 food and two random events,
// which makes 60 events over 30 levels.
std::string makeLevel(u32 level) {
    std::string text =
        format("\xEF\xBB\xBF<Level>\n  <Description Value=\"Level %u\"/>\n"
               "  <Workers Name=\"Worker1\" Value=\"%u\"/>\n  <Player Name=\"Player1\"/>\n"
               "  <IsClockOn Value=\"true\"/>\n  <ForbiddenBuildings Value=\"Kind1Level3; Kind2Level3\"/>\n"
               "  <InitPersonages><CharacterTroll1 Value=\"1\"/></InitPersonages>\n"
               "  <InitResources><Gold Value=\"%u\"/><Food Value=\"4\"/></InitResources>\n"
               "  <CollectedItem Name=\"Pie\" Time=\"3000\" Value=\"1\"><Item Name=\"Food\" Value=\"2\"/>"
               "</CollectedItem>\n"
               "  <RandomEvents><Event Type=\"OneTimeBrokenBuildingRequest\" TimeRange=\"12000;14000\" "
               "BuildingTypes=\"Kind3Level2\" PlaceNames=\"MillA\"/>"
               "<Event Type=\"RegularResourcesRequest\" PeriodRange=\"20000;30000\" "
               "MaterialsRange=\"2;4\" WaitTimeRange=\"5;8\"/></RandomEvents>\n  <Objectives>\n",
               level,
               2 + level % 3,
               10 + level);
    // Stages carry an InitResources element of their own. It sits deeper in the tree than the
    // level's starting stock and must not be added to it.
    for (u32 stage = 1; stage <= kStagesPerLevel; ++stage) {
        text += format("    <Stage Name=\"S%u\" Time=\"270\" TimeHeroic=\"200\" BuildingsGroup=\"G%u\">\n"
                       "      <InitResources><Gold Value=\"10\"/><Materials Value=\"0\"/></InitResources>\n"
                       "      <ObjectivesGroup Name=\"L%uMain\" Tutorial=\"Start.xml\">\n",
                       stage,
                       stage,
                       level);
        // Four objectives per stage, 12 per level, are there as reading work; the summary does not
        // count them.
        for (u32 objective = 0; objective < 4; ++objective)
            text += format("        <Objective Type=\"TypedHistoryActionsCount\" Name=\"O%u_%u\" Action=\"Build\" "
                           "PlaceNames=\"Tree%u\" Value=\"1\" InfoStr=\"%%Obj%%\"/>\n",
                           stage,
                           objective,
                           objective);
        text += "      </ObjectivesGroup>\n    </Stage>\n";
    }
    return text + "  </Objectives>\n</Level>\n";
}

// The whole game's configuration files by path.
const std::map<std::wstring, std::string>& gameFiles() {
    // Built on the first call and constant from then on, so the memory files can point straight
    // into these strings for the rest of the run.
    static const std::map<std::wstring, std::string> files = [] {
        std::map<std::wstring, std::string> made;
        made[L"levels/common/GlobalConfig.xml"] = makeGlobalConfig();
        made[L"logos/Logos.xml"] = makeLogos();
        // The keys come from the engine's own path table, so the documents must be stored in the
        // order in which that table lists buildings, workers and state times.
        made[qen::GObjectsConfiguration::DocumentPaths[0]] = makeBuildings();
        made[qen::GObjectsConfiguration::DocumentPaths[1]] = makeWorkers();
        made[qen::GObjectsConfiguration::DocumentPaths[2]] = makeStateTimes();
        for (u32 level = 1; level <= kLevelCount; ++level)
            made[levelPath(level)] = makeLevel(level);
        return made;
    }();
    return files;
}

// What both halves must find.
struct SSummary {
    s64 Stages = 0;
    s64 Templates = 0;
    s64 Workers = 0;
    s64 WorkStates = 0;
    s64 Logos = 0;
    s64 RandomEvents = 0;
    s64 StartingStock = 0;

    // Folds the counts into one number that the two halves can compare. The generated files give
    // 90 stages, 36 templates, 4 workers, 4 work states, 2 logos, 60 events and a stock of 30 * 14
    // + 465 = 885, so the result is 891024850. A new field needs a weight here, or a difference in
    // it goes unnoticed.
    s64 checksum() const {
        return Stages + 10 * Templates + 100 * Workers + 1000 * WorkStates + 10000 * Logos + 100000 * RandomEvents +
               1000000 * StartingStock;
    }
};

// The game's files through the file system interface, from memory.
class MemoryFileSystem : public qen::CFileSystem {
public:
    // Looks the path up exactly as written and returns null when the map has no such file.
    // Declaring this function hides the base class functions of the same name, which the using
    // declaration below brings back.
    qen::IXMLReader* createXMLReader(const qen::core::stringw& path) override {
        auto found = gameFiles().find(path.c_str());
        if (found == gameFiles().end())
            return nullptr;
        // The constructor is given a non-const pointer, hence the cast; the text itself belongs to
        // the static map. This local reference ends on return, so the caller receives the reader
        // alone.
        qen::core::refptr<qen::CMemoryFile> file(new qen::CMemoryFile(
            const_cast<char*>(found->second.data()), static_cast<s64>(found->second.size()), path, false));
        return new qen::CXMLReader(file.get());
    }
    using qen::CFileSystem::createXMLReader;
};

// Starts from new configuration objects on each call, so nothing read in one iteration carries
// over to the next. The readers are created inside the call, which puts their construction within
// the measured time.
s64 readOurs(MemoryFileSystem& files) {
    SSummary summary;
    qen::core::refptr<qen::GGlobalConfig> global(new qen::GGlobalConfig());
    qen::core::refptr<qen::IXMLReader> globalReader(files.createXMLReader(L"levels/common/GlobalConfig.xml"));
    // The file system goes along because the stage counts come from the level files, not from this
    // document. Three stages in each of 30 levels should add up to 90.
    global->readXml(globalReader.get(), &files);
    for (s32 count : global->stageCounts)
        summary.Stages += count;

    qen::core::refptr<qen::GLogosConfig> logos(new qen::GLogosConfig());
    qen::core::refptr<qen::IXMLReader> logosReader(files.createXMLReader(L"logos/Logos.xml"));
    logos->readXml(logosReader.get());
    summary.Logos = logos->logos.size();

    qen::core::refptr<qen::GObjectsConfiguration> objects(new qen::GObjectsConfiguration());
    objects->load(&files);
    summary.Templates = objects->BuildingTemplates.size();
    summary.Workers = objects->WorkerDescriptions.size();
    // WorkerActions holds one group of states per worker, so the group sizes are added up rather
    // than the number of groups.
    for (auto it = objects->WorkerActions.getConstIterator(); !it.atEnd(); ++it)
        summary.WorkStates += it->getValue().size();

    for (u32 level = 1; level <= kLevelCount; ++level) {
        // The reader is dereferenced below, so each level from 1 to kLevelCount must have an entry
        // in gameFiles().
        qen::core::refptr<qen::IXMLReader> reader(files.createXMLReader(levelPath(level).c_str()));
        qen::core::refptr<qen::GLevelConfiguration> configuration(new qen::GLevelConfiguration());
        configuration->readXml(*reader);
        summary.RandomEvents += configuration->RandomEvents->Requests.size();
        // Adds the amounts of all resource kinds together: level 1 contributes 11 gold and 4 food,
        // which is 15.
        for (auto it = configuration->InitResources.getConstIterator(); !it.atEnd(); ++it)
            summary.StartingStock += it->getValue();
    }
    return summary.checksum();
}

#if defined(QEN_BENCH_HAVE_PUGIXML)
// load_buffer copies the text before parsing, so the shared string stays unchanged for the next
// iteration. It also discards the tree's previous content, so nodes taken from an earlier document
// must not be used after this call. An unknown path makes at() throw.
bool parse(pugi::xml_document& tree, const std::wstring& path) {
    const std::string& text = gameFiles().at(path);
    return static_cast<bool>(tree.load_buffer(text.data(), text.size()));
}

// Counts matching elements at all depths below the node, but not the node itself. The name must
// match in full, so Logos is not taken for Logo.
s64 countElements(const pugi::xml_node& node, const char* name) {
    s64 count = 0;
    for (const pugi::xml_node& child : node.children()) {
        if (std::strcmp(child.name(), name) == 0)
            ++count;
        count += countElements(child, name);
    }
    return count;
}

// Reuses one tree for all files, so each count has to be taken before the next parse replaces the
// content.
s64 readPugixml() {
    SSummary summary;
    pugi::xml_document tree;
    // Nothing is extracted from this document, but parsing it keeps the set of files the same for
    // both halves. The stages are counted later from the level trees.
    parse(tree, L"levels/common/GlobalConfig.xml");
    parse(tree, L"logos/Logos.xml");
    summary.Logos = countElements(tree, "Logo");

    std::set<std::string> templates;
    std::set<std::string> workers;
    std::map<std::string, std::set<std::string>> states;
    // Each document is searched for all three element kinds, so this loop does not depend on the
    // order of the paths. A kind that is absent simply gives an empty range.
    for (const wchar_t* path : qen::GObjectsConfiguration::DocumentPaths) {
        parse(tree, path);
        const pugi::xml_node root = tree.child("ObjectsConfiguration");
        // A missing child or attribute yields an empty string in pugixml, not a null pointer, so
        // the names can be built without checks.
        for (const pugi::xml_node& building : root.children("Building"))
            templates.insert(building.child("Name").attribute("Value").value());
        for (const pugi::xml_node& worker : root.children("Worker"))
            workers.insert(worker.child("Name").attribute("Value").value());
        // States are grouped by worker name first, so the same postfix under two workers counts
        // twice, while a repeat under one worker counts once.
        for (const pugi::xml_node& action : root.children("WorkerAction"))
            for (const pugi::xml_node& state : action.children("State"))
                states[action.attribute("Name").value()].insert(state.attribute("Postfix").value());
    }
    summary.Templates = static_cast<s64>(templates.size());
    summary.Workers = static_cast<s64>(workers.size());
    for (const auto& worker : states)
        summary.WorkStates += static_cast<s64>(worker.second.size());

    for (u32 level = 1; level <= kLevelCount; ++level) {
        parse(tree, levelPath(level));
        const pugi::xml_node root = tree.child("Level");
        summary.Stages += countElements(root, "Stage");
        summary.RandomEvents += countElements(root.child("RandomEvents"), "Event");
        // Only the InitResources directly under Level is read, which leaves out the 10 gold that
        // each stage lists for itself.
        for (const pugi::xml_node& resource : root.child("InitResources").children())
            summary.StartingStock += resource.attribute("Value").as_int();
    }
    return summary.checksum();
}
#endif

// Milliseconds per whole configuration, in thread CPU time.
constexpr qen::bench::SPairCounters kAgainstPugixml{"ours_ms", "pugixml_ms", 1e3};

// Needs no pugixml, so this case is present in every build. DoNotOptimize keeps the compiler from
// dropping the reads because their result is otherwise unused.
void ConfigurationAlone(benchmark::State& state) {
    MemoryFileSystem files;
    for (auto _ : state)
        benchmark::DoNotOptimize(readOurs(files));
}
BENCHMARK(ConfigurationAlone)->Unit(benchmark::kMillisecond);

#if defined(QEN_BENCH_HAVE_PUGIXML)
void ConfigurationVsPugixmlDom(benchmark::State& state) {
    MemoryFileSystem files;
    // Checked once before timing, since a speed ratio means little if the halves read different
    // things. This also builds the static file map, so generating the texts does not fall into
    // either timed half.
    if (readOurs(files) != readPugixml()) {
        qen::bench::failCase(state, "the two readers found different configurations");
        return;
    }
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state)
        timer.run(
            state, [&] { return readOurs(files); }, [] { return readPugixml(); });
    timer.report(state, kAgainstPugixml);
}
// Manual time makes the library use the time reported for the iteration; its own clock would span
// both halves.
BENCHMARK(ConfigurationVsPugixmlDom)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace
