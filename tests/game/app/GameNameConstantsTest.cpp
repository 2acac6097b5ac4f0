/*
 * Checks that the name constants carry the same ids in two translation units, even when read
 * during static initialisation, and that they equal names made from the same text at run time. The
 * remaining tests cover the resource check, the two direction tables and the helper that changes a
 * node's width.
 */
#include "game/app/GameNameConstants.h"
#include "game/app/GameDirectionNames.h"

#include "NameConstantsOtherUnit.h"
#include "scene/BaseNode.h"

#include <gtest/gtest.h>

#include <string>

using namespace qen;

namespace {

// Taken while the statics of this unit are set up, before any test runs; the first test compares
// it with the id read later.
const u32 GoldSeenHereAtStart = GameNameConstants::Gold.getId();

TEST(GameNameConstants, EveryUnitHoldsTheSameIds) {
    using namespace GameNameConstants;
    EXPECT_EQ(test::otherUnitConstant(0), CampSetup);
    EXPECT_EQ(test::otherUnitConstant(1), TutorialWindow);
    EXPECT_EQ(test::otherUnitConstant(2), TutorialWindowTemplate);
    EXPECT_EQ(test::otherUnitConstant(3), Disabled);
    // Ready during static initialisation in both units, whatever their order.
    EXPECT_EQ(test::otherUnitGoldAtStart(), Gold.getId());
    EXPECT_EQ(GoldSeenHereAtStart, Gold.getId());
    EXPECT_FALSE(Gold.isEmpty());
}

TEST(GameNameConstants, IdsAreTheInternedTexts) {
    using namespace GameNameConstants;
    // Two constants with one id: a comparison cannot tell them apart, so code that matches one
    // matches the other.
    EXPECT_EQ(TutorialWindow, TutorialWindowTemplate);
    EXPECT_EQ(CampSetup, SNameId("CampSetup"));
    EXPECT_EQ(TutorialWindowQuestSmall, SNameId("TutorialWindowQuestSmall"));
    EXPECT_EQ(CharacterWizard1, SNameId("CharacterWizard1"));
    EXPECT_EQ(SkipTutorialButton, SNameId("SkipTutorialButton"));
    EXPECT_NE(Show, Hide);
}

TEST(GameNameConstants, ResourceNamesAreTheFiveResources) {
    using namespace GameNameConstants;
    for (const SNameId& resource : {Materials, Gold, Workers, Stone, Food})
        EXPECT_TRUE(isResourceName(resource)) << resource.getName().c_str();
    EXPECT_FALSE(isResourceName(SNameId()));
    EXPECT_FALSE(isResourceName(Player1));
    // Case counts: "gold" is not the resource Gold.
    EXPECT_FALSE(isResourceName(SNameId("gold")));
}

TEST(GameNameConstants, DirectionTablesRunCounterClockwiseFromTheRight) {
    EXPECT_EQ(std::wstring(DirectionNames[0]), L"Right");
    EXPECT_EQ(std::wstring(DirectionNames[2]), L"Up");
    EXPECT_EQ(std::wstring(DirectionNames[4]), L"Left");
    EXPECT_EQ(std::wstring(DirectionNames[7]), L"RightDown");
    // Both tables must keep the same order, as one index serves both: 2 is "Up" and "WorkUp".
    for (u32 i = 0; i < DirectionCount; ++i)
        EXPECT_EQ(std::string(WorkDirectionNames[i]), "Work" + std::string(core::stringc(DirectionNames[i]).c_str()));
}

TEST(GameNameConstants, BoundsWidthChangesOnlyTheWidth) {
    core::refptr<BaseNode> node(new BaseNode());
    node->setBounds(core::vector3df(10.f, 20.f, 30.f));
    // Settles the node first, so that the dirty flag checked below comes from the width change and
    // not from setBounds.
    node->updateDirty();
    setNodeBoundsWidth(node.get(), 64.f);
    EXPECT_FLOAT_EQ(node->getBounds().x, 64.f);
    EXPECT_FLOAT_EQ(node->getBounds().y, 20.f);
    EXPECT_FLOAT_EQ(node->getBounds().z, 30.f);
    EXPECT_TRUE(node->isTransformDirty());
    // A null node is accepted.
    setNodeBoundsWidth(nullptr, 64.f); // nothing happens
}

} // namespace
