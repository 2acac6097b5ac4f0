#include "engine/controls/ControlsTestSupport.h"

#include "core/properties/CProperties.h"
#include "device/CTimer.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::scenetest;
using namespace qen::controlstest;

namespace {

// "Field": a text part of 200 x 40 with a cursor node, over a frame.
// "Bare": a frame only.
const std::string kTemplates =
    "<SceneNode Type=\"TemplateCollectionNode\">"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Field\" /></Properties>" +
    hitBox("Frame", "") +
    caretText("Text",
              "200;40;0",
              "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Cursor\" /></Properties>"
              "</SceneNode>") +
    "</SceneNode>"
    "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"Bare\" /></Properties>" +
    hitBox("Frame", "") + "</SceneNode></SceneNode>";

// The real time the field reads, moved by the tests.
u32 now = 0;
u32 readNow() { return now; }

class EditNodeTest : public ::testing::Test, public ControlSceneWorld {
protected:
    EditNodeTest() : ControlSceneWorld(kTemplates, &registerControlClasses) {}

    void SetUp() override {
        now = 1000;
        CTimer::setRealTimeSource(&readNow);
    }
    // The source is set on CTimer itself and would outlive the fixture, so later tests would still
    // read now.
    void TearDown() override { CTimer::setRealTimeSource(nullptr); }

    // The only control of a scene, so it holds the focus; past its key
    // delay. `properties` go into its element.
    EditNode* openField(const std::string& properties = "") {
        open(scene("", control("EditNode", "Field", "0;0;0", templateName("Field") + properties)));
        now += 1000;
        // Drops what loading the scene posted, so that changes() counts just what the test causes.
        heard.clear();
        return find<EditNode>("Field");
    }

    // Types the characters (code = character, as letters and digits have).
    void type(const wchar_t* text) {
        // No time passes between the characters, so typing must not start the key delay again, or
        // the second character would be lost.
        for (const wchar_t* c = text; *c; ++c)
            key(static_cast<u32>(*c), static_cast<u32>(*c));
    }

    // How many value changes the scene heard since the last call.
    size_t changes() {
        // The events are posted, so the scene takes a step before they are counted. 68 is the type
        // id of a value change, and clearing the list makes the next call count from zero.
        advance(1);
        const std::vector<std::string> all = posted();
        const size_t count = std::count(all.begin(), all.end(), "Field:68");
        heard.clear();
        return count;
    }

    static std::string caret(const EditNode* field) {
        return std::to_string(field->getCaretLine()) + ":" + std::to_string(field->getCaretColumn());
    }
};

TEST_F(EditNodeTest, InputMasksSelectTheCharactersThatAreTyped) {
    struct SKey {
        u32 code;
        u32 character;
        bool handled;
    };
    struct SCase {
        const char* mask;
        s32 flags;
        std::vector<SKey> keys;
        const wchar_t* text;
    };
    const SKey digit{'5', '5', true};
    const SKey letter{'A', 'a', true};
    const SKey space{' ', ' ', true};
    const SKey tab{9, 9, true};
    const SKey enter{ECK_ENTER, 13, true};
    auto refused = [](SKey k) { return SKey{k.code, k.character, false}; };
    // Handled does not mean typed: Enter is taken under "0" and "as" but adds no line feed, which
    // needs the line break flag. Blanks cover the tab as well as the space, and the x in "xT" adds
    // no flag.
    const SCase cases[] = {
        // Letters go on to focus navigation, which does not take them.
        {"0", EditNode::EIM_DIGITS, {digit, refused(letter), refused(space), enter}, L"5"},
        {"as", EditNode::EIM_LETTERS | EditNode::EIM_BLANKS, {letter, space, tab, refused(digit), enter}, L"a \t"},
        {"R", EditNode::EIM_LINE_BREAKS, {enter, refused(letter), enter}, L"\n\n"},
        {"xT", EditNode::EIM_TAB, {tab, refused(space)}, L"\t"},
        {"", EditNode::EIM_EVERYTHING, {digit, letter, enter, space}, L"5a\n "},
    };
    for (const SCase& c : cases) {
        EditNode* field = openField(std::string("<string Name=\"InputMask\" Value=\"") + c.mask + "\" />");
        ASSERT_NE(field, nullptr) << c.mask;
        EXPECT_EQ(field->getMaskFlags(), c.flags) << c.mask;
        for (const SKey& k : c.keys)
            EXPECT_EQ(key(k.code, k.character), k.handled) << c.mask << " key " << k.code;
        EXPECT_EQ(field->getText(), core::stringw(c.text)) << c.mask;
    }
}

TEST_F(EditNodeTest, AFullFieldTakesNothingMoreButStillDeletes) {
    EditNode* field = openField("<int Name=\"MaxTextLength\" Value=\"10\" />");
    type(L"0123456789");
    EXPECT_EQ(changes(), 10u);
    // A line feed counts against the limit like a letter. Both keys are refused as text but still
    // reported as handled.
    EXPECT_TRUE(key('X', 'x'));
    EXPECT_TRUE(key(ECK_ENTER, 13));
    EXPECT_EQ(field->getText(), core::stringw(L"0123456789"));
    EXPECT_EQ(changes(), 0u);
    EXPECT_TRUE(key(ECK_BACKSPACE, 8));
    EXPECT_EQ(field->getText(), core::stringw(L"012345678"));
    EXPECT_EQ(changes(), 1u);
}

TEST_F(EditNodeTest, KeysRightAfterTheTextWasSetDoNothing) {
    EditNode* field = openField();
    const u32 set = now;
    field->setText(L"ab");
    // The delay runs from setText() and includes its last millisecond: at 100 ms a key is
    // swallowed, at 101 ms it is typed. A swallowed key is handled but leaves the text alone.
    for (u32 after : {0u, 50u, 100u}) {
        now = set + after;
        EXPECT_FALSE(field->takesKeys()) << after;
        EXPECT_TRUE(key('C', 'c')) << after;
        EXPECT_EQ(field->getText(), core::stringw(L"ab")) << after;
    }
    now = set + 101;
    EXPECT_TRUE(field->takesKeys());
    key('C', 'c');
    EXPECT_EQ(field->getText(), core::stringw(L"abc"));
    EXPECT_EQ(changes(), 1u) << "setText itself tells nobody";
}

TEST_F(EditNodeTest, RemovingAtEitherEndOfTheTextChangesNothingAndTellsNobody) {
    EditNode* field = openField();
    type(L"abc");
    changes();
    EXPECT_TRUE(key(ECK_DELETE));
    EXPECT_EQ(field->getText(), core::stringw(L"abc"));
    EXPECT_EQ(changes(), 0u) << "Delete after the last character";
    EXPECT_TRUE(key(ECK_HOME));
    EXPECT_TRUE(key(ECK_BACKSPACE, 8));
    EXPECT_EQ(field->getText(), core::stringw(L"abc"));
    EXPECT_EQ(changes(), 0u) << "Backspace before the first character";
    EXPECT_TRUE(key(ECK_DELETE));
    EXPECT_EQ(field->getText(), core::stringw(L"bc"));
    EXPECT_EQ(changes(), 1u);
}

TEST_F(EditNodeTest, BackspaceAtTheStartOfALaterLineJoinsItAndKeepsTheCaretInside) {
    EditNode* field = openField();
    type(L"ab");
    key(ECK_ENTER, 13);
    type(L"cd");
    ASSERT_EQ(field->getText(), core::stringw(L"ab\ncd"));
    EXPECT_EQ(caret(field), "1:1");
    key(ECK_HOME);
    EXPECT_EQ(caret(field), "1:-1");
    EXPECT_TRUE(key(ECK_BACKSPACE, 8));
    EXPECT_EQ(field->getText(), core::stringw(L"abcd"));
    EXPECT_EQ(caret(field), "0:1") << "after the characters that stood before the line break";
    // Later edits happen where the caret shows.
    type(L"X");
    // X goes in behind 0:1 and the caret moves to 0:2. The two Backspaces then take X and b, which
    // ends behind the a.
    EXPECT_EQ(field->getText(), core::stringw(L"abXcd"));
    key(ECK_BACKSPACE, 8);
    key(ECK_BACKSPACE, 8);
    EXPECT_EQ(field->getText(), core::stringw(L"acd"));
    EXPECT_EQ(caret(field), "0:0");
}

TEST_F(EditNodeTest, ArrowsHomeAndEndMoveTheCaretAlongTheLines) {
    EditNode* field = openField();
    field->setText(L"abc\nd\nefgh");
    now += 200;
    EXPECT_EQ(caret(field), "2:3") << "after the last character";
    struct SMove {
        u32 code;
        const char* caret;
    };
    // Each move starts where the one before ended, so the order matters. Up from 2:3 lands on 1:0
    // because "d" has one character, and the next Up stays at column 0: the old column 3 is not
    // remembered. Right from the end of a line goes to the start of the next one, -1. Left at 0:-1
    // goes nowhere yet is handled.
    const SMove moves[] = {
        {ECK_UP, "1:0"},
        {ECK_UP, "0:0"},
        {ECK_END, "0:2"},
        {ECK_RIGHT, "1:-1"},
        {ECK_RIGHT, "1:0"},
        {ECK_RIGHT, "2:-1"},
        {ECK_LEFT, "1:0"},
        {ECK_LEFT, "1:-1"},
        {ECK_LEFT, "0:2"},
        {ECK_HOME, "0:-1"},
        {ECK_LEFT, "0:-1"},
        {ECK_DOWN, "1:-1"},
        {ECK_DOWN, "2:-1"},
    };
    for (const SMove& m : moves) {
        EXPECT_TRUE(key(m.code)) << m.caret;
        EXPECT_EQ(caret(field), m.caret);
    }
    // Down on the last line and Up on the first go on to focus navigation.
    EXPECT_FALSE(key(ECK_DOWN));
    EXPECT_EQ(caret(field), "2:-1");
}

TEST_F(EditNodeTest, TheCursorShowsWhileFocusedAtTheCaretAndFollowsTheMouse) {
    EditNode* field = openField();
    BaseNode* cursor = field->getCursorPart();
    ASSERT_NE(cursor, nullptr);
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(cursor->isVisible());
    type(L"abc");
    // The cursor stands at the right edge of the character before the caret: column 2 spans x 20
    // to 30. At column -1 the span is -10 to 0, which gives 0.
    EXPECT_EQ(cursor->getPosition(), core::vector3df(30.f, 0.f, 0.f));
    key(ECK_HOME);
    EXPECT_EQ(cursor->getPosition(), core::vector3df(0.f, 0.f, 0.f));

    field->setFocused(false);
    EXPECT_FALSE(cursor->isVisible());

    // A click between "a" and "b" focuses the field and puts the caret there.
    Manager->render(Driver);
    // The middle of a, at 5, lies left of x 12 and the middle of b, at 15, does not, so the hit
    // test answers column 0.
    EXPECT_TRUE(down(12, 10));
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_EQ(caret(field), "0:0");
    EXPECT_EQ(cursor->getPosition(), core::vector3df(10.f, 0.f, 0.f));
}

TEST_F(EditNodeTest, WithoutATextPartKeysAreSwallowed) {
    open(scene(
        "", control("EditNode", "Field", "0;0;0", templateName("Bare") + "<stringw Name=\"Text\" Value=\"kept\" />")));
    auto* field = find<EditNode>("Field");
    now += 1000;
    EXPECT_EQ(field->getTextPart(), nullptr);
    // There is no part to put the character in, so the text from the property stays as it is, and
    // the keys do not go on to focus navigation.
    EXPECT_TRUE(key('A', 'a'));
    EXPECT_TRUE(key(ECK_BACKSPACE, 8));
    EXPECT_EQ(field->getText(), core::stringw(L"kept"));
    EXPECT_TRUE(posted().empty());
}

TEST_F(EditNodeTest, PropertiesFollowTheControlsAndCopy) {
    core::refptr<EditNode> field(new EditNode());
    EXPECT_EQ(field->getMaxTextLength(), EditNode::kNoLengthLimit);
    EXPECT_EQ(field->getKeyDelay(), EditNode::kDefaultKeyDelayMs);
    core::refptr<CProperties> none(new CProperties());
    field->writeProperties(*none);
    EXPECT_EQ(none->getCount(), 0u);

    field->setText(L"Name");
    field->setMaxTextLength(12);
    field->setInputMask("A");
    core::refptr<CProperties> saved(new CProperties());
    field->writeProperties(*saved);
    ASSERT_EQ(saved->getCount(), 3u);
    EXPECT_EQ(saved->getName(0), core::stringc("Text"));
    EXPECT_EQ(saved->getName(1), core::stringc("MaxTextLength"));
    EXPECT_EQ(saved->getName(2), core::stringc("InputMask"));

    core::refptr<BaseNode> copy(field->cloneNode());
    auto* copied = nodeCast<EditNode>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getText(), core::stringw(L"Name"));
    EXPECT_EQ(copied->getMaxTextLength(), 12);
    EXPECT_EQ(copied->getMaskFlags(), s32(EditNode::EIM_LETTERS));

    // A length that is no int reads as 0; the mask takes any value's text.
    core::refptr<CProperties> odd(new CProperties());
    odd->setString("MaxTextLength", "7");
    // The int 0 becomes the text "0", which is the digits mask, and does not clear the mask.
    odd->setInt("InputMask", 0);
    copied->readProperties(*odd);
    EXPECT_EQ(copied->getMaxTextLength(), 0);
    EXPECT_EQ(copied->getMaskFlags(), s32(EditNode::EIM_DIGITS));
    EXPECT_TRUE(copied->setPropertyByName("MaxTextLength", core::refptr<IPropertyData>(new CPropertyDataInt(4))));
    EXPECT_EQ(copied->getMaxTextLength(), 4);
}

} // namespace
