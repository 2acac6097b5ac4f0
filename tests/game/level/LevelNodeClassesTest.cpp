/*
 * Checks that a factory can make the registered level nodes by class name, and that each reports
 * its own type id, name and ancestors.
 */
#include "game/level/LevelNodeServices.h"

#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qen;

TEST(LevelNodeClasses, TheFactoryMakesEachLevelNodeByItsClassName) {
    CNodeFactory factory;
    registerLevelNodeClasses(factory);
    struct SCase {
        const wchar_t* name;
        u32 typeId;
        std::vector<u32> ancestors;
    };
    const SCase cases[] = {
        {L"GHoleNode", 2048, {3}},
        {L"GMultipleHolesNode", 2047, {3}},
        {L"GOptimizedViewNode", 2066, {6}},
    };
    for (const SCase& row : cases) {
        SCOPED_TRACE(core::stringc(core::stringw(row.name)).c_str());
        core::refptr<BaseNode> node(factory.createNode(row.name, SContentKey()));
        ASSERT_NE(node.get(), nullptr);
        EXPECT_EQ(node->getTypeId(), row.typeId);
        EXPECT_EQ(node->getClassName(), core::stringw(row.name));
        // Asked of each row alike, so the table lists the further ancestors alone.
        EXPECT_TRUE(node->isOfType(0));
        for (u32 ancestor : row.ancestors)
            EXPECT_TRUE(node->isOfType(ancestor)) << ancestor;
    }
}
