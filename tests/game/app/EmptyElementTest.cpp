// Container elements written self-closed ("<Upgrades/>") hold nothing: the
// readers must end them at once, not run on to a later end tag of the same
// name and swallow the definitions in between.

#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"

#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qen;

namespace {

// Wraps `body` in the root element, so a row writes just the elements it is about. The result is a
// refptr, which keeps the configuration alive while the caller takes a size or a value from it.
core::refptr<GObjectsConfiguration> objectsOf(const std::string& body) {
    core::refptr<GObjectsConfiguration> objects(new GObjectsConfiguration());
    core::refptr<IXMLReader> reader = test::xmlReader("<ObjectsConfiguration>" + body + "</ObjectsConfiguration>");
    objects->readXml(*reader);
    return objects;
}

// Level counterpart of objectsOf. Rows built on it mostly look at a plain field such as DayLength,
// which keeps its default of 60 when its element is swallowed by the container before it.
core::refptr<GLevelConfiguration> levelOf(const std::string& body) {
    core::refptr<GLevelConfiguration> level(new GLevelConfiguration());
    core::refptr<IXMLReader> reader = test::xmlReader("<Level>" + body + "</Level>");
    level->readXml(*reader);
    return level;
}

// Reading a GlobalConfig also looks for the configuration of each level. The file system here
// holds no documents and answers null for each path, so the result depends on `body` alone.
core::refptr<GGlobalConfig> globalOf(const std::string& body) {
    core::refptr<GGlobalConfig> global(new GGlobalConfig());
    core::refptr<IXMLReader> reader = test::xmlReader("<GlobalConfig>" + body + "</GlobalConfig>");
    test::MemoryFileSystem files;
    global->readXml(reader.get(), &files);
    return global;
}

// Building templates that the document defined.
s32 templates(const std::string& body) { return static_cast<s32>(objectsOf(body)->BuildingTemplates.size()); }

// Two buildings: the first holds the empty element, the second the same
// element with content; both must be read.
std::string twoBuildings(const std::string& empty, const std::string& full) {
    // Traced with Upgrades: a reader that missed the self-closing would run from the first
    // building into the second and stop at its </Upgrades>. The next </Building> would then close
    // the first building, leaving 1 template where 2 are expected.
    return "<Building>" + empty + "<Name Value='A'/></Building><Building><Name Value='B'/>" + full + "</Building>";
}

// One row of the table. The element's name serves the failure message; the document itself is
// written inside `read`.
struct SEmptyElementCase {
    const char* element;
    // A function and not a ready number, so the parsing happens while the test runs and not while
    // the table is set up during static initialisation.
    std::function<s32()> read;
    // Either a count of definitions or the value of a plain element standing between the empty
    // container and the full one.
    s32 expected;
};

// The rows use two kinds of witness. Where definitions pile up in a list, the count drops if one
// is swallowed. Where a container leaves nothing to count, a plain element with a telling value,
// such as 7, stands between the two containers and must still be read.
const SEmptyElementCase EmptyElementCases[] = {
    // The empty one is a nameless template of its own.
    {"Building", [] { return templates("<Building/><Building><Name Value='B'/></Building>"); }, 2},
    {"Upgrades",
     [] { return templates(twoBuildings("<Upgrades/>", "<Upgrades><NextLevelName Value='X'/></Upgrades>")); },
     2},
    {"Build", [] { return templates(twoBuildings("<Build/>", "<Build><Time Value='1'/></Build>")); }, 2},
    {"Repair", [] { return templates(twoBuildings("<Repair/>", "<Repair><Time Value='1'/></Repair>")); }, 2},
    {"PutOutFire",
     [] { return templates(twoBuildings("<PutOutFire/>", "<PutOutFire><Time Value='1'/></PutOutFire>")); },
     2},
    {"CaptureWork",
     [] { return templates(twoBuildings("<CaptureWork/>", "<CaptureWork><Time Value='1'/></CaptureWork>")); },
     2},
    {"Produce",
     [] { return templates(twoBuildings("<Produce ContainerCount='3'/>", "<Produce><Time Value='1'/></Produce>")); },
     2},
    {"PersonagesBuild",
     [] {
         return templates(
             twoBuildings("<PersonagesBuild/>", "<PersonagesBuild><DropCount Value='1'/></PersonagesBuild>"));
     },
     2},
    {"RandomResource",
     [] {
         return templates(
             twoBuildings("<RandomResource/>", "<RandomResource><TimeRange Value='1;2'/></RandomResource>"));
     },
     2},
    {"CustomSounds",
     [] {
         return templates(
             twoBuildings("<CustomSounds/>", "<CustomSounds><Sound State='a' SoundName='b'/></CustomSounds>"));
     },
     2},
    {"LevelModifiers",
     [] {
         return templates(
             twoBuildings("<LevelModifiers/>", "<LevelModifiers><Modifier Type='GoldM' Value='2'/></LevelModifiers>"));
     },
     2},
    {"WorkDescriptions",
     [] {
         // WorkDescriptions stands beside the buildings here, not inside one, so the single
         // building between the two is the witness: swallowed, it would make the count 0.
         return templates("<WorkDescriptions/><Building><Name Value='A'/></Building>"
                          "<WorkDescriptions><Build Value='b'/></WorkDescriptions>");
     },
     1},
    {"Worker",
     [] {
         // The empty Worker is stored as a description too, which makes three. Had it run on to
         // the next </Worker>, it would have absorbed W1 and left two.
         return static_cast<s32>(objectsOf("<Worker/><Worker><Name Value='W1'/></Worker>"
                                           "<Worker><Name Value='W2'/></Worker>")
                                     ->WorkerDescriptions.size());
     },
     3},
    {"AvailableDirections",
     [] {
         // The self-closed element carries an attribute here, and it must still end at once.
         // Otherwise it would run to the end tag inside W2 and the two workers would become one.
         return static_cast<s32>(objectsOf("<Worker><AvailableDirections AnimationName='A'/><Name Value='W1'/></Worker>"
                                           "<Worker><Name Value='W2'/><AvailableDirections AnimationName='B'>"
                                           "<Up Value='false'/></AvailableDirections></Worker>")
                                     ->WorkerDescriptions.size());
     },
     2},
    {"WorkerAction",
     [] {
         // Looks at the states of W1 and not at the number of actions: the one State has to be
         // filed under W1, not under the empty W0 before it.
         return static_cast<s32>(objectsOf("<WorkerAction Name='W0'/><WorkerAction Name='W1'>"
                                           "<State Postfix='Build'/></WorkerAction>")
                                     ->WorkerActions.findOrEmpty(SNameId("W1"))
                                     .size());
     },
     1},
    {"InitPersonages",
     [] {
         return levelOf("<InitPersonages/><DayLength Value='7'/><InitPersonages><Troll Value='1'/></InitPersonages>")
             ->DayLength;
     },
     7},
    {"InitResources",
     [] {
         return levelOf("<InitResources/><DayLength Value='7'/><InitResources><Gold Value='1'/></InitResources>")
             ->DayLength;
     },
     7},
    {"CollectedItem",
     [] {
         // Both recipes count, although A has no ingredients. If A ran on to the end tag of B, one
         // recipe would be left.
         return static_cast<s32>(levelOf("<CollectedItem Name='A'/><CollectedItem Name='B'><Item Name='Gold'/>"
                                         "</CollectedItem>")
                                     ->CollectedItems.size());
     },
     2},
    {"RandomEvents",
     [] {
         return levelOf("<RandomEvents/><DayLength Value='7'/><RandomEvents><Event Type='GoldM'/></RandomEvents>")
             ->DayLength;
     },
     7},
    {"Stage",
     [] {
         // Workers inside a Stage do not count for the level, so reading 3 proves that S1 had
         // ended before the Workers element. Inside S1 the count would have stayed 0.
         return levelOf("<Stage Name='S1'/><Workers Name='Worker1' Value='3'/><Stage Name='S2'></Stage>")->WorkersCount;
     },
     3},
    {"ObjectivesGroup",
     [] { return levelOf("<ObjectivesGroup/><DayLength Value='7'/><ObjectivesGroup></ObjectivesGroup>")->DayLength; },
     7},
    {"Hints", [] { return globalOf("<Hints/><CraftTime Value='7'/><Hints></Hints>")->CraftTime; }, 7},
    {"EndStageComplete",
     [] {
         return globalOf("<EndStageComplete/><CraftTime Value='7'/><EndStageComplete></EndStageComplete>")->CraftTime;
     },
     7},
    {"Settings", [] { return globalOf("<Settings/><CraftTime Value='7'/><Settings></Settings>")->CraftTime; }, 7},
    {"MusicSettings",
     [] { return globalOf("<MusicSettings/><CraftTime Value='7'/><MusicSettings></MusicSettings>")->CraftTime; },
     7},
    {"Setting",
     [] {
         // A Setting without Levels is still stored, so the entries with index 1 and 2 both count.
         // The empty element is one level down here, inside a Settings that is closed normally.
         return static_cast<s32>(globalOf("<Settings><Setting Index='1'/><Setting Index='2'>"
                                          "<Levels Start='1' End='1'/></Setting></Settings>")
                                     ->Settings.size());
     },
     2},
};

// Each row parses a document of its own, so the rows do not depend on their order, and a failing
// one does not stop those after it.
TEST(EmptyElements, AnEmptyContainerEndsAtOnce) {
    for (const SEmptyElementCase& row : EmptyElementCases)
        EXPECT_EQ(row.read(), row.expected) << row.element;
}

} // namespace
