/*
 * Registers the game node classes with a fresh factory, creates each listed class by its
 * wide-character name and checks its type id, class name and ancestry. One table drives it all,
 * and a class missing from the registration ends the test at its row.
 */
#include "game/nodes/GameNodeServices.h"

#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

using namespace qen;

TEST(GameNodeClasses, TheFactoryMakesEachGameNodeByItsClassName) {
    CNodeFactory factory;
    registerGameNodeClasses(factory);
    struct SCase {
        const wchar_t* name;
        u32 typeId;
        // Type ids the node must also answer to. An empty list still demands type 0 and rules out
        // types 3 and 6.
        std::vector<u32> ancestors;
    };
    const SCase cases[] = {
        {L"GSpriteProxyNode", 2027, {3}},
        {L"GMarkerNode", 2028, {6}},
        {L"GSpriteBatchingNode", 2029, {}},
        {L"GRectangleNode", 2038, {}},
        {L"GMultiTexturedSpriteNode", 2039, {}},
        {L"GEllipseMovableNode", 2041, {}},
        {L"GDistortionSpriteNode", 2044, {}},
        {L"GScrollNode", 2049, {6}},
        {L"GParallaxLayerNode", 2071, {}},
        {L"GDiscreteSliderNode", 2065, {18, 6}},
        {L"GEllipseProgressBarNode", 2032, {16, 6}},
        {L"GTwoSpritesProgressBarNode", 2033, {16, 6}},
        {L"GProgressBarWithSignNode", 2034, {17, 16, 6}},
        {L"GProgressBarWithCheckpointsNode", 2035, {17, 16, 6}},
        {L"GDialogNode", 2069, {6}},
        {L"GNineGridHoleNode", 2046, {4}},
        {L"GSelfDestructNode", 2056, {}},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(core::stringc(core::stringw(row.name)).c_str());
        core::refptr<BaseNode> node(factory.createNode(row.name, SContentKey()));
        // Stops here on an unknown name, as the checks below go through the pointer.
        ASSERT_NE(node.get(), nullptr);
        EXPECT_EQ(node->getTypeId(), row.typeId);
        EXPECT_EQ(node->getClassName(), core::stringw(row.name));
        EXPECT_TRUE(node->isOfType(0));
        for (u32 ancestor : row.ancestors)
            EXPECT_TRUE(node->isOfType(ancestor)) << ancestor;
        // None of them is a sprite or a control unless its chain says so.
        for (u32 other : {3u, 6u}) {
            // Types 3 and 6 are denied unless the row lists them: GMarkerNode lists 6, so it is
            // tested against 3 alone.
            if (std::find(row.ancestors.begin(), row.ancestors.end(), other) == row.ancestors.end()) {
                EXPECT_FALSE(node->isOfType(other)) << other;
            }
        }
    }
}
