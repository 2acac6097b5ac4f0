/*
 * Exercises a container of named, reference-counted values that keeps its entries in insertion
 * order and finds them by name or by position. A fresh container from the fixture serves each
 * test. Values are usually made inside a temporary refptr that gives up its reference at the end
 * of the statement, which leaves the container as the owner. Reference counts are compared after
 * each step to show who holds a value, and the clone test changes the source afterwards to prove
 * that nothing is shared.
 */
#include "core/CProperties.h"
#include "core/CPropertyData.h"
#include "core/CPropertyDataProperties.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

// The container is created with one reference; the fixture drops it.
class PropertiesTest : public ::testing::Test {
protected:
    void TearDown() override { properties->releaseRef(); }

    // The result of the cast is used unchecked, so the entry at this index must hold an integer.
    s32 intAt(u32 index) const { return propertyCast<CPropertyDataInt>(properties->getValue(index))->value; }

    CProperties* properties = new CProperties();
};

TEST_F(PropertiesTest, AddKeepsBothEntriesAndIndexesTheLater) {
    properties->setInt("B", 0);
    // The refptr adopts the creation reference and drops it when the statement ends, so the value
    // survives only through the reference that add() takes.
    properties->add("A", core::refptr<IPropertyData>(new CPropertyDataInt(1)).get());
    properties->add("A", core::refptr<IPropertyData>(new CPropertyDataInt(2)).get());
    ASSERT_EQ(properties->getCount(), 3u);
    EXPECT_EQ(properties->getName(1), "A");
    EXPECT_EQ(properties->getName(2), "A");
    // Of two entries with one name, the later wins the lookup: "A" sits at 1 and 2, and both
    // indexOf() and get() pick 2. The earlier one can still be reached by position.
    EXPECT_EQ(properties->indexOf("A"), 2);
    EXPECT_EQ(properties->indexOf("B"), 0);
    EXPECT_EQ(properties->indexOf("a"), -1) << "names are case-sensitive";
    EXPECT_EQ(propertyValueToString(properties->get("A").get()), "2");
    EXPECT_EQ(intAt(1), 1);
}

TEST_F(PropertiesTest, SetReplacesOnlyTheValueInPlace) {
    properties->setInt("First", 1);
    properties->setString("Second", "two");
    properties->setBool("Third", true);
    // The name exists, so the entry stays at position 1 and the count stays 3, while the value
    // changes from a string to an integer.
    properties->setInt("Second", 22);
    ASSERT_EQ(properties->getCount(), 3u);
    EXPECT_EQ(properties->getName(1), "Second");
    EXPECT_EQ(properties->indexOf("Second"), 1);
    EXPECT_EQ(properties->getValue(1)->getTypeId(), static_cast<u32>(EPT_INT));
    EXPECT_EQ(intAt(1), 22);

    properties->setAt(0, core::refptr<IPropertyData>(new CPropertyDataInt(11)).get());
    EXPECT_EQ(intAt(0), 11);
    // With three entries, 3 is the first position past the end. The second call tries the largest
    // index, where a check that adds one would wrap to 0.
    properties->setAt(3, core::refptr<IPropertyData>(new CPropertyDataInt(99)).get());
    properties->setAt(0xFFFFFFFFu, nullptr);
    EXPECT_EQ(properties->getCount(), 3u) << "positions past the end are ignored";
}

TEST_F(PropertiesTest, HoldsOneReferencePerEntry) {
    auto* value = new CPropertyDataInt(5);
    properties->add("X", value);
    properties->add("Y", value);
    // One reference from creation and one for each of the two entries.
    EXPECT_EQ(value->getReferenceCount(), 3);
    {
        core::refptr<IPropertyData> got = properties->get("X");
        EXPECT_EQ(got.get(), value);
        // get() hands out a reference of its own, which the refptr gives back at the end of the
        // block.
        EXPECT_EQ(value->getReferenceCount(), 4);
    }
    // A null value releases the old one but keeps the entry, so the count drops to 2 and "Y" now
    // yields null.
    properties->set("Y", nullptr);
    EXPECT_EQ(value->getReferenceCount(), 2);
    EXPECT_FALSE(properties->get("Y"));
    properties->clear();
    // clear() gave up the reference of "X". The creation reference is still ours and has to be
    // released by hand below.
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(properties->getCount(), 0u);
    EXPECT_EQ(properties->indexOf("X"), -1);
    value->releaseRef();
}

TEST_F(PropertiesTest, TypedSettersMakeTheMatchingValues) {
    properties->setStringW("W", L"wide");
    properties->setString("S", "narrow");
    properties->setInt("I", -3);
    properties->setBool("B", true);
    properties->setVector2d("V2", core::vector2df(1, 2));
    properties->setVector3d("V3", core::vector3df(1, 2, 3));
    properties->setColor("C", core::color(0x80FF8000u));
    const struct {
        const char* name;
        E_PROPERTY_TYPE type;
        const char* text;
    } rows[] = {
        {"W", EPT_STRINGW, "wide"}, {"S", EPT_STRING, "narrow"},  {"I", EPT_INT, "-3"},
        {"B", EPT_BOOL, "true"},    {"V2", EPT_VECTOR2D, "1;2"}, {"V3", EPT_VECTOR3D, "1;2;3"},
        {"C", EPT_COLOR, "80ff8000"},
    };
    for (const auto& row : rows) {
        core::refptr<IPropertyData> value = properties->get(row.name);
        ASSERT_TRUE(value) << row.name;
        EXPECT_EQ(value->getTypeId(), static_cast<u32>(row.type)) << row.name;
        EXPECT_EQ(value->toString(), row.text) << row.name;
        EXPECT_EQ(value->getReferenceCount(), 2) << "the container's and ours";
    }
}

TEST_F(PropertiesTest, CloneIsDeepAndKeepsNullValues) {
    auto* inner = new CProperties();
    inner->setInt("Depth", 1);
    // The test keeps its creation reference to the inner container until the end, so the wrapper
    // needs one of its own to outlast that release.
    properties->add("Nested", core::refptr<IPropertyData>(new CPropertyDataProperties(inner)).get());
    properties->add("Missing", nullptr);
    properties->setInt("Dup", 1);
    properties->add("Dup", core::refptr<IPropertyData>(new CPropertyDataInt(2)).get());

    CProperties* copy = properties->clone();
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getContext(), properties->getContext());
    ASSERT_EQ(copy->getCount(), 4u);
    EXPECT_EQ(copy->getName(1), "Missing");
    EXPECT_EQ(copy->getValue(1), nullptr);
    // Both "Dup" entries survive at 2 and 3, so the lookup still picks the later. A copy made by
    // setting values by name would have merged them.
    EXPECT_EQ(copy->indexOf("Dup"), 3);
    EXPECT_EQ(propertyValueToString(copy->get("Dup").get()), "2");

    auto* nested = propertyCast<CPropertyDataProperties>(copy->getValue(0));
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->getProperties(), nullptr);
    EXPECT_NE(nested->getProperties(), inner) << "the nested container is copied too";
    inner->setInt("Depth", 2);
    // The source now holds 2 while the copy still reads 1, so the nested values are separate as
    // well.
    EXPECT_EQ(propertyValueToString(nested->getProperties()->get("Depth").get()), "1");
    EXPECT_NE(copy->getValue(2), properties->getValue(2));

    copy->releaseRef();
    inner->releaseRef();
}

} // namespace
