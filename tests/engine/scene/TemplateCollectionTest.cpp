/*
 * Tests a node that keeps its children as named templates and copies one of them into a target
 * node on request. Trees made in memory come from makeCollection, whose closing onLoaded call
 * fills the name index that findTemplate and applyTemplate read; the last test gets its collection
 * from scene file text instead. makeTarget supplies a node with a child, a state and values of its
 * own, so a test can tell what an application replaces from what it keeps. Ownership is checked
 * through reference counts and through watch pointers, which read null once their node is gone.
 */
#include "scene/TemplateCollectionNode.h"

#include "scene/NodeState.h"
#include "scene/NodeWatchPtr.h"

#include "engine/scene/NodeTestSupport.h"
#include "engine/scene/SceneFileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qen;
using namespace qen::test;

namespace {

// The node keeps its own reference to the state, so the one that came with new is given back here;
// without that the state would outlive its node.
void addNamedState(BaseNode* node, const char* name) {
    NodeState* state = new NodeState(SNameId(name));
    node->addState(state);
    state->releaseRef();
}

std::vector<std::string> stateNames(const BaseNode* node) {
    std::vector<std::string> names;
    for (auto it = node->getStates().getIterator(); !it.atEnd(); ++it)
        names.push_back(SNameId::fromId(it->getKey()).getName().c_str());
    // No order is assumed of the state map, so the names are sorted. Expected lists must therefore
    // be alphabetical: Hovered before Pressed, though Pressed is added first.
    std::sort(names.begin(), names.end());
    return names;
}

// A node of the given name under `parent`, which holds its only reference.
BaseNode* addNamed(BaseNode* parent, const char* name) {
    BaseNode* node = new BaseNode(SContentKey(), parent);
    node->setName(SNameId(name));
    node->releaseRef();
    // The pointer is borrowed: it is good for as long as the parent keeps the child, and the
    // caller must not release it.
    return node;
}

// Button {Face {Glyph}, Label} with the states Pressed and Hovered, Panel,
// and a second Button, indexed as the scene reader leaves a collection.
core::refptr<TemplateCollectionNode> makeCollection() {
    core::refptr<TemplateCollectionNode> collection(new TemplateCollectionNode());
    BaseNode* button = addNamed(collection.get(), "Button");
    button->setBounds(core::vector3df(120.f, 40.f, 2.f));
    // Differs from the target's (300, 200), so a position copied by mistake would show.
    button->setPosition(core::vector3df(7.f, 7.f, 0.f));
    addNamed(addNamed(button, "Face"), "Glyph");
    addNamed(button, "Label");
    addNamedState(button, "Pressed");
    addNamedState(button, "Hovered");
    addNamed(collection.get(), "Panel");
    // The child Other sets this Button apart from the first: had this one been applied, the target
    // would list Other instead of Face and Label.
    addNamed(addNamed(collection.get(), "Button"), "Other");
    // Fills the name index, so it has to come after the children are added and named.
    collection->onLoaded();
    return collection;
}

// OkButton at (300, 200) with a green tint, one child, Stale, and its own
// state, Old.
core::refptr<BaseNode> makeTarget() {
    core::refptr<BaseNode> target(new BaseNode());
    target->setName(SNameId("OkButton"));
    target->setPosition(core::vector3df(300.f, 200.f, 0.f));
    target->setTintColor(core::color(0xFF00FF00u));
    addNamed(target.get(), "Stale");
    addNamedState(target.get(), "Old");
    return target;
}

TEST(TemplateCollection, IsAKindOfNodeOfItsOwn) {
    core::refptr<BaseNode> node(TemplateCollectionNode::create(SContentKey()));
    EXPECT_EQ(node->getTypeName(), core::stringw(L"TemplateCollectionNode"));
    EXPECT_EQ(node->getClassName(), core::stringw(L"TemplateCollectionNode"));
    EXPECT_EQ(node->getTypeId(), 22u);
    // 22 is the class's own id and 0 that of the base node; 3, a sprite's id, stands for an
    // unrelated class.
    EXPECT_TRUE(node->isOfType(22));
    EXPECT_TRUE(node->isOfType(0));
    EXPECT_FALSE(node->isOfType(3));
    EXPECT_EQ(node->getPropertyTable().size(), BaseNode::staticPropertyTable().size()) << "no rows of its own";
    EXPECT_EQ(node->getContentFlags(), u32(ECF_SHARED)) << "the one loaded collection is handed out";
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getSceneManager(), nullptr);
    // The refptr takes over the reference that create returns and adds none, so a fresh node
    // counts one.
    EXPECT_EQ(node->getReferenceCount(), 1);
}

TEST(TemplateCollection, TheFirstChildOfANameIsItsTemplate) {
    core::refptr<TemplateCollectionNode> collection = makeCollection();
    const core::array<BaseNode*>& children = collection->getChildren();
    ASSERT_EQ(children.size(), 3u);
    // Three children give two templates, since the second Button repeats a name already taken.
    EXPECT_EQ(collection->getTemplateCount(), 2u);
    EXPECT_EQ(collection->findTemplate(SNameId("Button")), children[0]);
    EXPECT_EQ(collection->findTemplate(SNameId("Panel")), children[1]);
    EXPECT_EQ(collection->findTemplate(SNameId("Missing")), nullptr);
    EXPECT_EQ(collection->findTemplate(SNameId()), nullptr);
    EXPECT_EQ(children[0]->getReferenceCount(), 2) << "held as a child and as a template";
    EXPECT_EQ(children[2]->getReferenceCount(), 1) << "not reachable by name, not held";
}

TEST(TemplateCollection, ApplyingReplacesTheSubtreeAndTheBoundsOnly) {
    core::refptr<TemplateCollectionNode> collection = makeCollection();
    core::refptr<BaseNode> target = makeTarget();
    // A watch pointer holds no reference, so it does not keep Stale alive and can show that it was
    // destroyed.
    NodeWatchPtr<BaseNode> stale(target->getChildren()[0]);
    // Makes Old the current state, so that applying has a running state to end and not just a
    // stored one to remove.
    target->setOwnState(SNameId("Old"));
    ASSERT_NE(target->getCurrentState(), nullptr);

    ASSERT_TRUE(collection->applyTemplate(SNameId("Button"), target.get()));
    EXPECT_EQ(stale.get(), nullptr) << "the old children are released";
    EXPECT_EQ(target->getCurrentState(), nullptr) << "the running state is stopped and dropped";
    EXPECT_EQ(stateNames(target.get()), (std::vector<std::string>{"Hovered", "Pressed"}));
    EXPECT_NE(target->findState(SNameId("Pressed")),
              collection->findTemplate(SNameId("Button"))->findState(SNameId("Pressed")))
        << "the states are copies";
    // Face and Label land directly under the target: the template's root is not copied as a node,
    // its children are.
    EXPECT_EQ(namesOf(target->getChildren()), (std::vector<std::string>{"Face", "Label"}));
    EXPECT_EQ(namesOf(target->getChildren()[0]->getChildren()), std::vector<std::string>{"Glyph"});
    const BaseNode* source = collection->findTemplate(SNameId("Button"));
    EXPECT_NE(target->getChildren()[0], source->getChildren()[0]) << "copies, not the template's own";
    EXPECT_EQ(source->getChildren().size(), 2u) << "the template is unchanged";

    EXPECT_TRUE(target->getBounds().equals(core::vector3df(120.f, 40.f, 2.f), 1e-5f));
    EXPECT_TRUE(target->isTransformDirty());
    EXPECT_EQ(target->getName(), SNameId("OkButton")) << "the target keeps its own attributes";
    EXPECT_TRUE(target->getPosition().equals(core::vector3df(300.f, 200.f, 0.f), 1e-5f));
    EXPECT_EQ(target->getTintColor().value, 0xFF00FF00u);

    // Applying again replaces the copies made the first time.
    NodeWatchPtr<BaseNode> firstCopy(target->getChildren()[0]);
    // The target must end with two children again, not four, and the first Face must go even
    // though the same template is applied.
    ASSERT_TRUE(collection->applyTemplate(SNameId("Button"), target.get()));
    EXPECT_EQ(firstCopy.get(), nullptr);
    EXPECT_EQ(target->getChildren().size(), 2u);
}

TEST(TemplateCollection, PartNodesOfATemplateAreNotCopied) {
    core::refptr<TemplateCollectionNode> collection = makeCollection();
    // The flag is set on the template before the copy. Glyph, the child of Face, is left out along
    // with it, so Label comes alone.
    collection->findTemplate(SNameId("Button"))->getChildren()[0]->setPartNode(true);
    core::refptr<BaseNode> target(new BaseNode());

    ASSERT_TRUE(collection->applyTemplate(SNameId("Button"), target.get()));
    EXPECT_EQ(namesOf(target->getChildren()), std::vector<std::string>{"Label"});
}

// The empty name empties the target and succeeds; an unknown one empties it
// and fails; neither touches the bounds. A null target fails.
TEST(TemplateCollection, EmptyAndUnknownNamesLeaveTheTargetEmpty) {
    core::refptr<TemplateCollectionNode> collection = makeCollection();
    struct Case {
        const char* name;
        bool result;
    };
    const Case cases[] = {{"", true}, {"Missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::refptr<BaseNode> target = makeTarget();
        // Read before the call, because these bounds, not the template's (120, 40, 2), are what
        // must survive.
        const core::vector3df bounds = target->getBounds();
        EXPECT_EQ(collection->applyTemplate(SNameId(c.name), target.get()), c.result);
        EXPECT_TRUE(target->getChildren().empty());
        EXPECT_TRUE(target->getStates().empty());
        EXPECT_TRUE(target->getBounds().equals(bounds, 1e-5f));
    }
    EXPECT_FALSE(collection->applyTemplate(SNameId("Button"), nullptr));
    EXPECT_EQ(collection->getChildren().size(), 3u);
}

TEST(TemplateCollection, ACopyIndexesItsOwnChildren) {
    core::refptr<TemplateCollectionNode> collection = makeCollection();
    // cloneNode hands back a new reference through the base type; the cast below would yield null
    // if the copy were of another class.
    core::refptr<BaseNode> copyNode(collection->cloneNode());
    TemplateCollectionNode* copy = nodeCast<TemplateCollectionNode>(copyNode.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContentFlags(), u32(ECF_SHARED));
    ASSERT_EQ(copy->getChildren().size(), 3u);
    EXPECT_NE(copy->getChildren()[0], collection->getChildren()[0]);
    // The index of the copy must point at the copy's own children. Entries that still named the
    // original's nodes would give out templates the copy does not contain.
    EXPECT_EQ(copy->findTemplate(SNameId("Button")), copy->getChildren()[0]);
    EXPECT_EQ(copy->findTemplate(SNameId("Panel")), copy->getChildren()[1]);
}

// A target that holds the collection releases it while it is emptied; the
// collection must live until the copy is made.
TEST(TemplateCollection, ATargetThatHoldsTheCollectionIsServed) {
    core::refptr<BaseNode> target(new BaseNode());
    TemplateCollectionNode* collection = nullptr;
    {
        // Once this refptr leaves the scope, the target's child list holds the one remaining
        // reference, and the test goes on through the raw pointer.
        core::refptr<TemplateCollectionNode> made = makeCollection();
        collection = made.get();
        target->addChild(collection);
    }
    NodeWatchPtr<TemplateCollectionNode> watched(collection);

    // Emptying the target drops that last reference in the middle of the call, so applyTemplate
    // has to keep its own collection alive until the copy is done. After it returns the raw
    // pointer is dead and must not be used.
    EXPECT_TRUE(collection->applyTemplate(SNameId("Button"), target.get()));
    EXPECT_EQ(watched.get(), nullptr) << "released once the copy was made";
    EXPECT_EQ(namesOf(target->getChildren()), (std::vector<std::string>{"Face", "Label"}));
}

TEST(TemplateCollection, DestructionReleasesTheTemplates) {
    // Declared outside the block so that it outlives the collection. The first Button carries two
    // references, as a child and as a template, and both must be dropped for the watch to read
    // null.
    NodeWatchPtr<BaseNode> button;
    {
        core::refptr<TemplateCollectionNode> collection = makeCollection();
        button = collection->findTemplate(SNameId("Button"));
    }
    EXPECT_EQ(button.get(), nullptr);
}

// From a file, a collection is read once, indexed at the end of its
// element, and the one instance goes to every requester.
TEST(TemplateCollection, LoadsOnceFromAFileAndIsShared) {
    SceneFileFixture scenes;
    // The two Buttons have different types, so the type of the indexed node tells which one won.
    // Each name comes from a Properties element inside the child, so the index can be built only
    // after the children have been read.
    scenes.Files->files[L"ui/Templates.qscn"] =
        "<SceneNode Type=\"TemplateCollectionNode\">\n"
        "  <SceneNode Type=\"TestPanel\">\n"
        "    <Properties><string Name=\"Name\" Value=\"Button\" /></Properties>\n"
        "    <SceneNode Type=\"BaseNode\"></SceneNode>\n"
        "  </SceneNode>\n"
        "  <SceneNode Type=\"BaseNode\">\n"
        "    <Properties><string Name=\"Name\" Value=\"Button\" /></Properties>\n"
        "  </SceneNode>\n"
        "</SceneNode>\n";

    core::refptr<BaseNode> first = scenes.load(L"ui/Templates.qscn");
    core::refptr<BaseNode> second = scenes.load(L"ui/Templates.qscn");
    auto* collection = nodeCast<TemplateCollectionNode>(first.get());
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(second.get(), first.get());
    const std::vector<std::wstring>& opened = scenes.Files->opened;
    // One open for two loads shows that the second request was answered without reading the file
    // again.
    EXPECT_EQ(std::count(opened.begin(), opened.end(), L"ui/Templates.qscn"), 1);
    EXPECT_EQ(collection->getTemplateCount(), 1u);
    EXPECT_EQ(collection->findTemplate(SNameId("Button")), collection->getChildren()[0]);
    EXPECT_EQ(collection->getChildren()[0]->getTypeId(), TestPanelNode::StaticTypeId);
}

} // namespace
