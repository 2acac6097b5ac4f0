/*
 * Exercises CProperties, an ordered list of named, reference-counted values, first through its
 * direct calls and then through XML. The fixture supplies one container per test; the direct tests
 * cover duplicate names, replacing, reference counts and cloning. The XML tests write to an
 * XmlOutput and compare the text, or feed text through an XmlInput, which has to be moved to an
 * element before readXml is called. Containers can hold containers, so later tests also cover
 * where a nested one ends, how deep nesting may go and what happens when one holds itself.
 */
#include "PropertyXmlHelpers.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/CPropertyDataProperties.h"

#include <gtest/gtest.h>

#include <string>

using namespace qen;

namespace {

// The container is created with one reference; the fixture drops it.
class PropertiesTest : public ::testing::Test {
protected:
    void TearDown() override { properties->releaseRef(); }

    // The entry must hold an int, since the result of the cast is used without a null check.
    s32 intAt(u32 index) const { return propertyCast<CPropertyDataInt>(properties->getValue(index))->value; }

    CProperties* properties = new CProperties();
};

TEST_F(PropertiesTest, AddKeepsBothEntriesAndIndexesTheLater) {
    properties->setInt("B", 0);
    // The temporary refptr lives until the end of the statement, so the value is still there when
    // add takes its own reference.
    properties->add("A", core::refptr<IPropertyData>(new CPropertyDataInt(1)).get());
    properties->add("A", core::refptr<IPropertyData>(new CPropertyDataInt(2)).get());
    ASSERT_EQ(properties->getCount(), 3u);
    EXPECT_EQ(properties->getName(1), "A");
    EXPECT_EQ(properties->getName(2), "A");
    // With a repeated name the later entry wins: indexOf gives 2, not 1, and get returns the value
    // 2. The earlier entry can be reached only by its position.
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
    properties->setInt("Second", 22);
    ASSERT_EQ(properties->getCount(), 3u);
    EXPECT_EQ(properties->getName(1), "Second");
    EXPECT_EQ(properties->indexOf("Second"), 1);
    // Replacing may change the type as well: the string entry becomes an int one, while its name
    // and position stay.
    EXPECT_EQ(properties->getValue(1)->getTypeId(), static_cast<u32>(EPT_INT));
    EXPECT_EQ(intAt(1), 22);

    properties->setAt(0, core::refptr<IPropertyData>(new CPropertyDataInt(11)).get());
    EXPECT_EQ(intAt(0), 11);
    // With three entries, 3 is the first position past the end. setAt neither appends there nor
    // fails, and the largest u32 is ignored in the same way.
    properties->setAt(3, core::refptr<IPropertyData>(new CPropertyDataInt(99)).get());
    properties->setAt(0xFFFFFFFFu, nullptr);
    EXPECT_EQ(properties->getCount(), 3u) << "positions past the end are ignored";
}

TEST_F(PropertiesTest, HoldsOneReferencePerEntry) {
    auto* value = new CPropertyDataInt(5);
    properties->add("X", value);
    properties->add("Y", value);
    // One reference from creation plus one for each of the two entries, although both hold the
    // same object.
    EXPECT_EQ(value->getReferenceCount(), 3);
    {
        core::refptr<IPropertyData> got = properties->get("X");
        EXPECT_EQ(got.get(), value);
        EXPECT_EQ(value->getReferenceCount(), 4);
    }
    // Replacing Y's value with null gives up that entry's reference at once: the count goes from 3
    // to 2, leaving X's and the test's own.
    properties->set("Y", nullptr);
    EXPECT_EQ(value->getReferenceCount(), 2);
    EXPECT_FALSE(properties->get("Y"));
    properties->clear();
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(properties->getCount(), 0u);
    EXPECT_EQ(properties->indexOf("X"), -1);
    // After clear only the reference from creation is left, so the test has to drop it itself.
    value->releaseRef();
}

TEST_F(PropertiesTest, TypedSettersMakeTheMatchingValues) {
    properties->setStringW("W", L"wide");
    properties->setString("S", "narrow");
    properties->setInt("I", -3);
    properties->setBool("B", true);
    properties->setFloat("F", 2.5f);
    // Vector components are joined with semicolons, and a colour becomes eight lower-case hex
    // digits with the alpha first.
    properties->setVector2d("V2", core::vector2df(1, 2));
    properties->setVector3d("V3", core::vector3df(1, 2, 3));
    properties->setColor("C", core::color(0x80FF8000u));
    const struct {
        const char* name;
        E_PROPERTY_TYPE type;
        const char* text;
    } rows[] = {
        {"W", EPT_STRINGW, "wide"},
        {"S", EPT_STRING, "narrow"},
        {"I", EPT_INT, "-3"},
        {"B", EPT_BOOL, "true"},
        {"F", EPT_FLOAT, "2.5"},
        {"V2", EPT_VECTOR2D, "1;2"},
        {"V3", EPT_VECTOR3D, "1;2;3"},
        {"C", EPT_COLOR, "80ff8000"},
    };
    for (const auto& row : rows) {
        core::refptr<IPropertyData> value = properties->get(row.name);
        ASSERT_TRUE(value) << row.name;
        EXPECT_EQ(value->getTypeId(), static_cast<u32>(row.type)) << row.name;
        EXPECT_EQ(value->toString(), row.text) << row.name;
        // The count of 2 also shows that each setter gave up its own reference after handing the
        // value to the container.
        EXPECT_EQ(value->getReferenceCount(), 2) << "the container's and ours";
    }
}

TEST_F(PropertiesTest, CloneIsDeepAndKeepsNullValues) {
    auto* inner = new CProperties();
    inner->setInt("Depth", 1);
    // The wrapper holds its own reference to inner. The test keeps its first one, so it can change
    // inner after cloning and must release it at the end.
    properties->add("Nested", core::refptr<IPropertyData>(new CPropertyDataProperties(inner)).get());
    properties->add("Missing", nullptr);
    properties->setInt("Dup", 1);
    properties->add("Dup", core::refptr<IPropertyData>(new CPropertyDataInt(2)).get());

    CProperties* copy = properties->clone();
    // The clone comes with a single reference that belongs to the caller, hence the releaseRef on
    // copy below.
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getContext(), properties->getContext());
    ASSERT_EQ(copy->getCount(), 4u);
    EXPECT_EQ(copy->getName(1), "Missing");
    EXPECT_EQ(copy->getValue(1), nullptr);
    // Both Dup entries are copied in order, at positions 2 and 3, so the name still leads to the
    // later one.
    EXPECT_EQ(copy->indexOf("Dup"), 3);
    EXPECT_EQ(propertyValueToString(copy->get("Dup").get()), "2");

    auto* nested = propertyCast<CPropertyDataProperties>(copy->getValue(0));
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->getProperties(), nullptr);
    EXPECT_NE(nested->getProperties(), inner) << "the nested container is copied too";
    // Changing the source after cloning tells a real copy from a shared one: the clone's Depth has
    // to stay 1.
    inner->setInt("Depth", 2);
    EXPECT_EQ(propertyValueToString(nested->getProperties()->get("Depth").get()), "1");
    EXPECT_NE(copy->getValue(2), properties->getValue(2));

    copy->releaseRef();
    inner->releaseRef();
}

// --- XML -------------------------------------------------------------------

using proptest::XmlInput;
using proptest::XmlOutput;

// Reads `text` into the fixture's container from its first element.
bool readText(CProperties* properties,
              const std::string& text,
              bool check = true,
              const core::stringw& elementName = core::stringw()) {
    // The reader starts in front of the document, and readXml needs it to stand on the container's
    // element. Text without an element gives false, and the container is then left as it was.
    XmlInput input(text);
    if (!input.toElement())
        return false;
    return properties->readXml(input.reader(), check, elementName);
}

TEST_F(PropertiesTest, WritesEntriesInOrderInsideTheElement) {
    properties->setInt("A", 1);
    properties->add("Skipped", nullptr);
    properties->add("A", core::refptr<IPropertyData>(new CPropertyDataInt(2)).get());
    properties->setString("S", "x&y");
    XmlOutput output;
    EXPECT_TRUE(properties->writeXml(output.writer()));
    // Duplicate names are both written, in their order, and the entry with a null value leaves no
    // line behind.
    EXPECT_EQ(output.text(),
              L"<Properties>\r"
              L"\t<int Name=\"A\" Value=\"1\" />\r"
              L"\t<int Name=\"A\" Value=\"2\" />\r"
              L"\t<string Name=\"S\" Value=\"x&amp;y\" />\r"
              L"</Properties>\r");

    XmlOutput bare;
    // The last argument leaves out the surrounding element, so the name passed here goes unused
    // and the entries lose their indentation. The second argument adds the XML declaration.
    EXPECT_TRUE(properties->writeXml(bare.writer(), true, L"Ignored", false));
    EXPECT_EQ(bare.text(),
              L"<?xml version=\"1.0\"?>\r"
              L"<int Name=\"A\" Value=\"1\" />\r"
              L"<int Name=\"A\" Value=\"2\" />\r"
              L"<string Name=\"S\" Value=\"x&amp;y\" />\r");
    EXPECT_FALSE(properties->writeXml(nullptr));
}

TEST_F(PropertiesTest, NestedContainerWritesItsOwnElement) {
    auto* inner = new CProperties();
    inner->setBool("Flag", true);
    properties->add("Inner", core::refptr<IPropertyData>(new CPropertyDataProperties(inner)).get());
    properties->add("Empty", core::refptr<IPropertyData>(new CPropertyDataProperties()).get());
    // The wrapper now keeps inner alive, so the test's own reference can go before anything is
    // written.
    inner->releaseRef();
    XmlOutput output;
    properties->writeXml(output.writer(), false, L"Root");
    EXPECT_EQ(output.text(),
              L"<Root>\r"
              L"\t<properties Name=\"Inner\">\r"
              L"\t\t<bool Name=\"Flag\" Value=\"true\" />\r"
              L"\t</properties>\r"
              L"\r" // the container value without a container writes nothing
              L"</Root>\r");
}

TEST_F(PropertiesTest, WhatIsWrittenReadsBackTheSame) {
    auto* inner = new CProperties();
    inner->setVector3d("Position", core::vector3df(1, 2, 3));
    // The title mixes a character outside ASCII with ones that XML must escape, so both the
    // encoding and the escaping have to survive the round trip. The space after \x3A9 also ends
    // the hex escape.
    inner->setStringW("Title", L"\x3A9 & <more>");
    properties->setInt("Count", 3);
    properties->add("Inner", core::refptr<IPropertyData>(new CPropertyDataProperties(inner)).get());
    properties->setColor("Tint", core::color(0x80FF8000u));
    inner->releaseRef();

    XmlOutput output;
    properties->writeXml(output.writer(), true);
    auto* back = new CProperties();
    // The raw bytes are read back, not the decoded text, so the reader has to recognise the
    // encoding that the writer chose.
    XmlInput input(output.bytes());
    ASSERT_TRUE(input.toElement());
    EXPECT_TRUE(back->readXml(input.reader()));
    ASSERT_EQ(back->getCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(back->getName(i), properties->getName(i));
    EXPECT_TRUE(back->getValue(0)->equals(properties->getValue(0)));
    EXPECT_TRUE(back->getValue(2)->equals(properties->getValue(2)));
    auto* nested = propertyCast<CPropertyDataProperties>(back->getValue(1));
    ASSERT_TRUE(nested && nested->getProperties());
    // A container made while reading has no context.
    EXPECT_EQ(nested->getProperties()->getContext(), nullptr);
    core::refptr<IPropertyData> title = nested->getProperties()->get("Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->toStringW(), L"\x3A9 & <more>");
    EXPECT_EQ(propertyValueToString(nested->getProperties()->get("Position").get()), "1;2;3");
    back->releaseRef();
}

TEST_F(PropertiesTest, NestedContainerEndsAtItsOwnTagAndStrayEndTagsArePassedOver) {
    // Inside N, the unmatched end tag named other is skipped and the one named properties ends N
    // only. The stray tag after it is skipped as well, Out is read, and the end tag named
    // Properties stops the reading before After.
    ASSERT_TRUE(readText(properties,
                         "<Properties>"
                         "<properties Name=\"N\"><int Name=\"In\" Value=\"1\"/></other></properties>"
                         "</stray><int Name=\"Out\" Value=\"2\"/>"
                         "</Properties><int Name=\"After\" Value=\"3\"/>"));
    ASSERT_EQ(properties->getCount(), 2u);
    EXPECT_EQ(properties->getName(0), "N");
    EXPECT_EQ(properties->getName(1), "Out");
    auto* nested = propertyCast<CPropertyDataProperties>(properties->getValue(0));
    ASSERT_TRUE(nested && nested->getProperties());
    ASSERT_EQ(nested->getProperties()->getCount(), 1u);
    EXPECT_EQ(nested->getProperties()->getName(0), "In");
}

TEST_F(PropertiesTest, ToleratesUnknownAndUnnamedContent) {
    // Text, comments, CDATA and processing instructions make no entries, even where the CDATA
    // looks like an element. Elements without a Name attribute make none either, so neither the 7
    // nor the array shows up below.
    ASSERT_TRUE(readText(properties,
                         "<Properties>"
                         "text between <!-- a comment --><![CDATA[<int Name=\"No\"/>]]><?pi?>"
                         "<mystery Name=\"Unknown\" Value=\"5\"/>"
                         "<int Value=\"7\"/>"
                         "<stringwArray><stringw Value=\"eaten\"/></stringwArray>"
                         "<mystery Name=\"Box\"><int Name=\"Inside\" Value=\"8\"/></mystery>"
                         "<Int Name=\"Case\" Value=\"1\"/>"
                         "<bool Name=\"Last\" Value=\"true\"/>"
                         "</Properties>"));
    // An unknown type keeps its name with a null value; what its element
    // holds is read as the container's own content.
    const char* names[] = {"Unknown", "Box", "Inside", "Case", "Last"};
    ASSERT_EQ(properties->getCount(), 5u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(properties->getName(i), names[i]);
    // A lookup by name can't tell a null value from a missing entry, so getValue and the name at
    // that position are checked too.
    EXPECT_EQ(properties->getValue(0), nullptr);
    EXPECT_FALSE(properties->get("Unknown"));
    EXPECT_EQ(propertyValueToString(properties->getValue(2)), "8");
    EXPECT_EQ(properties->getValue(3), nullptr) << "type names are case-sensitive";
    EXPECT_EQ(propertyValueToString(properties->getValue(4)), "true");

    XmlOutput output;
    properties->writeXml(output.writer(), false, core::stringw(), false);
    EXPECT_EQ(output.text(), L"<int Name=\"Inside\" Value=\"8\" />\r<bool Name=\"Last\" Value=\"true\" />\r")
        << "null values are skipped";
}

TEST_F(PropertiesTest, ReadingChecksTheElementNameAndEmptiesFirst) {
    properties->setInt("Old", 1);
    // The expected name is Properties with a capital P, and the comparison is case-sensitive.
    EXPECT_FALSE(readText(properties, "<properties><int Name=\"A\" Value=\"1\"/></properties>"));
    EXPECT_EQ(properties->getCount(), 0u) << "emptied even though the name was wrong";

    // Without the check there is no name to end at, so the closing tag of Other is passed over
    // like a stray one.
    EXPECT_TRUE(readText(properties, "<Other><int Name=\"A\" Value=\"1\"/></Other>", false));
    EXPECT_EQ(properties->getCount(), 1u) << "no check: read up to the end of input";
    EXPECT_TRUE(readText(properties, "<Custom><int Name=\"B\" Value=\"2\"/></Custom>", true, L"Custom"));
    EXPECT_EQ(properties->indexOf("B"), 0);

    // An empty element has no end tag to wait for. Reading on in search of one would wrongly take
    // in After.
    EXPECT_TRUE(readText(properties, "<Properties/><int Name=\"After\" Value=\"1\"/>"));
    EXPECT_EQ(properties->getCount(), 0u) << "an empty element has no entries";

    EXPECT_TRUE(readText(properties, "<Properties><int Name=\"Cut\" Value=\"4\"/>"));
    EXPECT_EQ(properties->getCount(), 1u) << "the end of input ends the element";

    EXPECT_FALSE(properties->readXml(nullptr));
}

TEST_F(PropertiesTest, AnElementNameTakenFromTheReaderItselfStillEndsTheElement) {
    // A is closed by a separate end tag instead of the short form, which puts an int end tag in
    // the reader's way before the one for Group.
    XmlInput input("<Group><int Name=\"A\" Value=\"1\"></int><int Name=\"B\" Value=\"2\"/></Group>"
                   "<int Name=\"After\" Value=\"3\"/>");
    ASSERT_TRUE(input.toElement());
    // The reader's name changes with every node it reads: the end tag of the
    // first entry must not pass for the container's.
    EXPECT_TRUE(properties->readXml(input.reader(), true, input.reader()->getNodeName()));
    EXPECT_EQ(properties->getCount(), 2u) << "ended at </Group>";
    EXPECT_EQ(properties->indexOf("After"), -1);
}

// Builds a document with the given number of containers, one inside the other, named L0, L1 and so
// on. Deepest lies in the innermost one and Tail follows the outermost, as a second entry of the
// root. With a depth of 2, the root holds L0 and Tail, L0 holds L1, and L1 holds Deepest.
std::string nestedText(u32 depth) {
    std::string text = "<Properties>";
    for (u32 i = 0; i < depth; ++i)
        text += "<properties Name=\"L" + std::to_string(i) + "\">";
    text += "<int Name=\"Deepest\" Value=\"1\"/>";
    for (u32 i = 0; i < depth; ++i)
        text += "</properties>";
    return text + "<int Name=\"Tail\" Value=\"2\"/></Properties>";
}

// The depth of containers below `properties` that were actually read.
u32 nestedDepth(const CProperties* properties) {
    u32 depth = 0;
    // Follows the first entry of each level and counts the root as 1. A container without entries
    // isn't counted, so a level that was cut off adds nothing.
    for (const CProperties* level = properties; level && level->getCount() > 0; ++depth) {
        auto* value = propertyCast<CPropertyDataProperties>(level->getValue(0));
        level = value ? value->getProperties() : nullptr;
    }
    return depth;
}

TEST_F(PropertiesTest, HostileNestingIsCutOffWithoutLosingTheRest) {
    const u32 allowed = CProperties::MaxNestingDepth;
    // The root takes up one level itself, so allowed - 1 nested containers reach the limit
    // exactly.
    ASSERT_TRUE(readText(properties, nestedText(allowed - 1)));
    EXPECT_EQ(nestedDepth(properties), allowed) << "every level up to the limit is read";
    EXPECT_EQ(properties->getCount(), 2u);

    // The skipped levels contain many end tags with the same name. They have to be matched in
    // pairs, or the root would lose its place and miss Tail.
    ASSERT_TRUE(readText(properties, nestedText(100000)));
    EXPECT_EQ(nestedDepth(properties), allowed);
    ASSERT_EQ(properties->getCount(), 2u) << "the cut-off levels are passed over as a whole";
    EXPECT_EQ(properties->getName(1), "Tail");

    // Writing stops at the same depth, so even a container that holds itself
    // cannot recurse without end.
    auto* looped = new CProperties();
    auto* self = new CPropertyDataProperties(looped);
    // From here looped holds self and self holds looped, so neither count could reach zero by
    // releasing the test's references alone.
    looped->add("Self", self);
    XmlOutput output;
    EXPECT_TRUE(looped->writeXml(output.writer()));
    EXPECT_GT(output.text().size(), 0u);
    self->setProperties(nullptr); // break the cycle so both can go
    // The entry in looped still refers to self, so the value goes only when looped is released on
    // the next line.
    self->releaseRef();
    looped->releaseRef();
}

} // namespace
