#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/events/RouteEvent.h"
#include "engine/content/ContentFixtures.h"
#include "support/ImageContentWorld.h"
#include "support/ImageFiles.h"
#include "support/LogRecorder.h"
#include "support/MemoryVideoDriver.h"
#include "video/CContentProcessorImage.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/CContentProcessorAtlasTexture.h"
#include "video/textures/CContentProcessorImageTexture.h"
#include "video/textures/ImageTextureResource.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

// The three image processors over an in-memory file system, as the device
// wires them: the processors manager first, the content manager after it.
class ImageProcessorsTest : public ::testing::Test, public test::ImageContentWorld<test::CMemoryFileSystem> {
protected:
    void SetUp() override {
        addProcessor(new CContentProcessorAtlasTexture(Driver));
        // Width and height differ and neither is a power of two, so swapped sizes and texture
        // padding both show up in the results.
        Files->files[L"red.png"] = test::makePngFile(3, 5, [](u32, u32) { return 0xFFFF0000u; });
        // Starts like a PNG signature, but no image follows.
        Files->files[L"bad.png"] = "\x89PNG but not really";
    }

    template <class T>
    core::refptr<T> get(u32 type, const wchar_t* path) {
        // Null stands for two cases: nothing could be loaded, or the content is of another type
        // than T.
        return core::refptr<T>(dynamic_cast<T*>(Contents->getContent(type, path, false)));
    }

    // Sends a driver event the way the device does: to the processors
    // manager, then to the content manager.
    void sendDriverEvent(CEvent* event) {
        RouteEvent(Processors, ERM_TUNNEL, event);
        RouteEvent(Contents, ERM_TUNNEL, event);
        event->releaseRef();
    }
};

TEST_F(ImageProcessorsTest, LoadsImagesAndWarnsAboutFilesThatHoldNone) {
    test::LogRecorder log;
    auto image = get<CSoftwareImage>(ECT_IMAGE, L"red.png");
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getSize(), core::size2du(3, 5));
    // The far corner of the 3 by 5 image, so the whole image has to be decoded.
    EXPECT_EQ(image->getPixel(2, 4).value, 0xFFFF0000u);

    EXPECT_EQ(get<CSoftwareImage>(ECT_IMAGE, L"bad.png").get(), nullptr);
    EXPECT_TRUE(log.contains(ELL_WARNING, "Can't load image: bad.png"));
}

TEST_F(ImageProcessorsTest, SavesImagesThroughTheCodecs) {
    auto image = get<CSoftwareImage>(ECT_IMAGE, L"red.png");
    s32 quality = 80;
    // The last argument points to an optional quality; the save below shows that null works too.
    // The file extension decides whether a codec is found.
    EXPECT_TRUE(Contents->saveContent(ECT_IMAGE, image.get(), L"copy.png", &quality));
    EXPECT_TRUE(Contents->saveContent(ECT_IMAGE, image.get(), L"other.png", nullptr));
    EXPECT_FALSE(Contents->saveContent(ECT_IMAGE, image.get(), L"copy.unknown", nullptr));
    // Image textures and atlas frames are not saved.
    auto texture = get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"red.png");
    EXPECT_FALSE(Contents->saveContent(ECT_IMAGE_TEXTURE, texture.get(), L"t.png", nullptr));
}

TEST_F(ImageProcessorsTest, ImageTexturesTakeTheirTextureAndTheImagesMargins) {
    // The image is requested through the cache, so a cached one with
    // margins stands for the file.
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(Contents, L"framed.png"), ColorFormat::A8R8G8B8, core::size2du(4, 4)));
    // Four different values, so that margins swapped between sides or axes would be noticed below.
    image->setMargins(1, 2, 3, 4);
    ASSERT_TRUE(Contents->addToCache(image.get()));
    // These bytes are no image, so the texture can only have come from the cached one.
    Files->files[L"framed.png"] = "placeholder";

    auto texture = get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"framed.png");
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->getFileName(), core::stringw(L"framed.png"));
    ASSERT_NE(texture->getTexture(), nullptr);
    EXPECT_EQ(texture->getTexture()->getOriginalSize(), core::size2du(4, 4));
    EXPECT_EQ(texture->getMarginBeforeX(), 1);
    EXPECT_EQ(texture->getMarginBeforeY(), 2);
    EXPECT_EQ(texture->getMarginAfterX(), 3);
    EXPECT_EQ(texture->getMarginAfterY(), 4);
    // Shared: the second request gets the same resource.
    EXPECT_EQ(get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"framed.png").get(), texture.get());
}

TEST_F(ImageProcessorsTest, ImageTexturesNeedADriverThatMakesTextures) {
    Driver->refuseTextures = true;
    // A refused texture gives no resource at all, not a resource without a texture.
    EXPECT_EQ(get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"red.png").get(), nullptr);
    // The image stays cached alone: nothing else holds it.
    CSoftwareImage* image =
        dynamic_cast<CSoftwareImage*>(Contents->findCached(ECT_IMAGE, SContentKey(Contents, L"red.png")));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getReferenceCount(), 1);

    // Reset first, so that the null results below come from the missing driver and not from the
    // refusal.
    Driver->refuseTextures = false;
    sendDriverEvent(new CEventSystemDriverVideoRemoving());
    EXPECT_EQ(get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"red.png").get(), nullptr);
    EXPECT_EQ(get<AtlasTextureResource>(ECT_ATLAS_TEXTURE, L"red.png").get(), nullptr);
}

TEST_F(ImageProcessorsTest, TexturesThatDiscardTheirImagesLeaveNoDecodedCopyInTheCache) {
    const SContentKey redKey(Contents, L"red.png");
    {
        // A texture that keeps its image shares the cached one.
        auto kept = get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"red.png");
        ASSERT_NE(kept.get(), nullptr);
        EXPECT_EQ(kept->getTexture()->getImage(), Contents->findCached(ECT_IMAGE, redKey));
    }
    // The next request has to make a new texture under the flag set below, not find the one made
    // without it.
    Contents->clearCache();

    Driver->setTextureCreationFlag(ETCF_DISCARD_IMAGE, true);
    auto texture = get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"red.png");
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(Contents->findCached(ECT_IMAGE, redKey), nullptr);
    auto* memory = dynamic_cast<test::CMemoryTexture*>(texture->getTexture());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->getImage(), nullptr);
    // Size and pixels must outlive the discarded image, since the texture has no other source for
    // them.
    EXPECT_EQ(memory->getOriginalSize(), core::size2du(3, 5));
    EXPECT_EQ(memory->texel(2, 4), 0xFFFF0000u);

    // Without the decoded copy the texture still comes back from its file
    // when the driver changes.
    sendDriverEvent(new CEventSystemDriverVideoRemoving());
    core::refptr<test::CMemoryVideoDriver> next(new test::CMemoryVideoDriver());
    // The flag belongs to a driver, so the new one needs it before it is announced and textures
    // are rebuilt.
    next->setTextureCreationFlag(ETCF_DISCARD_IMAGE, true);
    sendDriverEvent(new CEventSystemDriverVideoCreated(next.get()));
    // Fetched again because the earlier pointer belonged to the texture that went with the old
    // driver.
    memory = dynamic_cast<test::CMemoryTexture*>(texture->getTexture());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->texel(2, 4), 0xFFFF0000u);
    EXPECT_EQ(Contents->findCached(ECT_IMAGE, redKey), nullptr);
}

TEST_F(ImageProcessorsTest, WholeImageFramesReachAsFarAsTheImageFillsItsTexture) {
    // The 3 by 5 image then sits in a 4 by 8 texture, which gives the UV limits 3 / 4 = 0.75 and 5
    // / 8 = 0.625. The full size stays that of the image.
    Driver->powerOfTwoTextures = true;
    auto frame = get<AtlasTextureResource>(ECT_ATLAS_TEXTURE, L"red.png");
    ASSERT_NE(frame.get(), nullptr);
    EXPECT_EQ(frame->getUVRect(), core::rectf(0.f, 0.f, 0.75f, 0.625f));
    EXPECT_EQ(frame->getOffsetBefore(), core::vector2df());
    EXPECT_EQ(frame->getFullSize(), core::size2df(3.f, 5.f));
    auto texture = get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"red.png");
    EXPECT_EQ(frame->getImageTexture(), texture.get());
    EXPECT_EQ(frame->getPrefix(), core::stringw(L"red"));
}

TEST_F(ImageProcessorsTest, ImageTexturesAreRebuiltFromTheirFilesWhenTheDriverChanges) {
    Files->files[L"blue.png"] = test::makePngFile(2, 2, [](u32, u32) { return 0xFF0000FFu; });
    auto red = get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"red.png");
    auto blue = get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"blue.png");
    auto frame = get<AtlasTextureResource>(ECT_ATLAS_TEXTURE, L"blue.png");
    ASSERT_NE(red->getTexture(), nullptr);
    // The counter is shared by all memory textures, so only its change is compared.
    const int texturesBefore = test::CMemoryTexture::alive();

    sendDriverEvent(new CEventSystemDriverVideoRemoving());
    EXPECT_EQ(red->getTexture(), nullptr);
    EXPECT_EQ(blue->getTexture(), nullptr);
    // Two and not three: the frame uses the blue image's texture and owns none itself.
    EXPECT_EQ(test::CMemoryTexture::alive(), texturesBefore - 2);
    EXPECT_EQ(frame->getFullSize(), core::size2df());

    // The null driver makes no textures: nothing is rebuilt with it.
    core::refptr<CVideoDriverNull> nullDriver(new CVideoDriverNull(nullptr, core::size2du(8, 8), 16));
    sendDriverEvent(new CEventSystemDriverVideoCreated(nullDriver.get()));
    EXPECT_EQ(red->getTexture(), nullptr);
    // The null driver is taken away as well before the next one arrives, as in a real change of
    // drivers.
    sendDriverEvent(new CEventSystemDriverVideoRemoving());

    // The blue file's image is gone from the cache and the disk: its
    // texture cannot come back, the red one can.
    Contents->removeUnused();
    Files->files.erase(L"blue.png");
    core::refptr<test::CMemoryVideoDriver> next(new test::CMemoryVideoDriver());
    sendDriverEvent(new CEventSystemDriverVideoCreated(next.get()));
    ASSERT_NE(red->getTexture(), nullptr);
    EXPECT_EQ(red->getTexture()->getOriginalSize(), core::size2du(3, 5));
    EXPECT_EQ(blue->getTexture(), nullptr);
    // Blue fails before the driver is asked for a texture, so the only request is the one for red.
    EXPECT_EQ(next->textureRequests, 1);

    // Textures made afterwards come from the new driver.
    Files->files[L"green.png"] = test::makePngFile(1, 1, [](u32, u32) { return 0xFF00FF00u; });
    const int requests = next->textureRequests;
    EXPECT_NE(get<ImageTextureResource>(ECT_IMAGE_TEXTURE, L"green.png").get(), nullptr);
    EXPECT_EQ(next->textureRequests, requests + 1);
}

} // namespace
