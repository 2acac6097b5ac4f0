#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "device/CQENDevice.h"

#include "core/events/RouteEvent.h"

#include "engine/content/ContentFixtures.h"

#include <gtest/gtest.h>

using namespace qen;
using namespace qen::test;

namespace {

// What the device sets up for content: the processors manager as its first
// receiver, and content managers over its file system and that manager.
TEST(DeviceContent, ProcessorsManagerIsTheFirstReceiverAndContentManagersUseIt) {
    CQENDevice* device = CQENDevice::createDevice(SQENDeviceParameters());
    ASSERT_NE(device, nullptr);
    IContentProcessorsManager* processors = device->ContentProcessorsManager;
    ASSERT_NE(processors, nullptr);
    ASSERT_FALSE(device->getReceivers().empty());
    EXPECT_EQ(device->getReceivers()[0].receiver, processors);
    EXPECT_EQ(device->getReceivers()[0].priority, CQENDevice::ContentProcessorsPriority);

    auto* manager = device->createContentManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getReferenceCount(), 1);
    EXPECT_EQ(manager->getFileSystem(), device->FileSystem);
    EXPECT_EQ(manager->getProcessorsManager(), processors);

    // A driver change sent through the device reaches the processors before
    // the content manager hands them their cached contents.
    std::vector<std::string> journal;
    auto* textures = new CTextProcessor(ECT_IMAGE_TEXTURE, ECF_SHARED, &journal, 1);
    textures->addCategories(EEC_DRIVER);
    processors->registerProcessor(textures);
    textures->releaseRef();
    device->addEventReceiver(manager, 1);
    auto* texture = new CTextContent(SContentKey(manager, L"a.png"), ECT_IMAGE_TEXTURE, ECF_SHARED, "", false);
    ASSERT_TRUE(manager->addToCache(texture));
    texture->releaseRef();

    CEventSystemDriverVideoRemoving removing;
    EXPECT_FALSE(RouteEvent(device, ERM_TUNNEL, &removing));
    EXPECT_EQ(journal, (std::vector<std::string>{"processor: video removing", "processor: contents 11 1"}));

    device->removeEventReceiver(manager);
    manager->releaseRef();
    device->releaseRef();
}

} // namespace
