/*
 * Checks how a class lists its attributes in a table of named rows, and how objects are changed,
 * saved and loaded through those rows. The first group works on the tables: row order, lookup,
 * which objects a row reaches, and what a setter stores when handed a value of the wrong class.
 * The second group passes whole objects through a CProperties container, where an attribute equal
 * to its class default is left out. A derived table begins with its parent's rows, and several
 * tests use fixed indices that depend on this.
 */
#include "engine/core/properties/ReflectiveTestClasses.h"

#include "PropertyXmlHelpers.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

using namespace qen;
using namespace qen::test;

namespace {

// Copies the names into standard strings, so one comparison checks count, spelling and order
// together.
std::vector<std::string> rowNames(const PropertyTable& table) {
    std::vector<std::string> names;
    for (const SPropertyDescriptor& row : table)
        names.emplace_back(row.name.c_str());
    return names;
}

std::vector<std::string> entryNames(const CProperties& properties) {
    std::vector<std::string> names;
    for (u32 i = 0; i < properties.getCount(); ++i)
        names.emplace_back(properties.getName(i).c_str());
    return names;
}

using Names = std::vector<std::string>;

// The panel covers both changes to inherited rows: Position is gone and Visible is replaced in
// place, so Layout moves up to index 1. A later test counts on that index.
TEST(PropertyTable, RowsStartWithTheParentsInOrder) {
    EXPECT_TRUE(PropertyContainer::staticPropertyTable().empty());
    EXPECT_EQ(rowNames(TestWidget::staticPropertyTable()), (Names{"Visible", "Position"}));
    EXPECT_EQ(rowNames(TestLabel::staticPropertyTable()), (Names{"Visible", "Position", "Text"}));
    EXPECT_EQ(rowNames(TestButton::staticPropertyTable()), (Names{"Visible", "Position", "Text", "Name", "Tint"}));
    // A left-out row goes; a row named like an inherited one keeps its place.
    EXPECT_EQ(rowNames(TestPanel::staticPropertyTable()), (Names{"Visible", "Layout"}));
}

// Addresses are compared, so a second table with equal rows would not do. Asking through a
// TestWidget reference must still give the button's table: the object decides, not the reference's
// type.
TEST(PropertyTable, OneTablePerClassSharedByItsObjects) {
    const TestButton first, second;
    const TestWidget& asWidget = first;
    EXPECT_EQ(&first.getPropertyTable(), &second.getPropertyTable());
    EXPECT_EQ(&asWidget.getPropertyTable(), &TestButton::staticPropertyTable());
    EXPECT_NE(&first.getPropertyTable(), &TestLabel::staticPropertyTable());
}

// The indices follow the button's row order. Tin and Tints would catch a match on a prefix in
// either direction, and Layout is a real row, but of a class the button does not derive from.
TEST(PropertyTable, LookupIsExactAndCaseSensitive) {
    const TestButton button;
    const PropertyTable& table = button.getPropertyTable();
    struct Case {
        const char* name;
        s32 index;
    };
    for (const Case& c : {Case{"Visible", 0},
                          Case{"Tint", 4},
                          Case{"Name", 3},
                          Case{"tint", -1},
                          Case{"Tin", -1},
                          Case{"Tints", -1},
                          Case{"", -1},
                          Case{"Layout", -1}}) {
        EXPECT_EQ(button.findProperty(c.name), c.index) << c.name;
        EXPECT_EQ(findPropertyIndex(table, c.name), c.index) << c.name;
    }
    EXPECT_EQ(findPropertyIndex(table, static_cast<const c8*>(nullptr)), -1);
}

TEST(PropertyTable, ReplacedInheritedRowCallsTheClassesSetter) {
    TestPanel panel;
    // The value goes in straight from new and the test keeps no pointer to it, so its one
    // reference is left to the call, as with the other setter calls.
    EXPECT_TRUE(panel.setPropertyByName("Visible", new CPropertyDataBool(false)));
    EXPECT_FALSE(panel.Visible);
    // The count tells the setter apart from a plain write to Visible, which would leave the same
    // false behind.
    EXPECT_EQ(panel.ShownCalls, 1u);
}

TEST(PropertyTable, GetterReturnsANewValueWithACopy) {
    TestWidget widget;
    widget.setPosition(core::vector3df(1, 2, 3));
    core::refptr<IPropertyData> value = widget.getPropertyByName("Position");
    ASSERT_NE(propertyCast<CPropertyDataVector3d>(value.get()), nullptr);
    // One reference means that the getter made the value for this caller and nothing else holds on
    // to it.
    EXPECT_EQ(value->getReferenceCount(), 1);
    EXPECT_EQ(value->toString(), core::stringc("1;2;3"));
    widget.setPosition(core::vector3df(4, 5, 6));
    EXPECT_EQ(value->toString(), core::stringc("1;2;3"));
}

TEST(PropertyTable, UnknownNamesAndIndicesChangeNothing) {
    TestWidget widget;
    EXPECT_FALSE(widget.setPropertyByName("Missing", new CPropertyDataBool(false)));
    EXPECT_FALSE(widget.setPropertyAt(-1, new CPropertyDataBool(false)));
    // The widget has two rows, so index 2 is the first one past the end. The -1 above is what a
    // failed lookup returns, so a miss can be passed straight on.
    EXPECT_FALSE(widget.setPropertyAt(2, new CPropertyDataBool(false)));
    EXPECT_TRUE(widget.Visible);
    EXPECT_FALSE(widget.getPropertyByName("Missing"));
    EXPECT_FALSE(widget.getPropertyAt(2));
}

TEST(PropertyTable, RowOfAnotherClassLeavesTheObjectAlone) {
    // A row index kept from a label applied to a plain widget.
    TestWidget widget;
    const SPropertyDescriptor& text = TestLabel::staticPropertyTable()[2];
    // Calling the row directly skips the lookup on the object, so the row itself has to notice
    // that the widget is not a label and has no Text to write.
    text.setter(widget, new CPropertyDataStringW(L"x"));
    EXPECT_FALSE(text.getter(widget));
}

// A row reaches objects of its own class and of the classes below it, and
// leaves siblings and unrelated classes alone, however deep each sits.
TEST(PropertyTable, RowsReachTheirClassAndTheClassesBelowItOnly) {
    TestWidget widget;
    TestLabel label;
    TestButton button;
    TestPanel panel;
    const SPropertyDescriptor& labelText = TestLabel::staticPropertyTable()[2];
    const SPropertyDescriptor& panelLayout = TestPanel::staticPropertyTable()[1];
    const SPropertyDescriptor& widgetVisible = TestWidget::staticPropertyTable()[0];
    // These pin the fixed indices to names; a changed row order stops the test here instead of
    // letting the cases check the wrong rows.
    ASSERT_EQ(labelText.name, core::stringc("Text"));
    ASSERT_EQ(panelLayout.name, core::stringc("Layout"));
    ASSERT_EQ(widgetVisible.name, core::stringc("Visible"));
    struct SReachCase {
        const char* what;
        const SPropertyDescriptor& row;
        PropertyContainer& object;
        bool reaches;
    };
    const SReachCase cases[] = {
        {"own class", labelText, label, true},
        {"a class below", labelText, button, true},
        {"the root's row, two classes below", widgetVisible, button, true},
        {"the root's row on a class that replaced it", widgetVisible, panel, true},
        {"a sibling of the row's class", labelText, panel, false},
        {"a sibling's class below it", panelLayout, button, false},
        {"the class above", panelLayout, widget, false},
    };
    for (const SReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty pointer from the getter means that the row does not reach the object, so the
        // getter serves as the probe before and after the write.
        const core::refptr<IPropertyData> before = c.row.getter(c.object);
        EXPECT_EQ(static_cast<bool>(before), c.reaches);
        // Any value: a setter that reaches the object stores something.
        c.row.setter(c.object, new CPropertyDataInt(1));
        EXPECT_EQ(static_cast<bool>(c.row.getter(c.object)), c.reaches);
    }
    // The Layout row is applied to the button and the widget but not to the panel, so the panel
    // must still have its starting value.
    EXPECT_EQ(panel.Layout, ETL_ROW) << "the panel's own attributes stay";
}

// Each case starts from a button whose attributes are all non-zero, so a
// zero result is the setter's doing.
struct SetterCase {
    const char* row;
    // A function and not a finished value, so each case makes its object right where the setter
    // takes it over. A null result stands for no value.
    std::function<IPropertyData*()> value;
    u32 expectedTypeId;
    const char* expectedText;
};

// A value of another class is not converted: Position given the 2D vector 4;5 becomes 0;0;0, not
// 4;5;0, and Visible given the int 1 becomes false. Name is the exception and turns the int 5 into
// the text 5.
TEST(PropertyTable, SetterTakesItsClassElseTheZeroValue) {
    const SetterCase cases[] = {
        {"Visible", [] { return new CPropertyDataBool(true); }, EPT_BOOL, "true"},
        {"Visible", [] { return new CPropertyDataInt(1); }, EPT_BOOL, "false"},
        {"Visible", [] { return nullptr; }, EPT_BOOL, "false"},
        {"Position", [] { return new CPropertyDataVector3d(core::vector3df(4, 5, 6)); }, EPT_VECTOR3D, "4;5;6"},
        {"Position", [] { return new CPropertyDataVector2d(core::vector2df(4, 5)); }, EPT_VECTOR3D, "0;0;0"},
        {"Text", [] { return new CPropertyDataStringW(L"Play"); }, EPT_STRINGW, "Play"},
        {"Text", [] { return new CPropertyDataString("Play"); }, EPT_STRINGW, ""},
        {"Tint", [] { return new CPropertyDataColor(core::color(0x80FF0000u)); }, EPT_COLOR, "80ff0000"},
        {"Tint", [] { return new CPropertyDataColorf(core::colorf(1, 1, 1, 1)); }, EPT_COLOR, "00000000"},
        // Names take the text of any value.
        {"Name", [] { return new CPropertyDataString("Play"); }, EPT_STRING, "Play"},
        {"Name", [] { return new CPropertyDataInt(5); }, EPT_STRING, "5"},
        {"Name", [] { return nullptr; }, EPT_STRING, ""},
    };
    for (const SetterCase& c : cases) {
        TestButton button;
        button.Visible = true;
        button.Position = core::vector3df(9, 9, 9);
        button.Text = L"Old";
        button.Name = SNameId("Old");
        button.Tint = core::color(0xFF00FF00u);
        // True is expected for null and for wrong classes too: the result says that the row was
        // found, not that the value was usable.
        ASSERT_TRUE(button.setPropertyByName(c.row, c.value())) << c.row;
        core::refptr<IPropertyData> result = button.getPropertyByName(c.row);
        ASSERT_TRUE(result) << c.row;
        EXPECT_EQ(result->getTypeId(), c.expectedTypeId) << c.row << " " << c.expectedText;
        EXPECT_EQ(result->toString(), core::stringc(c.expectedText)) << c.row;
    }
}

TEST(PropertyTable, NameSetterGivesTheEmptyNameForNoText) {
    TestButton button;
    button.Name = SNameId("Old");
    button.setPropertyByName("Name", nullptr);
    EXPECT_EQ(button.Name.getId(), 0xFFFFFFFFu);
    button.setPropertyByName("Name", new CPropertyDataString(""));
    EXPECT_TRUE(button.Name.isEmpty());
}

TEST(PropertyTable, EnumRowsTravelAsInts) {
    TestPanel panel;
    panel.setPropertyByName("Layout", new CPropertyDataInt(ETL_COLUMN));
    EXPECT_EQ(panel.Layout, ETL_COLUMN);
    core::refptr<IPropertyData> value = panel.getPropertyByName("Layout");
    // The enumerator is held as its plain number, so renumbering the enum would change the meaning
    // of values kept this way.
    ASSERT_NE(propertyCast<CPropertyDataInt>(value.get()), nullptr);
    EXPECT_EQ(propertyCast<CPropertyDataInt>(value.get())->value, s32(ETL_COLUMN));
    // A float is not the class this row takes, so 2.f is not turned into an enumerator; the row
    // falls back to ETL_NONE.
    panel.setPropertyByName("Layout", new CPropertyDataFloat(2.f));
    EXPECT_EQ(panel.Layout, ETL_NONE);
}

// Defaults are stated in the attribute's own type; one of another value class
// would make the row save itself always, so building the table says so.
TEST(PropertyTable, ADefaultOfAnotherValueClassIsLogged) {
    struct Case {
        SPropertyRow row;
        size_t errors;
    };
    // The int 5 is no wide string, so one error is due. The int 7 is fine for Name, because names
    // take the text of any value.
    const Case cases[] = {
        {propertyFieldRow<TestLabel, &TestLabel::Text>("Text").byDefault(core::stringw(L"x")), 0},
        {propertyFieldRow<TestLabel, &TestLabel::Text>("Text").byDefault(5), 1},
        {propertyFieldRow<TestButton, &TestButton::Name>("Name").byDefault(7), 0},
    };
    for (const Case& c : cases) {
        // The recorder has to exist before the table is built, as the message comes from the
        // building. A new one per case starts the count at zero.
        LogRecorder log;
        const PropertyTable table = buildPropertyTable(PropertyContainer::staticPropertyTable(), {c.row});
        EXPECT_EQ(table.size(), 1u);
        EXPECT_EQ(log.count(ELL_ERROR, "\"" + std::string(c.row.name) + "\""), c.errors) << c.row.name;
    }
}

TEST(PropertyExchange, FreshObjectsSaveNothing) {
    // The label starts hidden: compared with its own defaults, not the
    // widget's, it has nothing to save either.
    for (const AttributeExchanger* object : std::initializer_list<const AttributeExchanger*>{
             new TestWidget, new TestLabel, new TestButton, new TestPanel}) {
        core::refptr<CProperties> saved(new CProperties());
        object->writeProperties(*saved);
        EXPECT_EQ(saved->getCount(), 0u);
        delete object;
    }
}

TEST(PropertyExchange, SavesOnlyWhatDiffersFromTheClassDefaults) {
    TestWidget widget;
    widget.setVisible(false);
    core::refptr<CProperties> saved(new CProperties());
    widget.writeProperties(*saved);
    EXPECT_EQ(entryNames(*saved), (Names{"Visible"}));

    // Visible is true by default for widgets but not for labels.
    TestLabel label;
    label.setVisible(true);
    label.Text = L"Hello";
    // The container is used again; without this the widget's Visible entry would still be in it.
    saved->clear();
    label.writeProperties(*saved);
    EXPECT_EQ(entryNames(*saved), (Names{"Visible", "Text"}));
    EXPECT_EQ(saved->get("Visible")->toString(), core::stringc("true"));
}

TEST(PropertyExchange, LoadThenSaveGivesTheSameEntries) {
    TestButton source;
    source.setVisible(true);
    source.setPosition(core::vector3df(1.5f, -2, 0));
    source.Name = SNameId("Start");
    source.setTint(core::color(0x40102030u));
    core::refptr<CProperties> saved(new CProperties());
    source.writeProperties(*saved);
    // Text is not listed because it was left at its default.
    EXPECT_EQ(entryNames(*saved), (Names{"Visible", "Position", "Name", "Tint"}));

    TestButton loaded;
    loaded.readProperties(*saved);
    EXPECT_TRUE(loaded.TransformDirty);
    core::refptr<CProperties> again(new CProperties());
    loaded.writeProperties(*again);
    // The loop below pairs entries by index, so it needs lists of equal length and order.
    ASSERT_EQ(entryNames(*again), entryNames(*saved));
    for (u32 i = 0; i < saved->getCount(); ++i)
        EXPECT_TRUE(again->getValue(i)->equals(saved->getValue(i))) << saved->getName(i).c_str();
    EXPECT_EQ(loaded.Name, source.Name);
}

TEST(PropertyExchange, SavedAttributesSurviveTheXmlForm) {
    TestButton source;
    source.setPosition(core::vector3df(0.25f, 8, -1));
    source.Text = L"Go \x3A9";
    source.Name = SNameId("Menu.Start");
    core::refptr<CProperties> saved(new CProperties());
    source.writeProperties(*saved);

    proptest::XmlOutput output;
    ASSERT_TRUE(saved->writeXml(output.writer(), true));
    proptest::XmlInput input(output.bytes());
    // readXml starts from the element the reader stands on, so the reader has to be moved there
    // first.
    ASSERT_TRUE(input.toElement());
    core::refptr<CProperties> read(new CProperties());
    ASSERT_TRUE(read->readXml(input.reader()));

    TestButton loaded;
    loaded.readProperties(*read);
    EXPECT_EQ(loaded.Position, source.Position);
    EXPECT_EQ(loaded.Text, source.Text);
    EXPECT_EQ(loaded.Name, source.Name);
    EXPECT_EQ(loaded.Tint, source.Tint);
    // Visible was not set on the source, so it is not in the saved form, and the loaded button
    // shows its own default, which is false, unlike the widget's.
    EXPECT_FALSE(loaded.Visible);
}

TEST(PropertyExchange, LoadingSkipsAbsentNamesAndZeroesWrongTypes) {
    TestButton button;
    button.Text = L"Keep";
    button.setPosition(core::vector3df(1, 2, 3));
    core::refptr<CProperties> input(new CProperties());
    // Position is present but as an int, so it is zeroed, not skipped. Text and Tint have no entry
    // and stay as they were.
    input->setInt("Position", 7);
    input->setString("Unknown", "x");
    button.readProperties(*input);
    EXPECT_EQ(button.Position, core::vector3df(0, 0, 0));
    EXPECT_EQ(button.Text, core::stringw(L"Keep"));
    EXPECT_EQ(button.Tint, core::color(0xFFFFFFFFu));
}

} // namespace
