/*
 * Checks a node that takes itself out of its scene once a chosen state has finished, either on its
 * children or on itself. The fixture leaves the scene as the node's owner, so removal destroys the
 * node and the watch pointer turns null. Tests ask removed() for this and do not touch Node
 * afterwards. The last test needs no scene and checks how the two settings are saved, read and
 * copied.
 */
#include "game/nodes/GSelfDestructNode.h"

#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "scene/NodeState.h"
#include "scene/NodeWatchPtr.h"
#include "scene/events/CEventNode.h"

#include "game/nodes/GameNodesTestSupport.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

const SNameId kDestruct("ForSelfDestruct");
const SNameId kOther("Idle");

// A self-destructing node in an open scene, watched so that the tests see
// it go; its own states "ForSelfDestruct" and "Idle" have no animators and
// end as soon as they start.
class SelfDestructNodeTest : public testing::Test {
protected:
    void SetUp() override {
        Node = new GSelfDestructNode(SContentKey(), Scene.scene.get());
        // The scene already holds the node as its parent, so dropping the creation reference
        // leaves it the last owner. Without this a removed node would stay alive and removed()
        // would answer false.
        Node->releaseRef();
        Watch = Node;
        for (const SNameId& name : {kDestruct, kOther}) {
            NodeState* state = new NodeState(name);
            Node->addState(state);
            // The node keeps the state from here on; just the creation reference goes.
            state->releaseRef();
        }
    }

    bool removed() const { return !Watch; }

    test::SOpenScene Scene;
    GSelfDestructNode* Node = nullptr;
    NodeWatchPtr<GSelfDestructNode> Watch;
};

TEST_F(SelfDestructNodeTest, WithoutChildrenItGoesAsSoonAsItsStateIsSet) {
    Node->setState(kDestruct);
    EXPECT_TRUE(removed());
    EXPECT_TRUE(Scene.scene->getChildren().empty());
}

TEST_F(SelfDestructNodeTest, ItGoesWhenAllItsChildrenHaveFinishedTheState) {
    test::addNamed(Node, "Spark");
    test::addNamed(Node, "Smoke");
    Node->setState(kDestruct);
    EXPECT_TRUE(removed());
}

TEST_F(SelfDestructNodeTest, OnlyTheStateItListensForRemovesIt) {
    struct SCase {
        const char* name;
        bool listenToChildren;
        bool ownState; // the node's own state ends instead of its children finishing
        SNameId state;
        bool removes;
    };
    // The node goes only when the ending it listens for is the one that happens, so
    // listenToChildren and ownState differ, and the state is kDestruct.
    const SCase cases[] = {
        {"children finish it, listening to them", true, false, kDestruct, true},
        {"its own state ends, listening to the children", true, true, kDestruct, false},
        {"its own state ends, listening to itself", false, true, kDestruct, true},
        {"children finish it, listening to itself", false, false, kDestruct, false},
        {"children finish another state", true, false, kOther, false},
        {"its own other state ends", false, true, kOther, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh node, as a removing row destroys its own. GoogleTest has already
        // called SetUp() once, and that first node stays in the scene unused.
        SetUp();
        Node->setListenToChildrens(c.listenToChildren);
        if (c.ownState)
            Node->setOwnState(c.state);
        else
            Node->setState(c.state);
        EXPECT_EQ(removed(), c.removes);
        // A node that survived its row leaves the scene here, before the next row makes another.
        if (Watch)
            Watch->setParent(nullptr);
    }
}

TEST_F(SelfDestructNodeTest, AnotherHolderKeepsTheRemovedNode) {
    core::refptr<GSelfDestructNode> kept(Node);
    // The refptr takes over a reference without adding one, so grab() supplies the one it will
    // release.
    kept->grab();
    Node->setState(kDestruct);
    EXPECT_FALSE(removed());
    EXPECT_EQ(kept->getParent(), nullptr);
}

TEST(SelfDestructNodeProperties, BothAreAlwaysWrittenAndTheNameReadsAsText) {
    core::refptr<GSelfDestructNode> node(new GSelfDestructNode());
    CProperties out;
    node->writeProperties(out);
    const core::refptr<IPropertyData> listen = out.get("ListenToChildrens");
    ASSERT_TRUE(listen);
    EXPECT_TRUE(propertyCast<CPropertyDataBool>(listen.get())->value);
    EXPECT_EQ(propertyValueToString(out.get("DestructStateName").get()), core::stringc("ForSelfDestruct"));

    CProperties in;
    in.setBool("ListenToChildrens", false);
    in.setString("DestructStateName", core::stringc("Burnt"));
    node->readProperties(in);
    EXPECT_FALSE(node->getListenToChildrens());
    EXPECT_EQ(node->getDestructStateName(), SNameId("Burnt"));

    const core::refptr<IPropertyData> name = node->getPropertyByName("DestructStateName");
    ASSERT_NE(propertyCast<CPropertyDataString>(name.get()), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataString>(name.get())->value, core::stringc("Burnt"));
    // A value that is not a bool reads as false.
    node->setListenToChildrens(true);
    // The setter accepts the value and returns true, even though an int of 1 then counts as false.
    ASSERT_TRUE(node->setPropertyByName("ListenToChildrens", core::refptr<IPropertyData>(new CPropertyDataInt(1))));
    EXPECT_FALSE(node->getListenToChildrens());

    core::refptr<BaseNode> copy(node->cloneNode());
    auto* other = nodeCast<GSelfDestructNode>(copy.get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getDestructStateName(), SNameId("Burnt"));
}

} // namespace
