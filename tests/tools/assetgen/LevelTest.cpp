// The level subcommand and the road checks of validate: a small layout's
// generated scene (its markers local to their objects, its road cells as the
// engine's grid rasterises them), the faults validate names for a broken
// layout, and the shipped levels bound by the level scene in a scene manager.

#include "GeneratedSceneLoading.h"

#include "tools/assetgen/Commands.h"
#include "tools/assetgen/EngineChecks.h"
#include "tools/assetgen/ValidationVideoDriver.h"
#include "tools/assetgen/XmlDom.h"

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/io/IFileSystem.h"
#include "device/CQENDevice.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/buildings/GBuildingNode.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/GWGridNode.h"
#include "game/level/GWalkPathFinder.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "support/LogRecorder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

namespace fs = std::filesystem;
using core::refptr;

// Eight columns and four rows: a road along row 1, a spur down column 3 to
// the well, and a rock whose two cells cut the shed off from the camp.
const char* const TinyLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<LevelLayout Atlas="Tiny">
  <Grid Bounds="256;128" CellSize="32"/>
  <Stage Name="S1"/>
  <Road Name="Main" Vertices="16;48,240;48"/>
  <Road Name="Spur" Vertices="112;48,112;112"/>
  <Buildings>
    <Group Name="G1">
      <Place Name="Camp" Class="GMajorOfficeNode" Template="Camp1" Position="0;0">
        <Arrival At="48;48"/>
        <Marker Name="SourcePoint" At="16;48"/>
      </Place>
      <Place Name="Shed" Template="Shed" Position="192;0"><Arrival At="240;48"/></Place>
      <Place Name="Well" Template="Well" Position="96;80"><Arrival At="112;112"/></Place>
    </Group>
  </Buildings>
  <OnRoadLocations>
    <Location Name="Rock" Template="Rock" Position="128;16" CutsOff="Shed">
      <Blocked At="176;48"/><Blocked At="208;48"/>
      <Arrival At="144;48"/>
      <Properties><int Name="BuildStone" Value="3"/></Properties>
    </Location>
  </OnRoadLocations>
  <Level>
    <Workers Name="Worker1" Value="2"/>
    <Objectives><Stage Name="S1" Time="60" BuildingsGroup="G1"></Stage></Objectives>
  </Level>
</LevelLayout>
)";

// The process id keeps test runs going on at the same time apart. Within one run the name must
// differ per test or case, because tinyLevel empties the folder it is given.
std::string scratchFolder(const std::string& name) {
    return (fs::temp_directory_path() / ("qen-assetgen-" + name + "-" + std::to_string(getpid()))).string();
}

// A content folder holding one layout (and no art), and its output.
SGenContext tinyLevel(const std::string& name, const std::string& layout) {
    SGenContext context;
    context.ContentDir = scratchFolder(name) + "/content";
    context.OutDir = scratchFolder(name) + "/out";
    std::error_code ignored;
    fs::remove_all(scratchFolder(name), ignored);
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns a context. A failed write therefore marks the test as failed but lets it run on.
    EXPECT_TRUE(writeFile(context.content("art/tiny.art.xml"),
                          "<Art><Frame Name=\"Tiny/dot\" Size=\"8x8\"><Ellipse CX=\"4\" CY=\"4\" RX=\"3\" RY=\"3\" "
                          "Fill=\"FF2E2A33\"/></Frame></Art>"));
    EXPECT_TRUE(writeFile(context.content("levels/tiny/layout.xml"), layout));
    // validate mounts both data folders.
    fs::create_directories(context.OutDir + "/assets_en");
    return context;
}

// The element of a scene file whose Name property is `name`, or null.
const SXmlElement* findNode(const SXmlElement& element, const std::string& name) {
    if (element.Name == "SceneNode")
        if (const SXmlElement* properties = element.child("Properties"))
            for (const SXmlElement& value : properties->Children)
                if (value.attributeOr("Name", "") == "Name" && value.attributeOr("Value", "") == name)
                    return &element;
    for (const SXmlElement& child : element.Children)
        if (const SXmlElement* found = findNode(child, name))
            return found;
    return nullptr;
}

// The Value of a node's property, or "-".
std::string property(const SXmlElement& node, const std::string& name) {
    if (const SXmlElement* properties = node.child("Properties"))
        for (const SXmlElement& value : properties->Children)
            if (value.attributeOr("Name", "") == name)
                return value.attributeOr("Value", "");
    return "-";
}

// The positions of a node's direct children of one name.
std::vector<std::string> markers(const SXmlElement& node, const std::string& name) {
    std::vector<std::string> positions;
    for (const SXmlElement& child : node.Children)
        if (child.Name == "SceneNode" && property(child, "Name") == name)
            positions.push_back(property(child, "Position"));
    return positions;
}

// The engine over one generated data folder: the headless device, the
// validation's video driver (which makes the atlas frames) and a content
// manager, with every game class registered.
class CEngineWorld {
public:
    // The order matters, since each step uses the ones before it. The classes are registered first
    // because the processors take the factory. The archive is mounted on the device's file system,
    // which the driver, the processors and the content manager then share.
    explicit CEngineWorld(const std::string& outDir) {
        CNodeFactory* factory = registerSceneLoadingClasses();
        Device = refptr<CQENDevice>(CQENDevice::createDevice(SQENDeviceParameters()));
        Device->FileSystem->addArchive(wide(outDir + "/assets"), nullptr);
        Driver = refptr<CValidationVideoDriver>(new CValidationVideoDriver(Device->FileSystem));
        Processors = refptr<CContentProcessorsManager>(
            new CContentProcessorsManager(Driver.get(), nullptr, Device->FileSystem, factory));
        Content = refptr<CContentManager>(new CContentManager(Driver.get(), Device->FileSystem, Processors.get()));
    }

    // The path is relative to the mounted assets folder, as in levels/tiny/Level.qscn. The callers
    // cast the result to the class they expect and check that pointer, which also catches a load
    // that gave nothing.
    refptr<IContent> load(const std::string& path) {
        return refptr<IContent>(Content->getContent(ECT_SCENE_NODE, wide(path), false));
    }

    // Members are released in the reverse of their declaration, so Content goes first and Device
    // last. Keep them in this order: the later ones were built with pointers to the earlier ones.
    refptr<CQENDevice> Device;
    refptr<CValidationVideoDriver> Driver;
    refptr<CContentProcessorsManager> Processors;
    refptr<CContentManager> Content;
};

// The grid's cells as rows of '#' (road) and '.'.
std::vector<std::string> roadPicture(const GWGridNode& grid) {
    std::vector<std::string> rows;
    for (s32 row = 0; row < grid.getRows(); ++row) {
        std::string line;
        for (s32 column = 0; column < grid.getColumns(); ++column)
            line += grid.isRoadCell(column, row) ? '#' : '.';
        rows.push_back(line);
    }
    return rows;
}

TEST(AssetgenLevel, WritesTheLayoutsMarkersLocalToTheirObjects) {
    const SGenContext context = tinyLevel("level-markers", TinyLayout);
    ASSERT_TRUE(runLevel(context));
    std::string text, error;
    ASSERT_TRUE(readFile(context.assets("levels/tiny/Level.qscn"), text));
    EXPECT_TRUE(hasUtf8Bom(text));
    SXmlDocument scene;
    ASSERT_TRUE(parseXml(text, scene, error)) << error;
    EXPECT_EQ(scene.Root.attributeOr("Type", ""), "GGameLevelScene");

    struct SMarkerCase {
        const char* object;
        const char* marker;
        std::vector<std::string> positions;
    };
    // A local position is the marker's At less the object's Position, with a zero added for the
    // third axis. For the Well that is 112 - 96 = 16 and 112 - 80 = 32. The Rock's blocked points
    // give 176 - 128 = 48 and 208 - 128 = 80, both with 48 - 16 = 32.
    const SMarkerCase cases[] = {
        {"Camp", "WorkerArrivalPosition", {"48;48;0"}},
        {"Camp", "SourcePoint", {"16;48;0"}},
        {"Shed", "WorkerArrivalPosition", {"48;48;0"}},
        {"Well", "WorkerArrivalPosition", {"16;32;0"}},
        {"Rock", "UnwalkableRect", {"48;32;0", "80;32;0"}},
        {"Rock", "WorkerArrivalPosition", {"16;32;0"}},
    };
    for (const SMarkerCase& expected : cases) {
        SCOPED_TRACE(std::string(expected.object) + " " + expected.marker);
        const SXmlElement* object = findNode(scene.Root, expected.object);
        // A missing object ends the whole test here. The lookups of Rock and Camp after the loop
        // rely on that and use their results without another check.
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(markers(*object, expected.marker), expected.positions);
    }
    const SXmlElement* rock = findNode(scene.Root, "Rock");
    // The Rock has no Class in the layout, so this type comes from its being an on-road location.
    // The Camp names its own Class, and that becomes the node's type.
    EXPECT_EQ(rock->attributeOr("Type", ""), "GOnRoadLocationNode");
    EXPECT_EQ(property(*rock, "TemplateName"), "Rock");
    EXPECT_EQ(property(*rock, "BuildStone"), "3");
    EXPECT_EQ(findNode(scene.Root, "Camp")->attributeOr("Type", ""), "GMajorOfficeNode");
    EXPECT_EQ(property(*findNode(scene.Root, "Main"), "Vertices"), "16;48,240;48");
    // The path is relative to the scene's folder: two steps up from levels/tiny lead to the data
    // root, and from there it is the name under which the atlas file lists the frame.
    EXPECT_EQ(property(*findNode(scene.Root, "Ground"), "AtlasTexture"), "../../atlases/Tiny/ground.png");

    // The configuration keeps the end tag its stage reader needs.
    ASSERT_TRUE(readFile(context.assets("levels/tiny/LevelConfiguration.xml"), text));
    EXPECT_NE(text.find("<Stage Name=\"S1\" Time=\"60\" BuildingsGroup=\"G1\"></Stage>"), std::string::npos) << text;
    ASSERT_TRUE(readFile(context.assets("atlases/Tiny.xml"), text));
    EXPECT_NE(text.find("n=\"atlases/Tiny/ground.png\" i=\"0\" r=\"2,2,1234,770\""), std::string::npos) << text;
    fs::remove_all(scratchFolder("level-markers"));
}

TEST(AssetgenLevel, TheEnginesGridFindsTheRoadsOfTheLayout) {
    const SGenContext context = tinyLevel("level-cells", TinyLayout);
    ASSERT_TRUE(runLevel(context));
    {
        CEngineWorld world(context.OutDir);
        test::LogRecorder log;
        refptr<IContent> loaded = world.load("levels/tiny/Level.qscn");
        auto* level = dynamic_cast<GGameLevelScene*>(loaded.get());
        ASSERT_NE(level, nullptr) << log.all();
        ASSERT_NE(level->getGrid(), nullptr);
        // Bounds of 256 by 128 with cells of 32 make 8 columns and 4 rows. Main runs at y 48,
        // which is row 1, from x 16 to 240, columns 0 to 7. Spur runs at x 112, column 3, from row
        // 1 down to y 112, row 3. The Rock's blocked cells 5 and 6 still show as road, because an
        // obstacle does not take the road away.
        const std::vector<std::string> expected = {"........", "########", "...#....", "...#...."};
        EXPECT_EQ(roadPicture(*level->getGrid()), expected);
    }
    fs::remove_all(scratchFolder("level-cells"));
}

// One edit of TinyLayout: the first occurrence of from is replaced by to. The text in from must
// therefore be long enough to hit the intended element first.
struct SBrokenLayout {
    const char* what;
    std::string from, to; // in the layout
    const char* expected; // part of the reported line
};

// A broken layout writes no level and names what is wrong.
TEST(AssetgenLevel, RefusesABrokenLayoutWithItsReason) {
    // Each edit leaves the rest of the layout sound, so the reported reason can only come from
    // that edit. Removing the last end tag tests the parser's refusal; the other cases parse well
    // and fail on what the elements say.
    const SBrokenLayout cases[] = {
        {"a layout that is not well-formed", "</LevelLayout>", "", "layout.xml"},
        {"a road of one vertex", "Vertices=\"16;48,240;48\"", "Vertices=\"16;48\"", "road Main needs two vertices"},
        {"a vertex that is no pair", "Vertices=\"16;48,240;48\"", "Vertices=\"16;48,240\"", "is no x;y pair"},
        {"an object without a position", "Position=\"192;0\"", "", "Place needs Position"},
        {"two objects of one name", "Name=\"Well\"", "Name=\"Shed\"", "a second object named Shed"},
        {"an unknown element", "<Stage Name=\"S1\"/>", "<Stages/>", "unknown element Stages"},
        {"a decor frame that does not exist",
         "<OnRoadLocations>",
         "<Decor><Sprite Frame=\"Tiny/none\" Position=\"0;0\"/></Decor><OnRoadLocations>",
         "no art frame Tiny/none"},
        {"no configuration", "<Level>", "<!--", "no Level element for LevelConfiguration.xml"},
    };
    int index = 0;
    for (const SBrokenLayout& broken : cases) {
        SCOPED_TRACE(broken.what);
        std::string layout = TinyLayout;
        const size_t at = layout.find(broken.from);
        // Guards the table against changes of TinyLayout: a text that no longer occurs is reported
        // here, where replace would throw on the missing position.
        ASSERT_NE(at, std::string::npos);
        layout.replace(at, broken.from.size(), broken.to);
        // The opening tag has become the start of a comment, so the end tag, eight characters
        // long, must become its end. The file stays well-formed and fails for the missing Level
        // element, not for its syntax.
        if (broken.from == "<Level>")
            layout.replace(layout.find("</Level>"), 8, "-->");
        const std::string name = "level-broken" + std::to_string(index++);
        const SGenContext context = tinyLevel(name, layout);
        // The capture starts after the content is written and ends before the first check, so the
        // text holds what was reported during runLevel alone.
        testing::internal::CaptureStderr();
        const bool written = runLevel(context);
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(written);
        EXPECT_NE(reported.find(broken.expected), std::string::npos) << reported;
        // tinyLevel emptied the folder beforehand, so a scene found here could only come from this
        // run.
        EXPECT_FALSE(fs::exists(context.assets("levels/tiny/Level.qscn")));
        fs::remove_all(scratchFolder(name));
    }
}

struct SRoadFault {
    const char* what;
    std::string from, to; // in the layout
    const char* expected; // part of a fault line; empty for none
};

// Unlike the broken layouts above, these can all be written as levels; the mistake shows only when
// the engine's grid is asked which cells are road and what can be reached. The first case changes
// nothing and must give no fault, which proves that the others fail because of their edit.
TEST(AssetgenLevel, ValidateNamesEachRoadFault) {
    // The cell of a point is each coordinate divided by 32 and rounded down. The arrival (240,80)
    // is cell 7,2, while row 2 has road only in column 3. Blocking (80,48), cell 2,1, cuts the
    // road between the camp's cell 1,1 and the spur at column 3, so the Well is lost along with
    // the Shed. An arrival at (240,48) is cell 7,1, beyond the blocked cells 5 and 6. The point
    // (56,40) falls in cell 1,1, as the camp's (48,48) does.
    const SRoadFault cases[] = {
        {"the sound layout", "", "", ""},
        {"an arrival point off the road",
         "<Arrival At=\"240;48\"/>",
         "<Arrival At=\"240;80\"/>",
         "Shed: its arrival point (240,80) is off the road (cell 7,2 is no road cell)"},
        {"an obstacle beside the road",
         "<Blocked At=\"176;48\"/><Blocked At=\"208;48\"/>",
         "<Blocked At=\"176;80\"/><Blocked At=\"208;80\"/>",
         "Rock: its blocked cells cut off nothing from the camp; the layout means Shed"},
        {"an obstacle that cuts off more than it should",
         "<Blocked At=\"176;48\"/>",
         "<Blocked At=\"80;48\"/><Blocked At=\"176;48\"/>",
         "Rock: its blocked cells cut off Shed, Well from the camp; the layout means Shed"},
        {"an obstacle in front of its own arrival point",
         "<Arrival At=\"144;48\"/>",
         "<Arrival At=\"240;48\"/>",
         "Rock: its own arrival point lies behind its blocked cells"},
        {"a place no road reaches",
         "<Road Name=\"Spur\" Vertices=\"112;48,112;112\"/>",
         "",
         "Well: no road leads there from the camp, even with every obstacle cleared"},
        {"a target in the camp's cell",
         "<Arrival At=\"112;112\"/>",
         "<Arrival At=\"56;40\"/>",
         "Well: its arrival point (56,40) shares the camp's cell"},
    };
    int index = 0;
    for (const SRoadFault& breakage : cases) {
        SCOPED_TRACE(breakage.what);
        std::string layout = TinyLayout;
        if (!breakage.from.empty()) {
            const size_t at = layout.find(breakage.from);
            ASSERT_NE(at, std::string::npos);
            layout.replace(at, breakage.from.size(), breakage.to);
        }
        const std::string name = "level-fault" + std::to_string(index++);
        const SGenContext context = tinyLevel(name, layout);
        // Writing must succeed, or there would be no scene for the engine check to load.
        ASSERT_TRUE(runLevel(context));
        std::vector<std::string> faults;
        checkWithEngine(context, faults);
        // The folder holds nothing but the level: only its faults count.
        std::string list;
        bool named = false;
        for (const std::string& fault : faults) {
            if (fault.find("levels/tiny/") == std::string::npos)
                continue;
            list += fault + "\n";
            // One matching line is enough, as a single edit may bring more than one fault. The
            // unfiltered list is kept for the failure message.
            named = named || fault.find(breakage.expected) != std::string::npos;
        }
        // An empty text is found in any string, so named would be true for any fault at all. The
        // sound layout is therefore judged by the list being empty.
        if (std::string(breakage.expected).empty())
            EXPECT_TRUE(list.empty()) << list;
        else
            EXPECT_TRUE(named) << "expected \"" << breakage.expected << "\" in:\n" << list;
        fs::remove_all(scratchFolder(name));
    }
}

// The shipped levels, generated from the project's content, opened the way
// the gameplay scene opens them: loaded with their templates, shown by a
// scene manager, given the objects configuration and their own
// configuration.
class AssetgenShippedLevels : public ::testing::Test {
protected:
    // The output is made once and shared by the tests of this suite, which only read it. The
    // levels are written only if the atlases were, and the result is kept in Generated, which a
    // test must check before it opens a file.
    static void SetUpTestSuite() {
        Context.ContentDir = std::string(QEN_TEST_DATA_DIR) + "/../../content";
        Context.OutDir = scratchFolder("shipped-levels");
        Generated = runAtlas(Context) && runLevel(Context);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(Context.OutDir, ignored);
    }

    static SGenContext Context;
    static bool Generated;
};

SGenContext AssetgenShippedLevels::Context;
bool AssetgenShippedLevels::Generated = false;

// A recorded line starts with its level number and a colon. Two characters are compared, so this
// holds as long as the numbers of the two levels have a single digit.
std::vector<std::string> warningsOf(const test::LogRecorder& log) {
    std::vector<std::string> warnings;
    for (const std::string& line : log.Lines)
        if (line.compare(0, 2, std::to_string(ELL_WARNING) + ":") == 0 ||
            line.compare(0, 2, std::to_string(ELL_ERROR) + ":") == 0)
            warnings.push_back(line);
    return warnings;
}

// As a set, the result does not depend on the order in which the level lists its objects, and a
// name that occurs twice counts once.
std::set<std::string> namesOf(const core::array<GObjectNode*>& objects) {
    std::set<std::string> names;
    for (const GObjectNode* object : objects)
        names.insert(object->getName().getName().c_str());
    return names;
}

struct SShippedLevel {
    const char* folder;
    s32 workers;
    // Maps a buildings group to the names of its places. The sets are compared whole, so a place
    // missing from a group and one too many both fail.
    std::map<std::string, std::set<std::string>> groups;
    // Locations that are there from the start. Those that wait for an appear group are listed in
    // hidden and must not be repeated here.
    std::set<std::string> onRoad;
    // The locations of each appear group, hidden until it is revealed.
    std::map<std::string, std::set<std::string>> hidden;
    // How many decor nodes each appear group hides with its locations.
    std::map<std::string, u32> hiddenDecor;
    // Everything a worker walks to from the first stage's camp.
    std::vector<const char*> targets;
};

// Follows one level from loading to walking: the scene is shown, configured and checked layer by
// layer, then its anchor points are turned into grid points and paths are searched to the camp.
// The later steps use what the earlier ones bound, so their order has to stay.
TEST_F(AssetgenShippedLevels, BindTheirLayersAndReachEveryBuildingFromTheCamp) {
    ASSERT_TRUE(Generated);
    // The second level has two camps. CampB is listed as a target because the search starts from
    // the first camp, CampA, which is left out for the same reason. The crates are checked by name
    // but are no walking targets.
    const SShippedLevel levels[] = {
        {"level1",
         3,
         {{"G1", {"Camp", "GardenA", "SawmillA"}}},
         {"Tree1", "Debris1", "Crate1"},
         {},
         {},
         {"GardenA", "SawmillA", "Tree1", "Debris1"}},
        {"level2",
         3,
         {{"G1", {"CampA", "GardenA"}}, {"Common", {"QuarryA", "SawmillA"}}, {"G2", {"CampB", "MillA", "GardenB"}}},
         {"Ditch1", "Boulder1", "Crate1"},
         {{"Thicket", {"Bramble1", "Crate2"}}},
         {{"Thicket", 2}},
         {"GardenA", "QuarryA", "SawmillA", "CampB", "MillA", "GardenB", "Ditch1", "Boulder1", "Bramble1"}},
    };
    for (const SShippedLevel& expected : levels) {
        SCOPED_TRACE(expected.folder);
        const std::string folder = std::string("levels/") + expected.folder;
        CEngineWorld world(Context.OutDir);
        // The recorder starts before the first load, so the check for warnings further down covers
        // loading, binding and conversion alike.
        test::LogRecorder log;
        refptr<IContent> templates = world.load("levels/common/TemplateCollection.qscn");
        refptr<IContent> loaded = world.load(folder + "/Level.qscn");
        auto* level = dynamic_cast<GGameLevelScene*>(loaded.get());
        ASSERT_NE(level, nullptr) << log.all();
        refptr<SceneManager> manager(world.Device->createSceneManager());
        ASSERT_TRUE(manager);
        // The templates go to the manager before the level is shown, so they are at hand when its
        // objects look for theirs. If the collection did not load, the cast gives null and the
        // template checks below fail.
        manager->setTemplateCollection(dynamic_cast<TemplateCollectionNode*>(templates.get()));
        ASSERT_TRUE(manager->setScene(level, SNameId("Shown")));

        refptr<GObjectsConfiguration> objects(new GObjectsConfiguration());
        ASSERT_TRUE(objects->load(world.Device->FileSystem));
        refptr<GLevelConfiguration> configuration(new GLevelConfiguration());
        {
            refptr<IXMLReader> reader(
                world.Device->FileSystem->createXMLReader(wide(folder + "/LevelConfiguration.xml")));
            ASSERT_TRUE(reader);
            configuration->readXml(*reader);
        }
        EXPECT_EQ(configuration->WorkersName, GameNameConstants::Worker1);
        EXPECT_EQ(configuration->WorkersCount, expected.workers);
        level->setObjectsConfiguration(objects.get());
        level->setLevelConfiguration(configuration.get());

        // Every layer bound, every object with its configuration and template.
        ASSERT_NE(level->getGrid(), nullptr);
        EXPECT_EQ(level->getGrid()->getColumns(), 32);
        EXPECT_EQ(level->getGrid()->getRows(), 24);
        for (const auto& group : expected.groups) {
            const auto* places = level->getPlacesByGroup().find(SNameId(group.first.c_str()));
            ASSERT_NE(places, nullptr) << group.first;
            EXPECT_EQ(namesOf(places->getValue()), group.second) << group.first;
        }
        EXPECT_EQ(namesOf(level->getOnRoadLocations()), expected.onRoad);
        // The loop below visits the expected groups only. Comparing the sizes catches a group too
        // many, and for the first level, which expects none, it is the whole check.
        EXPECT_EQ(level->getHiddenOnRoadByGroup().size(), expected.hidden.size());
        for (const auto& group : expected.hidden) {
            const auto* locations = level->getHiddenOnRoadByGroup().find(SNameId(group.first.c_str()));
            ASSERT_NE(locations, nullptr) << group.first;
            EXPECT_EQ(namesOf(locations->getValue()), group.second) << group.first;
            for (const GObjectNode* location : locations->getValue())
                EXPECT_FALSE(location->isVisible()) << location->getName().getName().c_str();
        }
        for (const auto& group : expected.hiddenDecor) {
            const auto* others = level->getHiddenOthersByGroup().find(SNameId(group.first.c_str()));
            ASSERT_NE(others, nullptr) << group.first;
            EXPECT_EQ(others->getValue().size(), group.second) << group.first;
            for (const BaseNode* decor : others->getValue())
                EXPECT_FALSE(decor->isVisible()) << decor->getName().getName().c_str();
        }
        GObjectNode* office = nullptr;
        for (GObjectNode* object : level->getAllObjects()) {
            SCOPED_TRACE(object->getName().getName().c_str());
            auto* building = dynamic_cast<GBuildingNode*>(object);
            // This check covers every object of the level, and the loop that converts the anchor
            // points relies on it for its static_cast.
            ASSERT_NE(building, nullptr);
            EXPECT_NE(building->getConfiguration(), nullptr);
            ASSERT_NE(building->getTemplateRoot(), nullptr);
            // A template root alone is not enough: it must have children, or the object would have
            // nothing to show.
            EXPECT_GT(building->getTemplateRoot()->getChildren().size(), 0u);
            // Keeps the first camp in the level's order, so a later camp, such as the one of the
            // second stage, does not replace it.
            if (object->isOfType(ELT_MAJOR_OFFICE) && !office)
                office = object;
        }
        ASSERT_NE(office, nullptr);
        level->setMainOffice(office);
        // Markers are stored local to their objects, so the absolute transforms must be up to date
        // before the next loop turns the points into positions on the grid.
        level->updateAbsoluteTransform();
        for (GObjectNode* object : level->getAllObjects()) {
            static_cast<GBuildingNode*>(object)->convertAnchorPoints(level->getGrid(), level->getSceneNode());
            // A camp chooses its point among the converted ones, as it does
            // when the stagecoach arrives.
            if (object->isOfType(ELT_MAJOR_OFFICE))
                dynamic_cast<IWalkSite*>(object)->updateReachability();
        }
        // Comes after the loop, so the costs are built from converted points for all objects and
        // not just the first few.
        level->rebuildWalkCosts();
        EXPECT_TRUE(warningsOf(log).empty()) << log.all();

        // Each target is reached from the camp once the obstacles are
        // cleared, on the road cells the level's grid found.
        const SNameId worker = GameNameConstants::Worker1;
        // The camp's point can be read only now, after the loop above has converted it and let the
        // camp choose.
        const core::vector2df home = dynamic_cast<IWalkSite*>(office)->getWorkerArrivalPoint(worker, -1);
        const GWGridNode& grid = *level->getGrid();
        // A cost map of its own, apart from the level's, in which the obstacles still stand. Every
        // cell starts as blocked and the road cells are then opened at cost 0, so a path can only
        // follow the road but may pass through cells that an obstacle covers.
        GWalkPathFinder clearedRoads;
        clearedRoads.allocate(grid.getColumns(), grid.getRows());
        clearedRoads.fillCost(GWalkPathFinder::kBlocked);
        for (s32 row = 0; row < grid.getRows(); ++row)
            for (s32 column = 0; column < grid.getColumns(); ++column)
                if (grid.isRoadCell(column, row))
                    clearedRoads.setCost(column, row, 0);
        for (const char* name : expected.targets) {
            SCOPED_TRACE(name);
            GObjectNode* target = nullptr;
            for (GObjectNode* object : level->getAllObjects())
                if (object->getName() == SNameId(name))
                    target = object;
            ASSERT_NE(target, nullptr);
            // The cast gives null for an object that is no walk site, so a name may be added to
            // targets only if its class has arrival points.
            const core::vector2df arrival = dynamic_cast<IWalkSite*>(target)->getWorkerArrivalPoint(worker, -1);
            // The search runs from the target back to the camp. The result must be above 1, so a
            // target for which it gives 0 or 1 fails, and the message shows both points.
            EXPECT_GT(findPathLength(&grid, clearedRoads, arrival, home), 1)
                << "from (" << arrival.x << "," << arrival.y << ") to (" << home.x << "," << home.y << ")";
        }
        // Takes the level out of the manager while everything is still alive. The locals then go
        // in reverse order: the manager before the loaded level and the templates, and the engine
        // world last.
        manager->setScene(nullptr);
    }
}

} // namespace
} // namespace assetgen
} // namespace qen
