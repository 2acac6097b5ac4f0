/*
 * Loads scene files from texts held in memory and checks the node trees they give, the lines they
 * log and the files written back from them. A test stores its texts by path and loads one through
 * the content manager, and most then compare a printed form of the tree or look at its children.
 * Tests that put different texts under one path clear the manager's cache between loads. A folder
 * depth of 1 afterwards means that each file entered during the work was also left again, even
 * when loading failed.
 */
#include "scene/SceneFile.h"

#include "core/properties/CProperties.h"
#include "core/properties/IPropertyData.h"

#include "engine/scene/SceneFileTestSupport.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qen;
using namespace qen::test;

namespace {

// One line per node, indented by depth: class, saved properties, states.
void describe(const BaseNode* node, std::string& out, int depth = 0) {
    out += std::string(static_cast<size_t>(depth) * 2, ' ');
    out += core::stringc(node->getClassName()).c_str();
    // Starts with one reference, which is given back once the values are printed.
    CProperties* properties = new CProperties();
    node->writeProperties(*properties);
    for (u32 i = 0; i < properties->getCount(); ++i)
        out += std::string(" ") + properties->getName(i).c_str() + "=" +
               propertyValueToString(properties->getValue(i)).c_str();
    properties->releaseRef();
    std::vector<std::string> states;
    for (auto it = node->getStates().getIterator(); !it.atEnd(); ++it)
        states.push_back(SNameId::fromId(it->getKey()).getName().c_str());
    // The states are sorted by name so that the printed text does not depend on the order in which
    // the container hands them out. This is why Hide comes before Show in the expected text below,
    // although the file names Show first.
    std::sort(states.begin(), states.end());
    for (const std::string& state : states)
        out += " state:" + state;
    out += "\n";
    for (const BaseNode* child : node->getChildren())
        describe(child, out, depth + 1);
}

// A missing tree prints as an empty text, so a comparison fails with a readable message instead of
// following a null pointer.
std::string describe(const BaseNode* node) {
    std::string out;
    if (node)
        describe(node, out);
    return out;
}

// Accepts null, so a failed load can still be reported by name.
std::string nameOf(const BaseNode* node) { return node ? node->getName().getName().c_str() : "(none)"; }

class SceneFileTest : public testing::Test, public SceneFileFixture {
protected:
    // Storing a text under a path that is already there replaces the earlier one.
    void add(const wchar_t* path, const char* text) { Files->files[path] = text; }
};

TEST_F(SceneFileTest, LoadsPropertiesStatesChildrenAndSubScenes) {
    // The File attribute is resolved from the folder of the file that holds it: parts/Frame.qscn
    // inside scenes/Main.qscn means scenes/parts/Frame.qscn, the path stored next.
    add(L"scenes/Main.qscn",
        "<?xml version=\"1.0\"?>\n"
        "<SceneNode Type=\"BaseNode\">\n"
        "  <Properties>\n"
        "    <string Name=\"Name\" Value=\"Main\" />\n"
        "    <vector3d Name=\"Position\" Value=\"10;20;0\" />\n"
        "  </Properties>\n"
        "  <States>\n"
        "    <State Name=\"Show\"></State>\n"
        "    <State Name=\"Hide\" NextState=\"Show\"></State>\n"
        "  </States>\n"
        "  <SceneNode Type=\"TestPanel\">\n"
        "    <Properties><string Name=\"Name\" Value=\"Panel\" /></Properties>\n"
        "    <SceneNode Type=\"BaseNode\">\n"
        "      <Properties><string Name=\"Name\" Value=\"Inner\" /></Properties>\n"
        "    </SceneNode>\n"
        "  </SceneNode>\n"
        "  <SceneNode File=\"parts/Frame.qscn\" />\n"
        "</SceneNode>\n");
    add(L"scenes/parts/Frame.qscn",
        "<SceneNode Type=\"TestPanel\">\n"
        "  <Properties><string Name=\"Name\" Value=\"Frame\" /></Properties>\n"
        "</SceneNode>\n");

    core::refptr<BaseNode> root = load(L"scenes/Main.qscn");
    ASSERT_TRUE(root);
    // Frame is printed at the same depth as Panel: the root of the sub-scene becomes a direct
    // child, with no extra node for the element that named it.
    EXPECT_EQ(describe(root.get()),
              "BaseNode Name=Main Position=10;20;0 state:Hide state:Show\n"
              "  TestPanel Name=Panel\n"
              "    BaseNode Name=Inner\n"
              "  TestPanel Name=Frame\n");
    ASSERT_EQ(root->getChildren().size(), 2u);
    EXPECT_EQ(root->getChildren()[0]->getParent(), root.get());
    EXPECT_EQ(root->getChildren()[1]->getParent(), root.get());
    EXPECT_EQ(Manager->getFolderDepth(), 1u) << "every pushed file was popped";
    EXPECT_NE(Manager->findCached(ECT_SCENE_NODE, SContentKey(nullptr, L"scenes/parts/Frame.qscn")), nullptr)
        << "the sub-scene came through the content manager";
}

// Keys a node cannot use load as they always did (a value of the wrong class
// gives the zero value, an unknown key nothing) and are named in one warning
// line each: file, node, class and key.
TEST_F(SceneFileTest, UnknownKeysAndValuesOfTheWrongClassAreLoggedOnceEach) {
    // Three entries are wrong on purpose: Rotation is a float where a vector is needed, Visible is
    // a string, and Rotaton is no known key. Name and Position are right and stand around them, so
    // a bad entry must not stop the reading.
    add(L"scenes/Broken.qscn",
        "<SceneNode Type=\"BaseNode\">\n"
        "  <SceneNode Type=\"TestPanel\">\n"
        "    <Properties>\n"
        "      <string Name=\"Name\" Value=\"Card\" />\n"
        "      <float Name=\"Rotation\" Value=\"45\" />\n"
        "      <string Name=\"Visible\" Value=\"true\" />\n"
        "      <vector3d Name=\"Rotaton\" Value=\"0;0;90\" />\n"
        "      <vector3d Name=\"Position\" Value=\"1;2;0\" />\n"
        "    </Properties>\n"
        "  </SceneNode>\n"
        "</SceneNode>\n");
    LogRecorder log;
    core::refptr<BaseNode> root = load(L"scenes/Broken.qscn");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->getChildren().size(), 1u);
    const BaseNode* card = root->getChildren()[0];
    EXPECT_EQ(card->getRotation(), core::vector3df(0, 0, 0));
    // The text says true, but a string is not converted: the zero value of a bool is false.
    EXPECT_FALSE(card->isVisible());
    EXPECT_EQ(card->getPosition(), core::vector3df(1, 2, 0));

    // Three warnings in all and one for each key below leave none for the two correct entries.
    EXPECT_EQ(log.count(ELL_WARNING, ""), 3u);
    for (const char* key : {"\"Rotation\"", "\"Visible\"", "\"Rotaton\""}) {
        EXPECT_EQ(log.count(ELL_WARNING, key), 1u) << key;
        for (const std::string& line : log.Lines) {
            // This line belongs to one of the other two keys.
            if (line.find(key) == std::string::npos)
                continue;
            for (const char* part : {"scenes/Broken.qscn", "\"Card\"", "(TestPanel)"})
                EXPECT_NE(line.find(part), std::string::npos) << line;
        }
    }
}

TEST_F(SceneFileTest, ChildrenAreAddedBeforeTheyReadAndLoadedBeforeTheirParent) {
    // The Properties element follows a child that has a child of its own. The name lands on the
    // root only if the reader has returned to it after closing both nested elements.
    add(L"a.qscn",
        "<SceneNode Type=\"TestPanel\">\n"
        "  <SceneNode Type=\"TestPanel\"><SceneNode Type=\"TestPanel\"></SceneNode></SceneNode>\n"
        "  <Properties><string Name=\"Name\" Value=\"Late\" /></Properties>\n"
        "</SceneNode>\n");
    core::refptr<BaseNode> root = load(L"a.qscn");
    ASSERT_TRUE(root);
    EXPECT_EQ(nameOf(root.get()), "Late") << "properties after the children still apply to the node";
    ASSERT_EQ(root->getChildren().size(), 1u);
    ASSERT_EQ(root->getChildren()[0]->getChildren().size(), 1u);
}

// The class of a nested node: "ClassOverride" first, then "Type", then a
// plain node; the root has no last fallback.
TEST_F(SceneFileTest, ClassOverrideThenTypeThenBaseNodeChooseTheClass) {
    struct Case {
        const char* attributes;
        u32 nestedTypeId; // 0xFFFFFFFF: the root does not load
        bool rootLoads;
    };
    // An unknown or empty override falls through to Type, and names must match in case, as
    // testpanel shows. Where neither attribute names a class, the nested node becomes a BaseNode
    // but the same attributes on a root load nothing.
    const Case cases[] = {
        {"ClassOverride=\"TestGamePanel\" Type=\"TestPanel\"", TestGamePanelNode::StaticTypeId, true},
        {"ClassOverride=\"NoSuchClass\" Type=\"TestPanel\"", TestPanelNode::StaticTypeId, true},
        {"ClassOverride=\"\" Type=\"TestPanel\"", TestPanelNode::StaticTypeId, true},
        {"Type=\"TestGamePanel\"", TestGamePanelNode::StaticTypeId, true},
        {"Type=\"testpanel\"", BaseNode::StaticTypeId, false},
        {"ClassOverride=\"NoSuchClass\" Type=\"NoSuchType\"", BaseNode::StaticTypeId, false},
        {"", BaseNode::StaticTypeId, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Both paths are written anew in each round, so nodes kept from the previous case must not
        // be returned.
        Manager->clearCache();
        // The outer node always has a valid type, so the file loads even when the attributes under
        // test name no class, and the fallback can be looked at.
        const std::string nested = std::string("<SceneNode Type=\"BaseNode\"><SceneNode ") + c.attributes +
                                   "><Properties><string Name=\"Name\" Value=\"Kept\" /></Properties>"
                                   "<SceneNode Type=\"BaseNode\"></SceneNode></SceneNode></SceneNode>";
        Files->files[L"nested.qscn"] = nested;
        Files->files[L"root.qscn"] = std::string("<SceneNode ") + c.attributes + "></SceneNode>";

        core::refptr<BaseNode> parent = load(L"nested.qscn");
        ASSERT_TRUE(parent);
        ASSERT_EQ(parent->getChildren().size(), 1u);
        const BaseNode* child = parent->getChildren()[0];
        EXPECT_EQ(child->getTypeId(), c.nestedTypeId);
        EXPECT_EQ(nameOf(child), "Kept") << "a fallback node still reads its content";
        EXPECT_EQ(child->getChildren().size(), 1u);

        core::refptr<BaseNode> root = load(L"root.qscn");
        EXPECT_EQ(bool(root), c.rootLoads);
        if (root) {
            EXPECT_EQ(root->getTypeId(), c.nestedTypeId);
        }
    }
}

TEST_F(SceneFileTest, UsesRequestAtlasCollectionsRelativeToTheFile) {
    add(L"levels/a/Level.qscn",
        "<SceneNode Type=\"BaseNode\">\n"
        "  <Uses>\n"
        "    <AtlasTextureCollection Value=\"Tiles.xml\" />\n"
        "    <AtlasTextureCollection Value=\"../common/Ui.xml\" />\n"
        "    <AtlasTextureCollection Value=\"\" />\n"
        "  </Uses>\n"
        "  <Uses />\n"
        "  <SceneNode Type=\"TestPanel\"></SceneNode>\n"
        "</SceneNode>\n");
    add(L"levels/a/Tiles.xml", "tiles");
    add(L"levels/common/Ui.xml", "ui");

    core::refptr<BaseNode> root = load(L"levels/a/Level.qscn");
    ASSERT_TRUE(root);
    // Three entries but two loads: the one with an empty value requests nothing.
    EXPECT_EQ(Atlases->loads, 2);
    const std::vector<std::wstring>& opened = Files->opened;
    // Tiles.xml is looked up beside the level. For the other entry the step up is folded away, so
    // levels/a and ../common/Ui.xml become levels/common/Ui.xml.
    EXPECT_NE(std::find(opened.begin(), opened.end(), L"levels/a/Tiles.xml"), opened.end());
    EXPECT_NE(std::find(opened.begin(), opened.end(), L"levels/common/Ui.xml"), opened.end());
    // Such an element has no end tag. A reader waiting for one would run on and swallow the
    // TestPanel that follows.
    EXPECT_EQ(root->getChildren().size(), 1u) << "an empty Uses element ends at once";
}

TEST_F(SceneFileTest, ASubSceneIsACopyAndAMissingOneAddsNothing) {
    add(L"s/Main.qscn",
        "<SceneNode Type=\"BaseNode\">\n"
        "  <SceneNode File=\"Button.qscn\" />\n"
        "  <SceneNode File=\"Missing.qscn\" />\n"
        "  <SceneNode File=\"\" Type=\"TestPanel\"></SceneNode>\n"
        "  <SceneNode File=\"Button.qscn\" />\n"
        "</SceneNode>\n");
    add(L"s/Button.qscn", "<SceneNode Type=\"TestPanel\"></SceneNode>");

    core::refptr<BaseNode> root = load(L"s/Main.qscn");
    ASSERT_TRUE(root);
    // Four elements give three children, since the missing file leaves no placeholder. The later
    // children move up: index 1 is the plain panel and index 2 the second button.
    ASSERT_EQ(root->getChildren().size(), 3u) << describe(root.get());
    // A node has one parent, and one shared object could not stand in two places, so each
    // reference needs its own copy even when the file is already cached.
    EXPECT_NE(root->getChildren()[0], root->getChildren()[2]) << "two references give two subtrees";
    EXPECT_EQ(root->getChildren()[0]->getTypeId(), TestPanelNode::StaticTypeId);
    EXPECT_EQ(root->getChildren()[1]->getTypeId(), TestPanelNode::StaticTypeId) << "an empty File is a plain node";
}

// Content inside a sub-scene element belongs to neither node: it is passed
// over, and the element's own end tag does not end the enclosing node.
TEST_F(SceneFileTest, ContentInsideASubSceneElementIsPassedOver) {
    LogRecorder log;
    add(L"Main.qscn",
        "<SceneNode Type=\"BaseNode\">\n"
        "  <SceneNode File=\"Part.qscn\">\n"
        "    <Properties><string Name=\"Name\" Value=\"Lost\" /></Properties>\n"
        "    <SceneNode Type=\"TestPanel\"></SceneNode>\n"
        "  </SceneNode>\n"
        "  <SceneNode Type=\"TestPanel\"></SceneNode>\n"
        "  <Properties><string Name=\"Name\" Value=\"Main\" /></Properties>\n"
        "</SceneNode>\n");
    add(L"Part.qscn", "<SceneNode Type=\"BaseNode\"></SceneNode>");

    core::refptr<BaseNode> root = load(L"Main.qscn");
    ASSERT_TRUE(root);
    // The name and the trailing TestPanel come after the sub-scene element in the file. Both would
    // be missing if that element's end tag had closed the root, and a second panel would appear if
    // its content had been read.
    EXPECT_EQ(describe(root.get()),
              "BaseNode Name=Main\n"
              "  BaseNode\n"
              "  TestPanel\n");
    // One line for the whole element, although it holds both properties and a node.
    EXPECT_EQ(log.count("Part.qscn passed over"), 1u);
}

TEST_F(SceneFileTest, ASelfClosingNodeElementHasNoContent) {
    add(L"Main.qscn",
        "<SceneNode Type=\"BaseNode\">\n"
        "  <SceneNode Type=\"TestPanel\" />\n"
        "  <SceneNode Type=\"BaseNode\"></SceneNode>\n"
        "</SceneNode>\n"
        "<!-- trailing -->\n");
    core::refptr<BaseNode> root = load(L"Main.qscn");
    ASSERT_TRUE(root);
    // The BaseNode stands beside the TestPanel. If the self-closing element were taken as open,
    // the next node would end up inside it. The comment after the root must not change the result
    // either.
    EXPECT_EQ(describe(root.get()),
              "BaseNode\n"
              "  TestPanel\n"
              "  BaseNode\n");
    // The cast relies on the class just checked in the printed tree. A node without content is
    // still told once that it has been loaded.
    EXPECT_EQ(static_cast<TestPanelNode*>(root->getChildren()[0])->loadedCalls, 1);

    add(L"Empty.qscn", "<SceneNode Type=\"TestPanel\" />");
    core::refptr<BaseNode> single = load(L"Empty.qscn");
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->getChildren().empty());
}

TEST_F(SceneFileTest, OtherElementsArePassedOverButNotTheirContent) {
    add(L"Main.qscn",
        "<SceneNode Type=\"BaseNode\">\n"
        "  <Group><SceneNode Type=\"TestPanel\"></SceneNode></Group>\n"
        "  text between\n"
        "</SceneNode>\n");
    core::refptr<BaseNode> root = load(L"Main.qscn");
    ASSERT_TRUE(root);
    // Only the Group tags themselves are skipped: the panel between them goes to the enclosing
    // node, and loose text leaves no trace.
    EXPECT_EQ(describe(root.get()), "BaseNode\n  TestPanel\n");
}

TEST_F(SceneFileTest, FilesWithoutARootLoadAsNothing) {
    // The last text holds a valid node inside a root of unknown type. That node must not move up
    // and become the root.
    const char* texts[] = {
        "",
        "<?xml version=\"1.0\"?>",
        "<Scene Type=\"BaseNode\"></Scene>",
        "<SceneNode Type=\"NoSuchType\"><SceneNode Type=\"BaseNode\"></SceneNode></SceneNode>",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Manager->clearCache();
        add(L"bad.qscn", text);
        EXPECT_FALSE(load(L"bad.qscn"));
        // A load that fails has to leave the folder stack as it found it, or relative paths in
        // later files would be resolved from the wrong folder.
        EXPECT_EQ(Manager->getFolderDepth(), 1u);
    }
}

// A further top-level element makes a new root that replaces the first.
TEST_F(SceneFileTest, ALaterTopLevelNodeReplacesTheRoot) {
    add(L"two.qscn",
        "<SceneNode Type=\"BaseNode\"></SceneNode>\n"
        "<SceneNode Type=\"TestPanel\"></SceneNode>\n");
    core::refptr<BaseNode> root = load(L"two.qscn");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getTypeId(), TestPanelNode::StaticTypeId);
}

TEST_F(SceneFileTest, WritingATreeBackLoadsTheSameTree) {
    add(L"scenes/Main.qscn",
        "<SceneNode ClassOverride=\"TestGamePanel\" Type=\"TestPanel\">\n"
        "  <Uses><AtlasTextureCollection Value=\"Tiles.xml\" /></Uses>\n"
        "  <Properties>\n"
        "    <string Name=\"Name\" Value=\"Main\" />\n"
        "    <bool Name=\"Visible\" Value=\"false\" />\n"
        "    <vector3d Name=\"Bounds\" Value=\"640;480;0\" />\n"
        "  </Properties>\n"
        "  <States><State Name=\"Show\"></State></States>\n"
        "  <SceneNode Type=\"BaseNode\">\n"
        "    <SceneNode Type=\"TestPanel\"><Properties><int Name=\"NodeLayout\" Value=\"2\" /></Properties>"
        "</SceneNode>\n"
        "  </SceneNode>\n"
        "  <SceneNode File=\"Part.qscn\" />\n"
        "</SceneNode>\n");
    add(L"scenes/Part.qscn",
        "<SceneNode Type=\"TestPanel\"><Properties><string Name=\"Name\" Value=\"Part\" /></Properties>"
        "</SceneNode>");

    core::refptr<BaseNode> loaded = load(L"scenes/Main.qscn");
    ASSERT_TRUE(loaded);
    // Saves the tree as it stands in memory: the override has already chosen the class, and
    // Part.qscn has become an ordinary child.
    ASSERT_TRUE(Manager->saveContent(ECT_SCENE_NODE, loaded.get(), L"out/Main.qscn", nullptr));
    EXPECT_EQ(Manager->getFolderDepth(), 1u);

    const std::string text = Files->writtenText(L"out/Main.qscn");
    EXPECT_EQ(text.find("ClassOverride"), std::string::npos) << text;
    EXPECT_EQ(text.find("File="), std::string::npos) << "sub-scenes are written inline";
    EXPECT_EQ(text.find("Uses"), std::string::npos);
    // Both searches find the first SceneNode tag, the root's. Equal positions mean that this tag
    // carries the resolved class as its Type and no further attribute.
    EXPECT_EQ(text.find("<SceneNode Type=\"TestGamePanel\">\r"), text.find("<SceneNode")) << "by type name";
    EXPECT_EQ(text.find("<?xml"), 0u);

    // Turns the saved output into a readable file, so the second load goes through the same path
    // as any other scene.
    Files->files[L"out/Main.qscn"] = Files->written(L"out/Main.qscn");
    core::refptr<BaseNode> again = load(L"out/Main.qscn");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getTypeId(), TestGamePanelNode::StaticTypeId);
    // Class, saved properties, states and nesting agree for all nodes, including the one that
    // first came from another file.
    EXPECT_EQ(describe(again.get()), describe(loaded.get()));
}

TEST_F(SceneFileTest, ANodeWithNothingToSaveIsATypeAndAnEndTag) {
    core::refptr<BaseNode> node(new TestPanelNode(SContentKey(Manager, L"plain")));
    ASSERT_TRUE(Manager->saveContent(ECT_SCENE_NODE, node.get(), L"plain.qscn", nullptr));
    // Lines end in a carriage return alone. Empty Properties and States sections are left out, and
    // the node still gets a separate end tag instead of closing itself.
    EXPECT_EQ(Files->writtenText(L"plain.qscn"),
              "<?xml version=\"1.0\"?>\r"
              "<SceneNode Type=\"TestPanel\">\r"
              "</SceneNode>\r");
}

TEST_F(SceneFileTest, PartNodesAndTransientChildrenAreNotWritten) {
    core::refptr<BaseNode> root(new BaseNode(SContentKey(Manager, L"root")));
    // Three panels go under the root: a part, an ordinary child and a transient one. They share a
    // class, so just counting the class name shows how many were saved.
    BaseNode* part = new TestPanelNode();
    part->setPartNode(true);
    root->addChild(part);
    // The reference addChild took for a part node is the one kept here.
    part->releaseRef();
    BaseNode* child = new TestPanelNode(SContentKey(), root.get());
    child->releaseRef();
    // A transient child is a child, but made at run time and never saved.
    BaseNode* transient = new TestPanelNode(SContentKey(), root.get());
    transient->releaseRef();
    transient->setTransient(true);

    ASSERT_TRUE(Manager->saveContent(ECT_SCENE_NODE, root.get(), L"parts.qscn", nullptr));
    const std::string text = Files->writtenText(L"parts.qscn");
    size_t panels = 0;
    // The type name stands only in a start tag, so one written panel gives one match. The root is
    // a BaseNode and adds none.
    for (size_t at = text.find("TestPanel"); at != std::string::npos; at = text.find("TestPanel", at + 1))
        ++panels;
    EXPECT_EQ(panels, 1u) << text;

    // Taken off the root before the kept reference is given up, so the root is not left with a
    // child that may be gone.
    part->setParent(nullptr);
    part->releaseRef();
}

TEST_F(SceneFileTest, SavingRefusesWhatIsNoNodeAndFilesThatCannotBeWritten) {
    EXPECT_FALSE(Manager->saveContent(ECT_SCENE_NODE, nullptr, L"none.qscn", nullptr));
    core::refptr<BaseNode> node(new BaseNode(SContentKey(Manager, L"n")));
    // The node itself is valid here, so the failure can only come from the file.
    Files->refuseWrites = true;
    EXPECT_FALSE(Manager->saveContent(ECT_SCENE_NODE, node.get(), L"n.qscn", nullptr));
}

// A sub-scene that includes the file being read, directly or through
// others, is refused with a log line instead of being read forever.
TEST_F(SceneFileTest, FilesThatIncludeThemselvesAreRefused) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::wstring, std::string>> files;
        std::string expected;
    };
    // A refused include adds no node, but reading goes on after it: the BaseNode that follows is
    // still in the expected tree. In the second case the chain runs from s/Loop.qscn to s/a/B.qscn
    // and s/a/C.qscn, where ../Loop.qscn has to be folded to s/Loop.qscn before it is recognised.
    const Case cases[] = {
        {"directly",
         {{L"s/Loop.qscn",
           "<SceneNode Type=\"TestPanel\"><SceneNode File=\"Loop.qscn\" />"
           "<SceneNode Type=\"BaseNode\"></SceneNode></SceneNode>"}},
         "TestPanel\n  BaseNode\n"},
        {"through others",
         {{L"s/Loop.qscn", "<SceneNode Type=\"TestPanel\"><SceneNode File=\"a/B.qscn\" /></SceneNode>"},
          {L"s/a/B.qscn", "<SceneNode Type=\"BaseNode\"><SceneNode File=\"C.qscn\" /></SceneNode>"},
          {L"s/a/C.qscn",
           "<SceneNode Type=\"TestPanel\"><SceneNode File=\"../Loop.qscn\" />"
           "<SceneNode Type=\"BaseNode\"></SceneNode></SceneNode>"}},
         "TestPanel\n  BaseNode\n    TestPanel\n      BaseNode\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager->clearCache();
        // Files left from the previous case are removed as well, so each case sees only its own.
        Files->files.clear();
        for (const auto& file : c.files)
            Files->files[file.first] = file.second;
        LogRecorder log;

        core::refptr<BaseNode> root = load(L"s/Loop.qscn");
        ASSERT_TRUE(root);
        EXPECT_EQ(describe(root.get()), c.expected);
        // One line means that the first repetition is refused, before another round of the loop is
        // read.
        EXPECT_EQ(log.count("includes itself"), 1u);
        EXPECT_EQ(log.count("s/Loop.qscn"), 1u);
        EXPECT_EQ(Manager->getFolderDepth(), 1u);
    }
}

// Different spellings of one file are not caught by the folder stack; the
// nesting limit still ends the descent. Each level of this file names itself
// with one more "x/../" in front, which only a real file system folds.
TEST_F(SceneFileTest, NestingBeyondTheLimitIsPassedOver) {
    LogRecorder log;
    const std::string text = "<SceneNode Type=\"BaseNode\"><SceneNode File=\"x/../Deep.qscn\" /></SceneNode>";
    std::wstring spelling = L"Deep.qscn";
    // Stores Deep.qscn, x/../Deep.qscn, x/../x/../Deep.qscn and so on, since files are found here
    // by their exact spelling. There are two more than the limit, so the descent ends at the limit
    // and not at a missing file.
    for (u32 i = 0; i < SceneFile::MaxNodeNesting + 2; ++i) {
        Files->files[spelling] = text;
        spelling = L"x/../" + spelling;
    }
    core::refptr<BaseNode> root = load(L"Deep.qscn");
    ASSERT_TRUE(root);
    EXPECT_EQ(log.count("nested deeper"), 1u);
    EXPECT_EQ(Manager->getFolderDepth(), 1u);

    std::string deep = "<SceneNode Type=\"BaseNode\">";
    // The count has to stay above the limit for these elements to reach it. They are nested in one
    // file, so here the limit applies without any sub-scene.
    for (u32 i = 0; i < 1000; ++i)
        deep += "<SceneNode Type=\"BaseNode\">";
    for (u32 i = 0; i < 1000; ++i)
        deep += "</SceneNode>";
    deep += "<SceneNode Type=\"TestPanel\"></SceneNode></SceneNode>";
    add(L"Nested.qscn", deep.c_str());
    core::refptr<BaseNode> nested = load(L"Nested.qscn");
    ASSERT_TRUE(nested);
    // The children are the long chain and the TestPanel after it. If end tags were miscounted
    // while skipping, the panel would land further down or be lost.
    ASSERT_EQ(nested->getChildren().size(), 2u) << "the passed-over elements end at their own end tag";
    EXPECT_EQ(nested->getChildren()[1]->getTypeId(), TestPanelNode::StaticTypeId);
    u32 depth = 0;
    // Follows the first child at each level and counts steps, not nodes. The root is the first
    // level, so a chain of MaxNodeNesting nodes takes one step fewer.
    for (const BaseNode* walk = nested.get(); !walk->getChildren().empty(); walk = walk->getChildren()[0])
        ++depth;
    EXPECT_EQ(depth, SceneFile::MaxNodeNesting - 1);
    // The recorder still holds the line from the first half, so this load added just one, however
    // many elements it skipped.
    EXPECT_EQ(log.count("nested deeper"), 2u);
}

} // namespace
