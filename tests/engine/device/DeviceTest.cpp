/*
 * Checks the device through its public calls: the parameters and state it starts with, how it
 * delivers events to its receivers, its life as a singleton, its display modes and its property
 * store. The receiver tests share one pattern: local recording receivers are registered with
 * priorities, an event is routed, and the journal they wrote is compared with the expected names
 * in order. Tests outside the fixture make their own device and must give it up themselves. Those
 * that use getDevice() or createDevice() work on one process-wide singleton, so each releases it
 * before ending and the next test starts without one.
 */
#include "engine/device/DeviceTestSupport.h"

#include "content/CDictionary.h"
#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "core/threads/CScheduler.h"
#include "device/DeviceServices.h"
#include "device/SVideoModeList.h"
#include "device/events/CEventMouseInput.h"
#include "device/linux/CFileSystemLinux.h"

#include "engine/core/io/FileTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace qen;
using qen::testing_support::CRecordingReceiver;

namespace {

using Journal = std::vector<std::string>;

// A headless device built directly (not the singleton) and a journal that
// the receivers write their names into as they are offered an event.
class DeviceTest : public testing::Test {
protected:
    void SetUp() override { device = new CQENDevice(SQENDeviceParameters()); }
    // A test's local receivers are destroyed before this runs, while the device's list may still
    // name them, so nothing here may send an event.
    void TearDown() override { device->releaseRef(); }

    // Sends a render event the way the frame step does.
    bool broadcast() {
        // Clearing first makes each journal comparison cover one broadcast, which the tests that
        // broadcast twice rely on.
        journal.clear();
        // The result is true when some receiver handled the event. The render event's category is
        // EEC_SYSTEM_FLOW, so a receiver needs that bit in its mask to be offered it.
        return RouteEvent(device, ERM_TUNNEL, device->RenderEvent);
    }

    // Lists the priorities in the order the device stores them. Nothing is sorted here, so a
    // sorted result shows that the device itself keeps its list in order.
    std::vector<s32> priorities() const {
        std::vector<s32> out;
        for (const SEventReceiverPriopityPair& entry : device->getReceivers())
            out.push_back(entry.priority);
        return out;
    }

    CQENDevice* device = nullptr;
    // Receivers hold a pointer to this vector. As a fixture member it outlives the receivers
    // declared in a test body.
    Journal journal;
};

// --- Parameters and construction. ---

TEST(DeviceParametersTest, DefaultsAreTheHeadlessSetup) {
    const SQENVideoParameters video;
    EXPECT_EQ(video.DriverType, 0);
    EXPECT_EQ(video.WindowSize, core::size2d<int>(800, 600));
    EXPECT_EQ(video.Bits, 16u);
    EXPECT_EQ(video.ZBufferBits, 16u);
    EXPECT_EQ(video.AntiAlias, 0u);
    EXPECT_TRUE(video.Doublebuffer);
    EXPECT_EQ(video.WindowId, nullptr);
    // The loop checks just the flags listed here, so a new flag that is off by default has to be
    // added by hand.
    const bool offByDefault[] = {
        video.Fullscreen,
        video.Resizable,
        video.Stencilbuffer,
        video.Vsync,
        video.FullscreenWithDesktopResolution,
        video.WithAlphaChannel,
        video.Stereobuffer,
        video.IgnoreInput,
        video.MultiTouchEnabled,
        video.HighPrecisionFPU,
    };
    for (bool flag : offByDefault)
        EXPECT_FALSE(flag);

    const SQENAudioParameters audio;
    EXPECT_EQ(audio.DriverType, 0);
    EXPECT_FALSE(audio.Threaded);
}

TEST(DeviceParametersTest, DeviceKeepsTheCallersVideoAndAudioButItsOwnVersion) {
    SQENDeviceParameters asked;
    asked.Video.WindowSize = core::size2d<int>(1024, 768);
    asked.Video.Fullscreen = true;
    asked.Audio.Threaded = true;
    // Differs from the device's own version text, so the check below can tell a replaced version
    // from a copied one.
    asked.SDK_version_do_not_use = "1.0";

    CQENDevice* device = new CQENDevice(asked);
    EXPECT_EQ(device->Parameters.Video.WindowSize, core::size2d<int>(1024, 768));
    EXPECT_TRUE(device->Parameters.Audio.Threaded);
    // No window exists here, so the answer comes from the requested flag. With default parameters
    // the same call gives false.
    EXPECT_TRUE(device->isFullscreen());
    ASSERT_NE(device->Parameters.SDK_version_do_not_use, nullptr);
    EXPECT_STREQ(device->Parameters.SDK_version_do_not_use, "0.9.5");
    device->releaseRef();
}

TEST_F(DeviceTest, StartsWithItsDefaultsAndTheReusedEvents) {
    EXPECT_EQ(device->getMinUpdateInterval(), 5u);
    EXPECT_EQ(device->getMaxUpdateStep(), 15u);
    EXPECT_EQ(device->UpdateRepeatCount, 1u);
    EXPECT_EQ(device->getLastUpdateTime(), 0u);
    EXPECT_FALSE(device->ExternalWindow);
    EXPECT_FALSE(device->ApplicationFlag);
    // All 32 bits are set, so the device's own mask holds back no category.
    EXPECT_EQ(device->getCategoryMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(device->getReceivers().empty());

    ASSERT_NE(device->Timer, nullptr);
    ASSERT_NE(device->VideoModeList, nullptr);
    EXPECT_EQ(device->VideoModeList->getModeCount(), 0u);
    EXPECT_EQ(device->VideoModeList->DesktopMode, SVideoMode());
    EXPECT_EQ(device->VideoModeList->StartupDesktopMode, SVideoMode());

    // Headless: no window, no drivers, no OS services.
    EXPECT_EQ(device->CursorControl.get(), nullptr);
    EXPECT_EQ(device->OSOperator.get(), nullptr);
    EXPECT_EQ(device->VideoDriver.get(), nullptr);
    EXPECT_EQ(device->AudioDriver.get(), nullptr);

    // These events are made with the device and used again for each delivery. Other tests route
    // them directly instead of making their own.
    ASSERT_NE(device->RenderEvent, nullptr);
    ASSERT_NE(device->UpdateEvent, nullptr);
    ASSERT_NE(device->MouseMoveEvent, nullptr);
    EXPECT_EQ(device->RenderEvent->category, EEC_SYSTEM_FLOW);
    EXPECT_EQ(device->UpdateEvent->category, EEC_SYSTEM_FLOW);
    // The elapsed value starts at one, not zero.
    EXPECT_EQ(device->UpdateEvent->elapsed, 1u);
    EXPECT_EQ(device->MouseMoveEvent->category, EEC_MOUSE);
    EXPECT_EQ(device->MouseMoveEvent->x, 0);
    EXPECT_EQ(device->MouseMoveEvent->y, 0);
}

TEST_F(DeviceTest, WithoutAPlatformTheWindowOperationsReportNothing) {
    // Without the audio library's links no audio driver of any type exists.
    testing_support::ScopedNoAudioLinks noAudio;
    EXPECT_FALSE(device->setVideoParameters(SQENVideoParameters()));
    EXPECT_FALSE(device->setAudioParameters(SQENAudioParameters()));
    EXPECT_FALSE(device->run());
    EXPECT_FALSE(device->isWindowActive());
    EXPECT_FALSE(device->isWindowMinimized());
    EXPECT_FALSE(device->isFullscreen());
    // These four calls give no result to check, so the test only needs them to return. The device
    // must stay usable after closeDevice(), since the getters below and TearDown() still use it.
    device->setWindowCaption(L"caption");
    device->minimizeWindow();
    device->hideApplication();
    device->closeDevice();
    EXPECT_EQ(device->getReserved0(), nullptr);
    EXPECT_EQ(device->getReserved1(), nullptr);
    EXPECT_EQ(device->getReserved2(), nullptr);
}

TEST_F(DeviceTest, ZeroUpdateIntervalAndStepAreStoredAsOne) {
    device->setMinUpdateInterval(0);
    device->setMaxUpdateStep(0);
    EXPECT_EQ(device->getMinUpdateInterval(), 1u);
    EXPECT_EQ(device->getMaxUpdateStep(), 1u);
    // Both values lie above the defaults of 5 and 15 and come back unchanged, so setting a value
    // is not limited by what the device started with.
    device->setMinUpdateInterval(10);
    device->setMaxUpdateStep(200);
    EXPECT_EQ(device->getMinUpdateInterval(), 10u);
    EXPECT_EQ(device->getMaxUpdateStep(), 200u);
}

TEST_F(DeviceTest, SchedulersAreNewForTheCaller) {
    CScheduler* first = device->createScheduler();
    CScheduler* second = device->createScheduler();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    // A count of one means the caller holds the sole reference and the device keeps none, so both
    // schedulers must be released here.
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_TRUE(device->getReceivers().empty()) << "not registered as a receiver";
    first->releaseRef();
    second->releaseRef();
}

// --- Receivers. ---

TEST_F(DeviceTest, ReceiversAreOfferedEventsByAscendingPriority) {
    CRecordingReceiver scene{"scene 1000", &journal}, game{"game 0", &journal}, processors{"processors -1", &journal},
        schedulers{"schedulers 2", &journal}, content{"content 1", &journal};
    // The order of adding (1000, 0, 2, -1, 1) is neither ascending nor descending, so the expected
    // journal can't come from plain insertion order or its reverse.
    ASSERT_TRUE(device->addEventReceiver(&scene, 1000));
    ASSERT_TRUE(device->addEventReceiver(&game, 0));
    ASSERT_TRUE(device->addEventReceiver(&schedulers, 2));
    ASSERT_TRUE(device->addEventReceiver(&processors, -1));
    ASSERT_TRUE(device->addEventReceiver(&content, 1));

    EXPECT_FALSE(broadcast());
    EXPECT_EQ(journal, (Journal{"processors -1", "game 0", "content 1", "schedulers 2", "scene 1000"}));
    EXPECT_EQ(priorities(), (std::vector<s32>{-1, 0, 1, 2, 1000}));
}

TEST_F(DeviceTest, EqualPrioritiesAllReceiveBetweenTheirNeighbours) {
    CRecordingReceiver low{"low", &journal}, a{"a", &journal}, b{"b", &journal}, c{"c", &journal},
        high{"high", &journal};
    // The highest priority is added first and the lowest fourth, so their places at the two ends
    // come from sorting.
    device->addEventReceiver(&high, 9);
    device->addEventReceiver(&a, 1);
    device->addEventReceiver(&b, 1);
    device->addEventReceiver(&low, -9);
    device->addEventReceiver(&c, 1);

    broadcast();
    // This has to stop the test on a mismatch: front(), back() and the iterator range below are
    // undefined on an empty journal.
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_EQ(journal.front(), "low");
    EXPECT_EQ(journal.back(), "high");
    // Their order among themselves is the sort's business.
    std::vector<std::string> middle(journal.begin() + 1, journal.end() - 1);
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(middle, (Journal{"a", "b", "c"}));
}

TEST_F(DeviceTest, AddingTwiceOrNullIsRefusedAndKeepsTheFirstPriority) {
    CRecordingReceiver one{"one", &journal}, two{"two", &journal};
    EXPECT_TRUE(device->addEventReceiver(&one, 3));
    EXPECT_TRUE(device->addEventReceiver(&two, 5));
    // The refused call must not move the receiver either. If 7 replaced 3, the priorities would
    // read 5, 7 and "two" would be offered the event first.
    EXPECT_FALSE(device->addEventReceiver(&one, 7));
    EXPECT_FALSE(device->addEventReceiver(nullptr, 0));
    EXPECT_EQ(priorities(), (std::vector<s32>{3, 5}));
    broadcast();
    EXPECT_EQ(journal, (Journal{"one", "two"}));
}

TEST_F(DeviceTest, RemovingKeepsTheOrderAndIgnoresStrangers) {
    CRecordingReceiver a{"a", &journal}, b{"b", &journal}, c{"c", &journal}, stranger{"x", &journal};
    device->addEventReceiver(&a, 1);
    device->addEventReceiver(&b, 2);
    device->addEventReceiver(&c, 3);
    // Removing an unknown receiver or null changes nothing, which the unchanged size of three
    // shows.
    device->removeEventReceiver(&stranger);
    device->removeEventReceiver(nullptr);
    EXPECT_EQ(device->getReceivers().size(), 3u);

    device->removeEventReceiver(&b);
    broadcast();
    EXPECT_EQ(journal, (Journal{"a", "c"}));
    EXPECT_EQ(priorities(), (std::vector<s32>{1, 3}));
}

TEST_F(DeviceTest, DeliveryStopsAtTheFirstReceiverThatHandlesTheEvent) {
    CRecordingReceiver a{"a", &journal}, b{"b", &journal}, c{"c", &journal};
    device->addEventReceiver(&a, 1);
    device->addEventReceiver(&b, 2);
    device->addEventReceiver(&c, 3);
    // The flag is read at each event, so it can be set after registering. The receiver writes its
    // name before it answers, so "b" is in the journal and "c" is not.
    b.handles = true;
    EXPECT_TRUE(broadcast());
    EXPECT_EQ(journal, (Journal{"a", "b"}));
}

TEST_F(DeviceTest, AReceiverWhoseMaskLacksTheCategoryIsSkipped) {
    // This receiver comes first and would handle whatever it is offered. If its mask were ignored,
    // the broadcast below would return true and never reach "flow".
    CRecordingReceiver mouseOnly{"mouse only", &journal, EEC_MOUSE};
    // One shared bit is enough: the render event matches EEC_SYSTEM_FLOW although the mask also
    // holds EEC_DRIVER. The zero mask below matches no category at all.
    CRecordingReceiver flow{"flow", &journal, EEC_SYSTEM_FLOW | EEC_DRIVER};
    CRecordingReceiver deaf{"deaf", &journal, 0};
    mouseOnly.handles = true;
    device->addEventReceiver(&mouseOnly, -5);
    device->addEventReceiver(&deaf, -4);
    device->addEventReceiver(&flow, 0);

    EXPECT_FALSE(broadcast());
    EXPECT_EQ(journal, (Journal{"flow"}));

    // The mouse event is routed without broadcast(), so the journal has to be cleared by hand.
    journal.clear();
    EXPECT_TRUE(RouteEvent(device, ERM_TUNNEL, device->MouseMoveEvent));
    EXPECT_EQ(journal, (Journal{"mouse only"}));
}

TEST_F(DeviceTest, AReceiverRemovedDuringDeliveryMissesTheEvent) {
    CRecordingReceiver first{"first", &journal}, victim{"victim", &journal}, last{"last", &journal};
    // The removal happens in the middle of the delivery, before the victim's turn. Walking a plain
    // copy of the list would still offer it the event, so delivery has to notice removals.
    first.onOffer = [&] { device->removeEventReceiver(&victim); };
    device->addEventReceiver(&first, 0);
    device->addEventReceiver(&victim, 1);
    device->addEventReceiver(&last, 2);

    broadcast();
    EXPECT_EQ(journal, (Journal{"first", "last"}));
}

TEST_F(DeviceTest, AReceiverRemovingItselfDuringDeliveryLetsTheRestReceive) {
    CRecordingReceiver once{"once", &journal}, other{"other", &journal};
    // Removing itself moves "other" from index 1 to index 0. A walk by index over the live list
    // would then step past it, which the first broadcast rules out.
    once.onOffer = [&] { device->removeEventReceiver(&once); };
    device->addEventReceiver(&once, 0);
    device->addEventReceiver(&other, 1);

    broadcast();
    EXPECT_EQ(journal, (Journal{"once", "other"}));
    broadcast();
    EXPECT_EQ(journal, (Journal{"other"}));
}

TEST_F(DeviceTest, AReceiverAddedDuringDeliveryFirstSeesTheNextEvent) {
    CRecordingReceiver adder{"adder", &journal}, newcomer{"newcomer", &journal};
    // The newcomer's priority places it after the adder, so a walk over the live list would reach
    // it in the same broadcast. On the second broadcast this runs again, but the repeated add is
    // refused and the list stays at two.
    adder.onOffer = [&] { device->addEventReceiver(&newcomer, 5); };
    device->addEventReceiver(&adder, 0);

    broadcast();
    EXPECT_EQ(journal, (Journal{"adder"}));
    broadcast();
    EXPECT_EQ(journal, (Journal{"adder", "newcomer"}));
}

TEST_F(DeviceTest, DispatchOfANullEventDeliversNothing) {
    CRecordingReceiver a{"a", &journal};
    device->addEventReceiver(&a, 0);
    // Calls the device's own delivery step directly, so the null case is checked without
    // RouteEvent() in between.
    EXPECT_FALSE(device->dispatchToReceivers(ERM_TUNNEL, nullptr));
    EXPECT_TRUE(journal.empty());
}

// --- The singleton. ---

TEST(DeviceSingletonTest, GetDeviceBuildsTheDeviceOnceUntilItIsReleased) {
    CQENDevice* first = getDevice();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(getDevice(), first);
    // Asking again added no reference: the count is still one after repeated calls, so a single
    // releaseRef() ends the singleton however often it was fetched.
    EXPECT_EQ(first->getReferenceCount(), 1);
    EXPECT_EQ(first->Parameters.Video.DriverType, 0);

    // The device lets go of what it made: a file system grabbed from it
    // outlives it with the one reference its holder took.
    IFileSystem* files = first->FileSystem;
    ASSERT_NE(files, nullptr);
    files->grab();
    first->releaseRef();
    EXPECT_EQ(files->getReferenceCount(), 1);
    files->releaseRef();
    // The new device may get the old one's address, so the two pointers are not compared. What is
    // checked is that a device is built again and then kept.
    CQENDevice* second = getDevice();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(getDevice(), second);
    second->releaseRef();
}

TEST(DeviceSingletonTest, ADeviceMadeDirectlyIsNotTheSingleton) {
    // Made before getDevice() is called, so the different pointer below shows that the constructor
    // does not install its object as the singleton.
    CQENDevice* own = new CQENDevice(SQENDeviceParameters());
    CQENDevice* singleton = getDevice();
    EXPECT_NE(singleton, own);
    own->releaseRef();
    EXPECT_EQ(getDevice(), singleton) << "releasing another device keeps the singleton";
    singleton->releaseRef();
}

TEST(DeviceSingletonTest, AVideoDriverThatCannotBeMadeLeavesNoDevice) {
    SQENDeviceParameters opengl;
    opengl.Video.DriverType = SQENVideoParameters::EDT_OPENGL;
    EXPECT_EQ(CQENDevice::createDevice(opengl), nullptr);

    // Had the failed device stayed behind, this call would return it with the OpenGL type. The
    // null driver type shows a new device with default parameters.
    CQENDevice* device = getDevice();
    ASSERT_NE(device, nullptr) << "the refused creation left no singleton behind";
    EXPECT_EQ(device->Parameters.Video.DriverType, SQENVideoParameters::EDT_NULL);
    device->releaseRef();
}

TEST(DeviceSingletonTest, AnAudioDriverThatCannotBeMadeLeavesTheDeviceSilent) {
    testing_support::ScopedNoAudioLinks noAudio;
    SQENDeviceParameters openal;
    openal.Audio.DriverType = SQENAudioParameters::EDT_OPENAL;
    // Unlike a missing video driver, a missing audio driver does not fail the creation: the caller
    // gets a device whose audio driver is null.
    CQENDevice* device = CQENDevice::createDevice(openal);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->AudioDriver.get(), nullptr);
    // createDevice() installs its result as the singleton, so the one release below ends both.
    EXPECT_EQ(getDevice(), device);
    device->releaseRef();
}

// --- Display modes. ---

TEST(VideoModeListTest, ModesStaySortedAndUnique) {
    SVideoModeList* list = new SVideoModeList();
    // Modes sort by width, then height, then bits: 1024x600 comes before 1024x768, and there 16
    // bits before 32. Two of the six calls repeat a mode, which leaves four.
    list->addMode(1024, 768, 32);
    list->addMode(800, 600, 32);
    list->addMode(1024, 768, 16);
    list->addMode(1024, 600, 32);
    list->addMode(800, 600, 32);
    list->addMode(1024, 768, 32);

    const std::vector<SVideoMode> expected = {{800, 600, 32}, {1024, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
    // Must stop on a mismatch, because the loop indexes the list by the expected size.
    ASSERT_EQ(list->getModeCount(), expected.size());
    for (u32 i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list->Modes[i], expected[i]) << i;
    list->releaseRef();
}

} // namespace

namespace {

TEST(DevicePropertiesTest, TheStoreStartsWithTheThreeNamingTexts) {
    CQENDevice* device = new CQENDevice(SQENDeviceParameters());
    ASSERT_NE(device->Properties, nullptr);
    const struct {
        const char* name;
        const wchar_t* text;
    } expected[] = {
        {"PublisherName", L"QEN"},
        {"TitleName", L"QEN Title"},
        {"TitleCaption", L"QEN Title"},
    };
    // The exact count means that any further property stored by the constructor fails this test.
    EXPECT_EQ(device->Properties->getCount(), 3u);
    for (const auto& row : expected) {
        SCOPED_TRACE(row.name);
        core::refptr<IPropertyData> value = device->Properties->get(row.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->getTypeId(), u32(EPT_STRINGW));
        EXPECT_EQ(value->toStringW(), core::stringw(row.text));
    }
    // The texts are stored wide and this getter returns them narrow. An absent name and a null
    // name both give an empty text.
    EXPECT_EQ(device->getPropertyText("TitleName"), core::stringc("QEN Title"));
    EXPECT_EQ(device->getPropertyText("Absent"), core::stringc());
    EXPECT_EQ(device->getPropertyText(nullptr), core::stringc());
    device->releaseRef();
}

// The headless device's file system names the user folder after the
// publisher and title the application stores, read at every call.
TEST(DevicePropertiesTest, TheFileSystemFollowsThePublisherAndTitle) {
    test::ScratchFolder home;
    setenv("HOME", home.path().c_str(), 1);
    // Without this variable the data folder falls back to .local/share under HOME, which is the
    // path expected below.
    unsetenv("XDG_DATA_HOME");

    CQENDevice* device = CQENDevice::createDevice(SQENDeviceParameters());
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->FileSystem, nullptr);
    const core::stringw dataHome = core::stringw(home.path().c_str()) + L"/.local/share/";
    EXPECT_EQ(device->FileSystem->getUserFolder(), dataHome + L"QEN/QEN Title");

    // The same file system object gives the new path at its next call, so nothing has to be
    // rebuilt after a name changes.
    device->Properties->setStringW("PublisherName", L"Maker");
    device->Properties->setStringW("TitleName", L"Game");
    EXPECT_EQ(device->FileSystem->getUserFolder(), dataHome + L"Maker/Game");
    device->releaseRef();
}

} // namespace

namespace {

TEST(DeviceServices, AConstructedDeviceProvidesTheDictionary) {
    qen::SQENDeviceParameters parameters;
    // Constructing the device is enough, with no createDevice() or getDevice(). getDictionary()
    // takes no device, so the dictionary must be reachable globally while this one lives.
    qen::core::refptr<qen::CQENDevice> device(new qen::CQENDevice(parameters));
    EXPECT_NE(qen::getDictionary(), nullptr);
}

} // namespace
