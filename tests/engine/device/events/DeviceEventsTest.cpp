/*
 * Checks the device events against a table of expected ids, categories and ancestors, and then
 * their casts and the values they carry. Each table row makes its own event, which the test
 * releases after asking it about the ids. The casts and payloads are tested on events built
 * directly, since those tests need the concrete types.
 */
#include "content/events/CEventSystemDriver.h"
#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"
#include "device/events/CEventSystemFlowDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qen;

namespace {

// One row for an event class. make returns a new event whose single reference belongs to the
// caller.
struct DeviceEventCase {
    const char* name;
    std::function<CEvent*()> make;
    u32 typeId;
    u32 category;
    std::vector<u32> accepted; // besides the own id and 0
    // Mostly siblings and members of other families, the ids that a wrong parent or a copied id
    // would let through.
    std::vector<u32> refused;
};

// Addresses with no driver behind them: they may be stored and compared but must not be
// dereferenced.
IVideoDriver* const kVideo = reinterpret_cast<IVideoDriver*>(0x1000);
IAudioDriver* const kAudio = reinterpret_cast<IAudioDriver*>(0x2000);

// Built on the first call and then shared, so both tests that walk the table see the same rows.
const std::vector<DeviceEventCase>& deviceEventCases() {
    static const std::vector<DeviceEventCase> cases = {
        {"video removing", [] { return new CEventSystemDriverVideoRemoving; }, 11, EEC_DRIVER, {1}, {2, 12, 13}},
        {"video created", [] { return new CEventSystemDriverVideoCreated(kVideo); }, 12, EEC_DRIVER, {1}, {11, 14}},
        {"audio removing", [] { return new CEventSystemDriverAudioRemoving; }, 13, EEC_DRIVER, {1}, {11, 14}},
        {"audio created", [] { return new CEventSystemDriverAudioCreated(kAudio); }, 14, EEC_DRIVER, {1}, {12, 13}},
        {"update", [] { return new CEventSystemFlowUpdate(1); }, 19, EEC_SYSTEM_FLOW, {2}, {1, 20}},
        {"render", [] { return new CEventSystemFlowRender; }, 20, EEC_SYSTEM_FLOW, {2}, {1, 3, 19}},
        {"window focus", [] { return new CEventSystemFlowWindowFocus(true); }, 22, EEC_SYSTEM_FLOW, {2}, {23}},
        {"application active",
         [] { return new CEventSystemFlowApplicationActive(true); },
         23,
         EEC_SYSTEM_FLOW,
         {2},
         {22}},
        {"mouse move", [] { return new CEventMouseInputMove(1, 2); }, 26, EEC_MOUSE, {3, 5}, {4, 8, 27}},
        {"left down", [] { return new CEventMouseInputLeftDown(1, 2); }, 27, EEC_MOUSE, {3, 5}, {4, 30}},
        {"right down", [] { return new CEventMouseInputRightDown(1, 2); }, 28, EEC_MOUSE, {3, 5}, {4, 31}},
        {"middle down", [] { return new CEventMouseInputMiddleDown(1, 2); }, 29, EEC_MOUSE, {3, 5}, {4, 32}},
        {"left up", [] { return new CEventMouseInputLeftUp(1, 2); }, 30, EEC_MOUSE, {3, 5}, {4, 27}},
        {"right up", [] { return new CEventMouseInputRightUp(1, 2); }, 31, EEC_MOUSE, {3, 5}, {4, 28}},
        {"middle up", [] { return new CEventMouseInputMiddleUp(1, 2); }, 32, EEC_MOUSE, {3, 5}, {4, 29}},
        {"wheel", [] { return new CEventMouseInputWheel(1, 2, 0.5f); }, 36, EEC_MOUSE, {3, 5}, {4, 8, 26}},
        {"key down",
         [] { return new CEventKeyInputDown('a', 'A', false, false); },
         37,
         EEC_KEYBOARD,
         {3, 4},
         {38, 5, 8}},
        {"key up", [] { return new CEventKeyInputUp('a', 'A', false, false); }, 38, EEC_KEYBOARD, {3, 4}, {37, 5}},
    };
    return cases;
}

TEST(DeviceEvents, IdsCategoriesAndAncestry) {
    for (const DeviceEventCase& c : deviceEventCases()) {
        SCOPED_TRACE(c.name);
        CEvent* event = c.make();
        EXPECT_EQ(event->getTypeId(), c.typeId);
        EXPECT_EQ(event->category, c.category);
        EXPECT_EQ(event->getReferenceCount(), 1);
        // The class name is the same text for each event in the table, so it cannot tell them
        // apart; the type id has to.
        EXPECT_STREQ(event->getClassName().c_str(), L"#thisClassName");
        EXPECT_TRUE(event->isOfType(c.typeId));
        EXPECT_TRUE(event->isOfType(EET_ANY));
        for (u32 id : c.accepted)
            EXPECT_TRUE(event->isOfType(id)) << id;
        for (u32 id : c.refused)
            EXPECT_FALSE(event->isOfType(id)) << id;
        // The table holds no node events, so this id must be refused by each of them, whatever its
        // family.
        EXPECT_FALSE(event->isOfType(EET_NODE));
        // The checks above are expectations, not assertions, so a failed one still reaches this
        // release and the event does not leak.
        event->releaseRef();
    }
}

// Compares each pair once, with j starting after i. Two classes sharing an id would each pass as
// the other in isOfType.
TEST(DeviceEvents, IdsAreDistinct) {
    const auto& cases = deviceEventCases();
    for (size_t i = 0; i < cases.size(); ++i)
        for (size_t j = i + 1; j < cases.size(); ++j)
            EXPECT_NE(cases[i].typeId, cases[j].typeId) << cases[i].name << " " << cases[j].name;
}

// A cast must succeed for the class itself and its ancestors and give null for a sibling or
// another family. The key down event is therefore an input and a key input, but neither a mouse
// input nor a key up.
TEST(DeviceEvents, FamilyCastsFollowTheAncestry) {
    CEventKeyInputDown key('.', 190, true, false);
    CEventMouseInputWheel wheel(3, 4, -1.5f);
    CEventSystemDriverVideoRemoving removing;
    CEvent* keyEvent = &key;
    CEvent* wheelEvent = &wheel;

    EXPECT_EQ(eventCast<CEventKeyInput>(keyEvent), &key);
    EXPECT_EQ(eventCast<CEventInput>(keyEvent), &key);
    EXPECT_EQ(eventCast<CEventMouseInput>(keyEvent), nullptr);
    EXPECT_EQ(eventCast<CEventMouseInput>(wheelEvent), &wheel);
    EXPECT_EQ(eventCast<CEventKeyInputUp>(keyEvent), nullptr);
    // The pointer is first turned into a plain CEvent, so the cast has to find the family from the
    // type id and not from the static type.
    EXPECT_EQ(eventCast<CEventSystemDriver>(static_cast<CEvent*>(&removing)), &removing);
    // A removing announcement is not a created one: there is no driver to read.
    EXPECT_EQ(eventCast<CEventSystemDriverVideoCreated>(static_cast<CEvent*>(&removing)), nullptr);
}

TEST(DeviceEvents, Payloads) {
    // Character and key code are separate values: the full stop comes with code 190, not with its
    // own character value. The two flags after them are shift and control, in that order, and
    // differ here so that a swap would show.
    CEventKeyInputDown key('.', 190, true, false);
    EXPECT_EQ(key.character, u32('.'));
    EXPECT_EQ(key.keyCode, 190u);
    EXPECT_TRUE(key.shift);
    EXPECT_FALSE(key.control);
    EXPECT_FALSE(key.command);
    EXPECT_FALSE(key.reserved);

    // A negative x must come back negative, so the coordinates have to stay signed. A button event
    // leaves the wheel at zero.
    CEventMouseInputLeftDown down(-5, 7);
    EXPECT_EQ(down.x, -5);
    EXPECT_EQ(down.y, 7);
    EXPECT_EQ(down.reserved, 0u);
    EXPECT_EQ(down.wheel, 0.f);
    EXPECT_EQ(CEventMouseInputWheel(0, 0, -1.5f).wheel, -1.5f);

    EXPECT_EQ(CEventSystemDriverVideoCreated(kVideo).driver, kVideo);
    EXPECT_EQ(CEventSystemDriverAudioCreated(kAudio).driver, kAudio);
    EXPECT_FALSE(CEventSystemFlowWindowFocus(false).active);
    EXPECT_TRUE(CEventSystemFlowApplicationActive(true).active);
}

} // namespace
