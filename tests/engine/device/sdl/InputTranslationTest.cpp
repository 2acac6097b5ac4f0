/*
 * Feeds made-up SDL events to a real device and compares the input events its receivers get with a
 * written-out list. A case is pushed whole into SDL's queue, the device runs until the queue is
 * empty, and the fixture's journal then holds what came through. A test makes its device before
 * its first case, since draining the queue runs that device. Cases in one list share the device,
 * so held keys and the pointer's inside state carry over from one to the next. The character table
 * is tested apart, through a static function that needs no device.
 */
#include "engine/device/sdl/SDLTestSupport.h"

#include "device/sdl/CCursorControlSDL.h"
#include "device/sdl/CInputTranslatorSDL.h"

#include <initializer_list>

using namespace qen;
using namespace qen::testing_support;

namespace {

// The input events a case expects, as the journal notes them; what a
// builder leaves out is expected to be 0 or false.
using SExpected = SSeenEvent;

// The wheel defaults to 0, so a button or motion case also checks that no wheel amount slips into
// its event.
SExpected mouse(u32 type, s32 x, s32 y, f32 wheel = 0.f) {
    SExpected e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.wheel = wheel;
    return e;
}

// Position and wheel stay 0, so a key event that carried a pointer position would fail the
// comparison.
SExpected key(u32 type, u32 character, u32 code, bool shift = false, bool control = false, bool command = false) {
    SExpected e;
    e.type = type;
    e.character = character;
    e.keyCode = code;
    e.shift = shift;
    e.control = control;
    e.command = command;
    return e;
}

SExpected down(u32 character, u32 code, bool shift = false, bool control = false, bool command = false) {
    return key(EET_KEY_INPUT_DOWN, character, code, shift, control, command);
}

SExpected up(u32 character, u32 code, bool shift = false, bool control = false, bool command = false) {
    return key(EET_KEY_INPUT_UP, character, code, shift, control, command);
}

// The two lists need not be equally long: a key down and its text make one input event, and some
// SDL events make none.
struct SInputCase {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<SExpected> expected;
};

class InputTranslationTest : public SDLDeviceFixture {
protected:
    // Pushes the events, runs until the queue is empty and compares the
    // input events the device delivered.
    void check(const SInputCase& c) {
        SCOPED_TRACE(c.what);
        // Events queued earlier, for instance while the window was made, are run first and then
        // cleared from the journal, so they cannot count as this case's input.
        drainEvents();
        Journal.events.clear();
        for (const SDL_Event& event : c.events)
            push(event);
        // Nothing runs until the whole case is queued, so a key down has its text waiting right
        // behind it when the device reads it.
        drainEvents();
        const std::vector<SSeenEvent> seen = Journal.input();
        // Guards the indexing below. A failed ASSERT leaves only this function, so checkAll still
        // goes on to the next case.
        ASSERT_EQ(seen.size(), c.expected.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(seen[i].type, c.expected[i].type);
            EXPECT_EQ(seen[i].x, c.expected[i].x);
            EXPECT_EQ(seen[i].y, c.expected[i].y);
            EXPECT_FLOAT_EQ(seen[i].wheel, c.expected[i].wheel);
            EXPECT_EQ(seen[i].character, c.expected[i].character);
            EXPECT_EQ(seen[i].keyCode, c.expected[i].keyCode);
            EXPECT_EQ(seen[i].shift, c.expected[i].shift);
            EXPECT_EQ(seen[i].control, c.expected[i].control);
            EXPECT_EQ(seen[i].command, c.expected[i].command);
        }
    }

    // The order of the cases matters because nothing resets the device in between. A case that
    // sends the pointer out of the window has to bring it back for those after it.
    void checkAll(std::initializer_list<SInputCase> cases) {
        for (const SInputCase& c : cases)
            check(c);
    }
};

// The wheel amount is ten times the precise value, except that exactly 1 gives 5: 0.5 becomes 5
// and -1 becomes -10. A flipped wheel is negated before this rule applies, so 1 turns into -1 and
// gives -10 rather than -5. A negative y lies above the client area, and such events are dropped,
// buttons as well as motion.
TEST_F(InputTranslationTest, MouseButtonsMotionAndWheel) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    checkAll({
        {"left",
         {buttonEvent(true, SDL_BUTTON_LEFT, 10, 20), buttonEvent(false, SDL_BUTTON_LEFT, 11, 21)},
         {mouse(EET_MOUSE_INPUT_LEFT_DOWN, 10, 20), mouse(EET_MOUSE_INPUT_LEFT_UP, 11, 21)}},
        {"right",
         {buttonEvent(true, SDL_BUTTON_RIGHT, 1, 2), buttonEvent(false, SDL_BUTTON_RIGHT, 3, 4)},
         {mouse(EET_MOUSE_INPUT_RIGHT_DOWN, 1, 2), mouse(EET_MOUSE_INPUT_RIGHT_UP, 3, 4)}},
        {"middle and side buttons count as middle",
         {buttonEvent(true, SDL_BUTTON_MIDDLE, 5, 5), buttonEvent(false, SDL_BUTTON_X1, 6, 6)},
         {mouse(EET_MOUSE_INPUT_MIDDLE_DOWN, 5, 5), mouse(EET_MOUSE_INPUT_MIDDLE_UP, 6, 6)}},
        {"motion", {motionEvent(300, 400)}, {mouse(EET_MOUSE_INPUT_MOVE, 300, 400)}},
        {"a notch down counts five", {wheelEvent(1.f, false, 7, 8)}, {mouse(EET_MOUSE_INPUT_WHEEL, 7, 8, 5.f)}},
        {"half a notch counts ten per notch",
         {wheelEvent(0.5f, false, 7, 8)},
         {mouse(EET_MOUSE_INPUT_WHEEL, 7, 8, 5.f)}},
        {"a notch up", {wheelEvent(-1.f, false, 7, 8)}, {mouse(EET_MOUSE_INPUT_WHEEL, 7, 8, -10.f)}},
        {"flipped wheels turn the other way",
         {wheelEvent(1.f, true, 0, 0)},
         {mouse(EET_MOUSE_INPUT_WHEEL, 0, 0, -10.f)}},
        {"above the client area nothing arrives",
         {motionEvent(10, -3), buttonEvent(true, SDL_BUTTON_LEFT, 10, -1)},
         {}},
        {"outside the window nothing arrives",
         {windowEvent(SDL_WINDOWEVENT_LEAVE),
          motionEvent(10, 10),
          windowEvent(SDL_WINDOWEVENT_ENTER),
          motionEvent(12, 12)},
         {mouse(EET_MOUSE_INPUT_MOVE, 12, 12)}},
    });
}

// In a window a leave event stops the motion after it from arriving. In full screen the same two
// events must still deliver the motion.
TEST_F(InputTranslationTest, FullScreenTakesThePointerAsInside) {
    SQENDeviceParameters parameters = gameWindowParameters();
    parameters.Video.Fullscreen = true;
    ASSERT_TRUE(makeDevice(parameters));
    check({"left the window, still full screen",
           {windowEvent(SDL_WINDOWEVENT_LEAVE), motionEvent(10, 10)},
           {mouse(EET_MOUSE_INPUT_MOVE, 10, 10)}});
    // The state that can be queried has to agree with the delivered events, even though the last
    // window event was a leave.
    EXPECT_TRUE(Device->getInput().isMouseInside());
}

// The typed character comes from the text event, and the key code follows that character where
// there is one: 'a' gives 'A', the period gives 190, and shift with 1 gives '!' for both. Without
// text the character is 0 and the code comes from the key. An up event repeats the character and
// code of its down event but has its own modifier flags, so '!' is released with shift false. Text
// is decoded from UTF-8 to Windows-1252: the bytes e2 82 ac are U+20AC, which becomes 0x80, and a
// character with no such byte gives 0 for both.
TEST_F(InputTranslationTest, KeysCarryTheirCodeAndTypedCharacter) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    checkAll({
        {"a letter", {keyEvent(true, SDLK_a), textEvent("a"), keyEvent(false, SDLK_a)}, {down('a', 'A'), up('a', 'A')}},
        {"a capital",
         {keyEvent(true, SDLK_a, KMOD_LSHIFT), textEvent("A"), keyEvent(false, SDLK_a, KMOD_LSHIFT)},
         {down('A', 'A', true), up('A', 'A', true)}},
        {"the up event carries what the down event did",
         {keyEvent(true, SDLK_1, KMOD_LSHIFT), textEvent("!"), keyEvent(false, SDLK_1)},
         {down('!', '!', true), up('!', '!')}},
        {"the period", {keyEvent(true, SDLK_PERIOD), textEvent(".")}, {down('.', 190)}},
        {"a digit", {keyEvent(true, SDLK_7), textEvent("7")}, {down('7', '7')}},
        {"space", {keyEvent(true, SDLK_SPACE), textEvent(" ")}, {down(' ', ' ')}},
        {"Latin-1", {keyEvent(true, SDLK_e), textEvent("\xc3\xa9")}, {down(0xE9, 0xE9)}},
        {"the euro sign", {keyEvent(true, SDLK_e), textEvent("\xe2\x82\xac")}, {down(0x80, 0x80)}},
        {"outside Windows-1252", {keyEvent(true, SDLK_a), textEvent("\xe4\xb8\xad")}, {down(0, 0)}},
        {"repeats go on pressing",
         {keyEvent(true, SDLK_b), textEvent("b"), keyEvent(true, SDLK_b, 0, true), textEvent("b")},
         {down('b', 'B'), down('b', 'B')}},
        {"text without a key", {textEvent("xy")}, {down('x', 'X'), down('y', 'Y')}},
        {"a key without text types nothing", {keyEvent(true, SDLK_c, KMOD_LCTRL)}, {down(0, 'C', false, true)}},
        {"command copies as a control shortcut",
         {keyEvent(true, SDLK_c, KMOD_LGUI), keyEvent(false, SDLK_c, KMOD_LGUI)},
         {down(0, 'C', false, true, true), up(0, 'C', false, true, true)}},
        {"command paste and cut",
         {keyEvent(true, SDLK_v, KMOD_RGUI), keyEvent(true, SDLK_x, KMOD_RGUI)},
         {down(0, 'V', false, true, true), down(0, 'X', false, true, true)}},
        {"other command keys keep their flags",
         {keyEvent(true, SDLK_q, KMOD_LGUI), textEvent("q")},
         {down('q', 'Q', false, false, true)}},
    });
}

// These keys come without a text event, so the character is 0 even for tab and return. A key whose
// expected code is 0, such as page up, still delivers its down and up events. Both enter keys
// share code 13.
TEST_F(InputTranslationTest, KeysWithoutACharacterUseTheKeyMap) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    const struct {
        SDL_Keycode key;
        u32 code;
    } keys[] = {
        {SDLK_UP, 38},       {SDLK_DOWN, 40},        {SDLK_LEFT, 37},     {SDLK_RIGHT, 39},   {SDLK_F1, 112},
        {SDLK_F12, 123},     {SDLK_F16, 127},        {SDLK_HOME, 36},     {SDLK_END, 35},     {SDLK_INSERT, 45},
        {SDLK_DELETE, 46},   {SDLK_HELP, 47},        {SDLK_SELECT, 41},   {SDLK_EXECUTE, 43}, {SDLK_PRINTSCREEN, 44},
        {SDLK_PAUSE, 19},    {SDLK_SCROLLLOCK, 145}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},      {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13}, {SDLK_ESCAPE, 27},      {SDLK_PAGEUP, 0},    {SDLK_PAGEDOWN, 0},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.code);
        // Each key is released before the next is pressed, so no held key carries over within the
        // loop.
        check({"mapped key", {keyEvent(true, k.key), keyEvent(false, k.key)}, {down(0, k.code), up(0, k.code)}});
    }
}

// Left and right are not told apart: shift sends 16 and control 17, as character and as code. An
// event is sent only when the modifier as a whole changes. With the left shift held, pressing and
// releasing the right one leaves shift on, so only the first press and the last release arrive.
TEST_F(InputTranslationTest, ShiftAndControlAreKeysOfTheirOwn) {
    ASSERT_TRUE(makeDevice(gameWindowParameters()));
    checkAll({
        {"shift pressed and released",
         {keyEvent(true, SDLK_LSHIFT, KMOD_LSHIFT), keyEvent(false, SDLK_LSHIFT)},
         {down(16, 16, true), up(16, 16)}},
        {"the second shift changes nothing",
         {keyEvent(true, SDLK_LSHIFT, KMOD_LSHIFT),
          keyEvent(true, SDLK_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT),
          keyEvent(false, SDLK_RSHIFT, KMOD_LSHIFT),
          keyEvent(false, SDLK_LSHIFT)},
         {down(16, 16, true), up(16, 16)}},
        {"control",
         {keyEvent(true, SDLK_RCTRL, KMOD_RCTRL), keyEvent(false, SDLK_RCTRL)},
         {down(17, 17, false, true), up(17, 17)}},
        {"alt and command send nothing",
         {keyEvent(true, SDLK_LALT, KMOD_LALT), keyEvent(true, SDLK_LGUI, KMOD_LGUI)},
         {}},
    });
}

// The result 0 means there is no matching byte. Code points 0x80 to 0x9F are control characters in
// Unicode, while Windows-1252 uses that range for other signs, so 0x9F gives 0 although U+0178
// gives the byte 0x9F. From 0xA0 to 0xFF code point and byte are equal.
TEST(InputTranslationTableTest, Windows1252CoversLatin1AndItsOwnPunctuation) {
    const struct {
        u32 codePoint;
        u8 byte;
    } cases[] = {
        {'A', 'A'},
        {0x7F, 0x7F},
        {0xA0, 0xA0},
        {0xFF, 0xFF},
        {0x20AC, 0x80},
        {0x201C, 0x93},
        {0x0178, 0x9F},
        {0x80, 0},
        {0x81, 0},
        {0x9F, 0},
        {0x100, 0},
        {0x1F600, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CInputTranslatorSDL::toWindows1252(c.codePoint), c.byte) << c.codePoint;
}

} // namespace
