/*
 * Checks the classes that hold a single property value: how a factory creates them by type name,
 * how they turn into text and back, how they compare, copy and refuse other classes, and how they
 * look in XML. Several tests run over tables of cases and take a fresh value for each from
 * makeValue. The text rules carry over to XML, where a vector is stored as its text and a missing
 * attribute reads as empty text. A new value starts with one reference, which ValuePtr takes over.
 */
#include "PropertyXmlHelpers.h"
#include "core/CEngineServices.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/CPropertyDataFactory.h"
#include "core/properties/CPropertyDataProperties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace qen;

namespace {

// Drops the reference a new value carries when the test is done with it.
using ValuePtr = core::refptr<IPropertyData>;

// A null content manager is enough for the core types. An unknown name gives an empty pointer,
// which readBack hands on to its caller.
ValuePtr makeValue(const wchar_t* typeName) {
    CPropertyDataFactory factory;
    return ValuePtr(factory.create(typeName, nullptr));
}

struct TypeRow {
    const wchar_t* typeName;
    const wchar_t* className;
    u32 typeId;
};

// The ids are plain numbers, so renumbering the enumerators breaks the test instead of passing
// unnoticed. Later tests reuse this list for checks that must hold for each core type.
const TypeRow CoreTypes[] = {
    {L"int", L"CPropertyDataInt", 1},
    {L"bool", L"CPropertyDataBool", 2},
    {L"float", L"CPropertyDataFloat", 3},
    {L"color", L"CPropertyDataColor", 4},
    {L"colorf", L"CPropertyDataColorf", 5},
    {L"vector2d", L"CPropertyDataVector2d", 6},
    {L"vector3d", L"CPropertyDataVector3d", 7},
    {L"rect", L"CPropertyDataRect", 8},
    {L"string", L"CPropertyDataString", 9},
    {L"stringw", L"CPropertyDataStringW", 10},
    {L"stringwArray", L"CPropertyDataStringWArray", 11},
    {L"properties", L"CPropertyDataProperties", 12},
};

TEST(PropertyValue, FactoryMakesEachCoreTypeWithItsNamesAndIds) {
    for (const TypeRow& row : CoreTypes) {
        SCOPED_TRACE(testing::Message() << std::wstring(row.typeName));
        ValuePtr value = makeValue(row.typeName);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->getReferenceCount(), 1);
        EXPECT_EQ(value->getTypeName(), row.typeName);
        EXPECT_EQ(value->getClassName(), row.className);
        EXPECT_EQ(value->getTypeId(), row.typeId);
        EXPECT_TRUE(value->isOfType(0));
        EXPECT_TRUE(value->isOfType(row.typeId));
        // The formula gives the next id up: 1 is tested against 2, and 12 against 13, which no row
        // of the list has.
        EXPECT_FALSE(value->isOfType(row.typeId % 16 + 1)) << "another class's id";
        // Names are statics: the same object every time, not a copy.
        EXPECT_EQ(&value->getTypeName(), &makeValue(row.typeName)->getTypeName());
    }
}

TEST(PropertyValue, FactoryGivesNothingForUnknownNamesAndKeepsFirstCreator) {
    CPropertyDataFactory factory;
    // Names match exactly, with no folding of case and no trimming of spaces. The last four are
    // not core types, which leaves font free to be registered below.
    for (const wchar_t* name : {L"", L"Int", L"INT", L"int ", L"font", L"sound", L"atlasTexture", L"filePath"})
        EXPECT_EQ(factory.create(name, nullptr), nullptr) << std::wstring(name);

    // A higher library adds its own type; a second creator for a name loses.
    auto makeSeven = [](CContentManager*) -> IPropertyData* { return new CPropertyDataInt(7); };
    auto makeEight = [](CContentManager*) -> IPropertyData* { return new CPropertyDataInt(8); };
    EXPECT_TRUE(factory.registerType(L"font", makeSeven));
    // A refused call must also leave the first creator in place, which the texts 7 and 0 below
    // confirm for an added and a built-in name.
    EXPECT_FALSE(factory.registerType(L"font", makeEight));
    EXPECT_FALSE(factory.registerType(L"int", makeEight));
    EXPECT_FALSE(factory.registerType(L"other", nullptr));
    ValuePtr font(factory.create(L"font", nullptr));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->toString(), "7");
    ValuePtr plain(factory.create(L"int", nullptr));
    EXPECT_EQ(plain->toString(), "0");
}

TEST(PropertyValue, EngineServicesHoldTheFactory) {
    // The factory comes from the engine services and is not made by the test, so this shows that a
    // core type is registered there too.
    CPropertyDataFactory* factory = CEngineServices::instance()->getPropertyDataFactory();
    ASSERT_NE(factory, nullptr);
    ValuePtr value(factory->create(L"vector3d", nullptr));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getTypeId(), static_cast<u32>(EPT_VECTOR3D));
}

// Text written by each class, read back into a fresh value of the same type
// through both the narrow and the wide path.
struct TextRow {
    const wchar_t* typeName;
    const char* input;
    // The text after one read and one write, which need not equal the input: 2.0 comes back as 2.
    const char* written;
};

// In number lists, whatever stands between numbers separates them. In "a1b-2c3d4" the letters
// separate 1, -2 and 3, and the fourth number is dropped; in "+3 .5" the point cannot begin a
// number, so the second value is 5. Missing parts become 0. Colour digits are aligned to the
// right, so "ff0000" leaves the top byte at 00, and extra leading zeros do not count as overflow.
const TextRow TextCases[] = {
    {L"int", "-42", "-42"},
    {L"int", "  +17xyz", "17"},
    {L"int", "\r9", "9"}, // a carriage return is white space too
    {L"int", "2147483647", "2147483647"},
    {L"int", "-2147483648", "-2147483648"},
    {L"bool", "true", "true"},
    {L"bool", "false", "false"},
    {L"float", "2.0", "2"},
    {L"float", "0.5", "0.5"},
    {L"float", "-1.25", "-1.25"},
    {L"color", "80ff8000", "80ff8000"},
    {L"color", "FFFFFFFF", "ffffffff"},
    {L"color", "ff0000", "00ff0000"},
    {L"color", "000000000000ff", "000000ff"},
    {L"colorf", "0.5;1;0;0.25", "0.5;1;0;0.25"},
    {L"vector2d", "1.5;-2", "1.5;-2"},
    {L"vector2d", "+3 .5", "3;5"},
    {L"vector3d", "1;2", "1;2;0"},
    {L"vector3d", "a1b-2c3d4", "1;-2;3"},
    {L"vector3d", "1,2 3", "1;2;3"},
    {L"rect", "1;2;30;40;50", "1;2;30;40"},
    {L"string", "plain text", "plain text"},
    {L"stringw", "wide text", "wide text"},
    {L"stringwArray", "ignored", ""},
    {L"properties", "ignored", ""},
};

TEST(PropertyValue, TextFormsRoundTrip) {
    for (const TextRow& row : TextCases) {
        SCOPED_TRACE(testing::Message() << std::wstring(row.typeName) << " " << row.input);
        ValuePtr value = makeValue(row.typeName);
        value->fromString(row.input);
        EXPECT_EQ(value->toString(), row.written);
        EXPECT_EQ(value->toStringW(), core::stringw(row.written));

        // Compared as a value and not as text, so a difference that the printed form hides would
        // still show.
        ValuePtr wide = makeValue(row.typeName);
        wide->fromStringW(core::stringw(row.input));
        EXPECT_TRUE(wide->equals(value.get()));

        // Reading the written form and writing it again must not change it any further.
        ValuePtr back = makeValue(row.typeName);
        back->fromStringW(value->toStringW());
        EXPECT_EQ(back->toString(), row.written);
    }
}

TEST(PropertyValue, ColourTextEdges) {
    CPropertyDataColor colour(core::color(0x80FF8000u));
    EXPECT_EQ(colour.toString(), "80ff8000");
    CPropertyDataColor red(core::color(0xFFFF0000u));
    EXPECT_EQ(red.toStringW(), L"ffff0000");
    // Reading takes hex digits up to the first other character: "fFg1" stops at g and gives FF,
    // "0x80" stops at x with just the 0 read, and "#ffffff" stops before any digit. Nine digits do
    // not fit in 32 bits, so "123456789" ends at the highest value instead of wrapping.
    for (auto [text, expected] : std::initializer_list<std::pair<const char*, u32>>{{"80ff8000", 0x80FF8000u},
                                                                                    {"FFFFFFFF", 0xFFFFFFFFu},
                                                                                    {"123456789", 0xFFFFFFFFu},
                                                                                    {"#ffffff", 0u},
                                                                                    {"0x80", 0u},
                                                                                    {"ff0000", 0x00FF0000u},
                                                                                    {"fFg1", 0xFFu}}) {
        // One object takes the texts in turn, so "#ffffff" has to overwrite the white left by the
        // row before it.
        colour.fromString(text);
        EXPECT_EQ(colour.value.value, expected) << text;
    }
}

TEST(PropertyValue, WideTextKeepsWideCharactersOnlyInWideStrings) {
    const wchar_t wideText[] = {L'a', 0x3A9, 0x1F600, 0};
    CPropertyDataStringW wide;
    wide.fromStringW(wideText);
    EXPECT_EQ(wide.value, wideText);
    // Narrowing gives one byte per character and not a multi-byte encoding, so three characters
    // make three bytes and the upper bits are lost for good.
    EXPECT_EQ(wide.toString().size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(wide.toString()[1]), 0xA9u) << "low byte kept";

    CPropertyDataString narrow;
    narrow.fromStringW(wideText);
    EXPECT_EQ(narrow.value.size(), 3u);
    // A byte above 0x7F widens sign-extended.
    narrow.value = "\xE9";
    // The byte E9 is -23 as a signed char, and it is that number which becomes the wide character,
    // not 0xE9.
    EXPECT_EQ(narrow.toStringW()[0], static_cast<wchar_t>(static_cast<signed char>('\xE9')));
}

TEST(PropertyValue, BoolTextIsCaseSensitive) {
    CPropertyDataBool flag(true);
    for (const char* text : {"True", "1", "TRUE", "yes", "", " true", "true "}) {
        // Set again in each round, or the false left by the previous text would hide a text that
        // changed nothing.
        flag.value = true;
        flag.fromString(text);
        EXPECT_FALSE(flag.value) << text;
    }
}

// Hostile and malformed texts through every core class: each must land on
// the documented fallback, whatever the length or content of the text.
std::string overlong(const std::string& unit, size_t repeat) {
    std::string text;
    for (size_t i = 0; i < repeat; ++i)
        text += unit;
    return text;
}

struct BadRow {
    const wchar_t* typeName;
    std::string input;
    // Null stands for the input itself, as in the long string rows.
    const char* expected;
};

TEST(PropertyValue, MalformedTextGivesTheFallbackValue) {
    const std::string hugeDigits = overlong("9", 100000);
    // A 1 with 400 zeros is beyond even a double, so reading through a wider type does not avoid
    // the overflow.
    const std::string hugeFloat = "1" + overlong("0", 400);
    // Out of range, an int stops at its limit, so 2147483648 gives 2147483647, while a float falls
    // to 0 and not to the largest float. In lists the fallback is per component: "1e39;2;nan"
    // gives 0;2;0. A long fraction is no overflow, so a zero followed by 100000 nines after the
    // point rounds to 1.
    const BadRow rows[] = {
        {L"int", "", "0"},
        {L"int", "abc", "0"},
        {L"int", "nan", "0"},
        {L"int", "inf", "0"},
        {L"int", "-", "0"},
        {L"int", "99999999999", "2147483647"},
        {L"int", "-99999999999", "-2147483648"},
        {L"int", "2147483648", "2147483647"},
        {L"int", hugeDigits, "2147483647"},
        {L"int", "-" + hugeDigits, "-2147483648"},
        {L"float", "", "0"},
        {L"float", "nan", "0"},
        {L"float", "NaN", "0"},
        {L"float", "inf", "0"},
        {L"float", "-inf", "0"},
        {L"float", "1e39", "0"},
        {L"float", "-1e99999999999", "0"},
        {L"float", hugeFloat, "0"},
        {L"float", hugeDigits, "0"},
        {L"float", "0." + hugeDigits, "1"},
        {L"float", "junk1.5", "0"},
        {L"color", "", "00000000"},
        {L"color", "#", "00000000"},
        {L"color", "f", "0000000f"},
        {L"color", "ff00", "0000ff00"},
        {L"color", "xyz", "00000000"},
        {L"color", hugeDigits, "ffffffff"},
        {L"color", overlong("0", 100000) + "12", "00000012"},
        {L"colorf", "", "0;0;0;0"},
        {L"colorf", "nan;inf;1e39;-1e39", "0;0;0;0"},
        {L"colorf", overlong(";", 100000), "0;0;0;0"},
        {L"vector2d", "", "0;0"},
        {L"vector2d", "--", "0;0"},
        {L"vector2d", hugeFloat + ";" + hugeDigits, "0;0"},
        {L"vector2d", overlong("1;", 100000), "1;1"},
        {L"vector3d", "", "0;0;0"},
        {L"vector3d", "x;y;z", "0;0;0"},
        {L"vector3d", "1e39;2;nan", "0;2;0"},
        {L"rect", "", "0;0;0;0"},
        {L"rect", "1;2", "1;2;0;0"},
        {L"rect", overlong("-", 100000), "0;0;0;0"},
        {L"bool", "", "false"},
        {L"bool", overlong("true", 1000), "false"},
        {L"string", overlong("s", 100000), nullptr},
        {L"stringw", overlong("w", 100000), nullptr},
        {L"stringwArray", hugeDigits, ""},
        {L"properties", hugeDigits, ""},
    };
    for (const BadRow& row : rows) {
        // The trace shows the first 40 characters and the length, which keeps a failing row of
        // 100000 characters readable.
        SCOPED_TRACE(testing::Message() << std::wstring(row.typeName) << " " << row.input.substr(0, 40) << " ("
                                        << row.input.size() << ")");
        const char* expected = row.expected ? row.expected : row.input.c_str();
        ValuePtr narrow = makeValue(row.typeName);
        narrow->fromString(row.input.c_str());
        EXPECT_EQ(narrow->toString(), expected);
        ValuePtr wide = makeValue(row.typeName);
        wide->fromStringW(core::stringw(row.input.c_str()));
        EXPECT_EQ(wide->toString(), expected);
    }
}

TEST(PropertyValue, NumbersPastTheFloatRangeAreWrittenAndReadSafely) {
    // Values that cannot come from text may still be set by code.
    CPropertyDataFloat big(3.0e38f);
    CPropertyDataFloat back;
    back.fromString(big.toString());
    // The ratio is checked because the text may lose digits; near 3.0e38 even a tiny relative
    // error is an enormous difference.
    EXPECT_NEAR(back.value / big.value, 1.f, 1e-5f);
    CPropertyDataVector3d odd(core::vector3df(NAN, INFINITY, -INFINITY));
    // Starts at 5;5;5, so the zeros must come from reading. NaN and the infinities can be stored
    // and written, but each reads back as 0.
    CPropertyDataVector3d read(core::vector3df(5, 5, 5));
    read.fromStringW(odd.toStringW());
    EXPECT_EQ(read.value, core::vector3df(0, 0, 0));
}

TEST(PropertyValue, EqualityPerClass) {
    // 3D vectors compare with a tolerance: a difference of 0.0000005 passes and one of 0.00001
    // does not. 2D vectors refuse even the smaller one. The temporary ValuePtr lives until the end
    // of the full expression, so the pointer from get() stays valid during the call.
    EXPECT_TRUE(CPropertyDataVector3d(core::vector3df(1, 2, 3))
                    .equals(ValuePtr(new CPropertyDataVector3d(core::vector3df(1.0000005f, 2, 3))).get()));
    EXPECT_FALSE(CPropertyDataVector3d(core::vector3df(1, 2, 3))
                     .equals(ValuePtr(new CPropertyDataVector3d(core::vector3df(1.00001f, 2, 3))).get()));
    EXPECT_FALSE(CPropertyDataVector2d(core::vector2df(1, 2))
                     .equals(ValuePtr(new CPropertyDataVector2d(core::vector2df(1.0000005f, 2))).get()));
    EXPECT_TRUE(CPropertyDataVector2d(core::vector2df(1, 2))
                    .equals(ValuePtr(new CPropertyDataVector2d(core::vector2df(1, 2))).get()));

    core::array<core::stringw> words;
    words.push_back(L"a");
    words.push_back(L"b");
    CPropertyDataStringWArray list(words);
    ValuePtr same(list.clone());
    EXPECT_TRUE(list.equals(same.get()));
    words.push_back(L"c");
    EXPECT_FALSE(list.equals(ValuePtr(new CPropertyDataStringWArray(words)).get()));
    // Back to two strings, so the length cannot decide the check below; b against B has to.
    words.erase(2);
    words[1] = L"B";
    EXPECT_FALSE(list.equals(ValuePtr(new CPropertyDataStringWArray(words)).get()));

    auto* container = new CProperties();
    CPropertyDataProperties nested(container);
    // Containers are compared by identity and not by content: two values around one container are
    // equal, while a clone is not, although both containers are empty.
    EXPECT_TRUE(nested.equals(ValuePtr(new CPropertyDataProperties(container)).get()));
    ValuePtr copy(nested.clone());
    EXPECT_FALSE(nested.equals(copy.get())) << "a clone holds its own container";
    container->releaseRef();
}

TEST(PropertyValue, ComparingOrInterpolatingAcrossClassesIsRefused) {
    // Fields of another class must never be read as one's own.
    CPropertyDataInt number(1);
    // Prints as 1, just like the number, so a comparison by text would call the two equal.
    CPropertyDataString text("1");
    CPropertyDataVector3d vector;
    EXPECT_FALSE(number.equals(&text));
    EXPECT_FALSE(text.equals(&number));
    EXPECT_FALSE(vector.equals(&number));
    EXPECT_FALSE(number.equals(nullptr));
    for (const TypeRow& row : CoreTypes) {
        SCOPED_TRACE(testing::Message() << std::wstring(row.typeName));
        ValuePtr value = makeValue(row.typeName);
        // The int row gets a float and the others an int, so the two classes differ in each round.
        ValuePtr other = makeValue(row.typeId == EPT_INT ? L"float" : L"int");
        EXPECT_FALSE(value->equals(other.get()));
        EXPECT_FALSE(value->equals(nullptr));
        // The wrong class is tried in both places, since checking just one argument would let the
        // other through.
        EXPECT_FALSE(value->interpolate(other.get(), value.get(), 1.f));
        EXPECT_FALSE(value->interpolate(value.get(), other.get(), 1.f));
        EXPECT_FALSE(value->interpolate(nullptr, nullptr, 1.f));
        EXPECT_FALSE(value->interpolateEased(other.get(), value.get(), 1, 1.f));
        EXPECT_EQ(other->toString(), "0") << "the other value is untouched";
    }
}

TEST(PropertyValue, CloneCopiesContentIntoANewObject) {
    core::array<core::stringw> words;
    words.push_back(L"x");
    // The contents differ from the defaults, so a clone that copied nothing would be caught.
    // CPropertyDataProperties is absent because its clones do not equal the original.
    const ValuePtr originals[] = {
        ValuePtr(new CPropertyDataInt(-5)),
        ValuePtr(new CPropertyDataBool(true)),
        ValuePtr(new CPropertyDataFloat(2.5f)),
        ValuePtr(new CPropertyDataColor(core::color(0x12345678u))),
        ValuePtr(new CPropertyDataColorf(core::colorf(0.1f, 0.2f, 0.3f, 0.4f))),
        ValuePtr(new CPropertyDataVector2d(core::vector2df(1, 2))),
        ValuePtr(new CPropertyDataVector3d(core::vector3df(1, 2, 3))),
        ValuePtr(new CPropertyDataRect(core::rectf(1, 2, 3, 4))),
        ValuePtr(new CPropertyDataString("abc")),
        ValuePtr(new CPropertyDataStringW(L"def")),
        ValuePtr(new CPropertyDataStringWArray(words)),
    };
    for (const ValuePtr& original : originals) {
        SCOPED_TRACE(testing::Message() << std::wstring(original->getTypeName().c_str()));
        ValuePtr copy(original->clone());
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.get(), original.get());
        EXPECT_EQ(copy->getReferenceCount(), 1);
        EXPECT_EQ(copy->getTypeId(), original->getTypeId());
        EXPECT_TRUE(copy->equals(original.get()));
        EXPECT_EQ(copy->toStringW(), original->toStringW());
    }
}

TEST(PropertyValue, CastsAndTextOfNull) {
    ValuePtr number(new CPropertyDataInt(3));
    EXPECT_EQ(propertyCast<CPropertyDataInt>(number.get()), number.get());
    // A cast to the wrong class gives null and does not convert. The cast to the base class below
    // keeps the same pointer.
    EXPECT_EQ(propertyCast<CPropertyDataBool>(number.get()), nullptr);
    EXPECT_EQ(propertyCast<IPropertyData>(number.get()), number.get());
    // Null passes through the cast, and the text helpers below turn it into empty text, so callers
    // need no check of their own.
    EXPECT_EQ(propertyCast<CPropertyDataInt>(static_cast<IPropertyData*>(nullptr)), nullptr);
    const IPropertyData* constant = number.get();
    EXPECT_EQ(propertyCast<CPropertyDataInt>(constant)->value, 3);

    EXPECT_EQ(propertyValueToString(number.get()), "3");
    EXPECT_EQ(propertyValueToStringW(number.get()), L"3");
    EXPECT_TRUE(propertyValueToString(nullptr).empty());
    EXPECT_TRUE(propertyValueToStringW(nullptr).empty());
}

// --- XML -------------------------------------------------------------------

using proptest::XmlInput;
using proptest::XmlOutput;

// Picks the class from the element's name, and gives an empty pointer when there is no element or
// the name is unknown. It parses the output from the start, whatever reader the caller has already
// moved.
ValuePtr readBack(const XmlOutput& output) {
    XmlInput input(output.bytes());
    if (!input.toElement())
        return ValuePtr();
    ValuePtr value = makeValue(input.reader()->getNodeName().c_str());
    if (value)
        value->readXml(input.reader());
    return value;
}

TEST(PropertyValueXml, EveryCoreTypeRoundTrips) {
    core::array<core::stringw> lines;
    lines.push_back(L"first <line>");
    lines.push_back(L"");
    // Quotes, an ampersand and a line break have to survive as attribute text, and the empty
    // string above must count as an entry.
    lines.push_back(L"\"quoted\" & 'apostrophes'\r\n");
    // The last array has no strings and must not come back with one empty string. The lowest int
    // is written as a difference because 2147483648 does not fit a 32-bit int.
    const ValuePtr originals[] = {
        ValuePtr(new CPropertyDataInt(-2147483647 - 1)),
        ValuePtr(new CPropertyDataBool(true)),
        ValuePtr(new CPropertyDataFloat(-0.125f)),
        ValuePtr(new CPropertyDataColor(core::color(0x80FF8000u))),
        ValuePtr(new CPropertyDataColorf(core::colorf(0.25f, 0.5f, 0.75f, 1))),
        ValuePtr(new CPropertyDataVector2d(core::vector2df(1.5f, -2))),
        ValuePtr(new CPropertyDataVector3d(core::vector3df(100, 100, 0))),
        ValuePtr(new CPropertyDataRect(core::rectf(-1, -2, 3, 4))),
        ValuePtr(new CPropertyDataString("a < b & c")),
        ValuePtr(new CPropertyDataStringW(L"\x3A9 wide \x1F600")),
        ValuePtr(new CPropertyDataStringWArray(lines)),
        ValuePtr(new CPropertyDataStringWArray()),
    };
    for (const ValuePtr& original : originals) {
        SCOPED_TRACE(testing::Message() << std::wstring(original->getTypeName().c_str()));
        XmlOutput output;
        original->writeXml(output.writer(), "Some Name");
        XmlInput input(output.bytes());
        ASSERT_TRUE(input.toElement());
        EXPECT_EQ(input.reader()->getNodeName(), original->getTypeName());
        EXPECT_EQ(input.reader()->getAttributeName(0), L"Name");
        EXPECT_EQ(input.reader()->getAttributeValue(0), L"Some Name");
        ValuePtr back = readBack(output);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->equals(original.get()));
    }
}

TEST(PropertyValueXml, PlainValuesAreOneEmptyElement) {
    XmlOutput output;
    CPropertyDataVector3d(core::vector3df(1, 2, 0)).writeXml(output.writer(), "Position");
    EXPECT_EQ(output.text(), L"<vector3d Name=\"Position\" Value=\"1;2;0\" />");
}

TEST(PropertyValueXml, StringArrayWritesOneChildPerString) {
    core::array<core::stringw> lines;
    lines.push_back(L"a");
    lines.push_back(L"b");
    XmlOutput output;
    CPropertyDataStringWArray(lines).writeXml(output.writer(), "Lines");
    // Lines end in a single carriage return, and the children carry no Name.
    EXPECT_EQ(output.text(),
              L"<stringwArray Name=\"Lines\">\r\t<stringw Value=\"a\" />\r\t<stringw Value=\"b\" />\r"
              L"</stringwArray>");
}

TEST(PropertyValueXml, StringArrayReadsStringChildrenByFirstAttribute) {
    // The last element stands after the end tag; finding it in the result would mean that reading
    // ran past the array's own element.
    XmlInput input("<stringwArray Name=\"L\">"
                   "<stringw Value=\"one\"/><other Value=\"skip\"/><stringw Text=\"two\"/><stringw/>"
                   "<stringw Value=\"nested\"><stringw Value=\"inner\"/></stringw>"
                   "</stringwArray><stringw Value=\"after\"/>");
    ASSERT_TRUE(input.toElement());
    CPropertyDataStringWArray list;
    list.value.push_back(L"old");
    list.readXml(input.reader());
    // The five are one, two, an empty string for the stringw with no attribute, nested, and inner,
    // since a string inside a string counts too. The old entry is gone and the element named other
    // is skipped.
    ASSERT_EQ(list.value.size(), 5u);
    EXPECT_EQ(list.value[0], L"one");
    EXPECT_EQ(list.value[1], L"two") << "the first attribute, whatever its name";
    EXPECT_EQ(list.value[2], L"");
    EXPECT_EQ(list.value[3], L"nested");
    EXPECT_EQ(list.value[4], L"inner");

    // An empty element has no end tag to stop at, so waiting for one would pick up the string
    // after it.
    XmlInput empty("<stringwArray Name=\"L\"/><stringw Value=\"after\"/>");
    ASSERT_TRUE(empty.toElement());
    list.readXml(empty.reader());
    EXPECT_EQ(list.value.size(), 0u) << "an empty element is an empty array";

    // The end of the input closes the list as well, and the x read before it is kept.
    XmlInput unterminated("<stringwArray Name=\"L\"><stringw Value=\"x\"/>");
    ASSERT_TRUE(unterminated.toElement());
    list.readXml(unterminated.reader());
    EXPECT_EQ(list.value.size(), 1u);
}

TEST(PropertyValueXml, MissingValueReadsAsEmptyText) {
    for (const TypeRow& row : CoreTypes) {
        SCOPED_TRACE(testing::Message() << std::wstring(row.typeName));
        XmlInput input("<" + std::string(core::stringc(row.typeName).c_str()) + " Name=\"x\"/>");
        ASSERT_TRUE(input.toElement());
        ValuePtr value = makeValue(row.typeName);
        ValuePtr reference = makeValue(row.typeName);
        // Fills the value first where the type accepts a 1; a read that ignored the missing
        // attribute would leave that behind.
        value->fromString("1");
        value->readXml(input.reader());
        reference->fromString("");
        // The container type is let off, since it compares by identity and two separate values
        // need not share a container.
        EXPECT_TRUE(value->equals(reference.get()) || row.typeId == EPT_PROPERTIES);
    }
}

TEST(PropertyValueXml, ContainerValueWithoutContainerWritesNothing) {
    XmlOutput output;
    // With no container not even an empty element carrying the name is written.
    CPropertyDataProperties().writeXml(output.writer(), "Hidden");
    EXPECT_EQ(output.text(), L"");
}

} // namespace
