/*
 * Checks how the widget classes identify themselves at run time: the type ids they answer to,
 * their names, the casts that rest on those ids, and creation through a function pointer. The id
 * rule is first settled at compile time on bare lineage templates with made-up numbers, then
 * repeated on real objects seen through base pointers. The family root has id 0, the same number
 * that stands for any class, so its own id is accepted by its descendants too.
 */
#include "engine/core/properties/ReflectiveTestClasses.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace qen;
using namespace qen::test;

namespace {

static_assert(core::InheritedLineage<7, core::TypeLineage<3>>::accepts(7), "own id");
static_assert(core::InheritedLineage<7, core::TypeLineage<3>>::accepts(3), "parent's id");
static_assert(core::InheritedLineage<7, core::TypeLineage<3>>::accepts(0), "any class");
static_assert(!core::InheritedLineage<7, core::TypeLineage<3>>::accepts(4), "no other id");
static_assert(!core::NoLineage::accepts(1) && core::NoLineage::accepts(0), "outside any family");
static_assert(TestButton::StaticTypeId == ETW_BUTTON, "the id without an object");

// The lists do not own their elements. Their arrays live as long as the braced local table they
// initialise, so a case must not be copied out of the test.
struct IdCase {
    const TestWidget* object;
    u32 ownId;
    std::initializer_list<u32> accepted;
    std::initializer_list<u32> refused;
};

TEST(Reflection, IsOfTypeAcceptsOwnAncestorsAndZeroOnly) {
    const TestWidget widget;
    const TestLabel label;
    const TestButton button;
    const TestPanel panel;
    // For the button, 6 is its own id, 5 comes from TestLabel and 0 from the root, while the
    // sibling's 9 is refused.
    const IdCase cases[] = {
        {&widget, ETW_WIDGET, {0}, {ETW_LABEL, ETW_BUTTON, ETW_PANEL, 1}},
        {&label, ETW_LABEL, {ETW_LABEL, 0}, {ETW_BUTTON, ETW_PANEL, 6000}},
        {&button, ETW_BUTTON, {ETW_BUTTON, ETW_LABEL, 0}, {ETW_PANEL, 7, 4}},
        {&panel, ETW_PANEL, {ETW_PANEL, 0}, {ETW_LABEL, ETW_BUTTON}},
    };
    for (const IdCase& c : cases) {
        EXPECT_EQ(c.object->getTypeId(), c.ownId);
        for (u32 id : c.accepted)
            EXPECT_TRUE(c.object->isOfType(id)) << c.ownId << " should accept " << id;
        for (u32 id : c.refused)
            EXPECT_FALSE(c.object->isOfType(id)) << c.ownId << " should refuse " << id;
    }
}

TEST(Reflection, NamesComeFromOneStaticPerNamePerClass) {
    const TestButton first, second;
    const TestLabel label;
    EXPECT_STREQ(first.getTypeName().c_str(), L"TestButton");
    EXPECT_STREQ(first.getClassName().c_str(), L"TestButton");
    EXPECT_STREQ(label.getClassName().c_str(), L"TestLabel");
    // Asking through the base reference shows that the name follows the object and not the static
    // type.
    const TestWidget& asWidget = first;
    EXPECT_STREQ(asWidget.getTypeName().c_str(), L"TestButton");
    // Shared by every object, reachable without one, and kept apart for the
    // two names even when they hold the same text.
    EXPECT_EQ(&first.getTypeName(), &second.getTypeName());
    EXPECT_EQ(&first.getClassName(), &TestButton::staticClassName());
    EXPECT_NE(&first.getTypeName(), &first.getClassName());
}

TEST(Reflection, CastFollowsIsOfType) {
    TestButton button;
    TestPanel panel;
    TestWidget* asWidget = &button;
    EXPECT_EQ(core::reflectCast<TestButton>(asWidget), &button);
    EXPECT_EQ(core::reflectCast<TestLabel>(asWidget), &button);
    EXPECT_EQ(core::reflectCast<TestWidget>(asWidget), asWidget);
    EXPECT_EQ(core::reflectCast<TestPanel>(asWidget), nullptr);
    // A panel is a widget but no label, so the cast has to look at the object's id. The null case
    // below must give null without asking for one.
    EXPECT_EQ(core::reflectCast<TestLabel>(static_cast<TestWidget*>(&panel)), nullptr);
    EXPECT_EQ(core::reflectCast<TestLabel>(static_cast<TestWidget*>(nullptr)), nullptr);
    const TestWidget* constWidget = &button;
    EXPECT_EQ(core::reflectCast<const TestButton>(constWidget), &button);
}

TEST(Reflection, CreatorMakesTheClassAsItsFamilyBase) {
    TestWidget* (*creator)() = &core::createInstance<TestButton, TestWidget>;
    TestWidget* made = creator();
    // Stops the test here on null, since the next lines dereference the pointer. The caller owns
    // the object and deletes it.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getTypeId(), u32(ETW_BUTTON));
    EXPECT_STREQ(made->getClassName().c_str(), L"TestButton");
    delete made;
}

} // namespace
