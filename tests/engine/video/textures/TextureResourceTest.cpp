/*
 * Checks what an atlas frame works out from its name and image, and how an image resource holds
 * and replaces its driver texture. Frames split their name into prefix, number and extension, and
 * compute their size from the image's texture each time they are asked. An image resource notes at
 * construction whether its texture still has its software image and treats later textures the same
 * way. Reference counts and a counter of living textures show who owns what.
 */
#include "support/MemoryVideoDriver.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/ImageTextureResource.h"

#include <gtest/gtest.h>

using namespace qen;

namespace {

// The result is held by the returned refptr alone, so a count of 2 later means one more owner. The
// texture starts out with its image, which a test can drop.
core::refptr<test::CMemoryTexture> makeTexture(u32 width, u32 height, bool powerOfTwo = false) {
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(width, height)));
    return core::refptr<test::CMemoryTexture>(new test::CMemoryTexture(image.get(), powerOfTwo));
}

TEST(AtlasTextureResource, ParsesPrefixFrameNumberAndExtensionFromItsName) {
    struct Case {
        const wchar_t* name;
        const wchar_t* prefix;
        const wchar_t* extension;
        s32 frame;
    };
    // The last dot starts the extension, and the digits right before it are the number, with -1
    // when there are none. Without a dot nothing is split off, even if the name ends in digits. A
    // dot in first place counts as prefix, and a number too large for s32 stops at 2147483647.
    const Case cases[] = {
        {L"walk0012.png", L"walk", L".png", 12},
        {L"walk.png", L"walk", L".png", -1},
        {L"0007.png", L"", L".png", 7},
        {L"walk0012", L"", L"", -1},
        {L".png", L".", L"", -1},
        {L"a/b.c/run3.jpga", L"a/b.c/run", L".jpga", 3},
        {L"x99999999999999.png", L"x", L".png", 2147483647},
        {L"", L"", L"", -1},
    };
    for (const Case& c : cases) {
        core::refptr<AtlasTextureResource> frame(new AtlasTextureResource(
            SContentKey(nullptr, c.name), nullptr, core::rectf(), core::vector2df(), core::vector2df()));
        EXPECT_EQ(frame->getPrefix(), core::stringw(c.prefix)) << c.name;
        EXPECT_EQ(frame->getExtension(), core::stringw(c.extension)) << c.name;
        EXPECT_EQ(frame->getFrameNumber(), c.frame) << c.name;
        EXPECT_EQ(frame->getContentType(), ECT_ATLAS_TEXTURE);
        EXPECT_TRUE(frame->hasContentFlag(ECF_SHARED));
    }
}

TEST(AtlasTextureResource, FullSizeAddsTheOffsetsToTheFramesPixels) {
    auto texture = makeTexture(256, 256);
    core::refptr<ImageTextureResource> image(new ImageTextureResource(SContentKey(), L"atlas.png", texture.get()));
    core::refptr<AtlasTextureResource> frame(new AtlasTextureResource(SContentKey(nullptr, L"f.png"),
                                                                      image.get(),
                                                                      core::rectf(0.f, 0.f, 0.5f, 0.25f),
                                                                      core::vector2df(2.f, 3.f),
                                                                      core::vector2df(4.f, 5.f)));
    // The frame covers 0.5 * 256 = 128 by 0.25 * 256 = 64 pixels. Both offsets are added: 128 + 2
    // + 4 = 134 and 64 + 3 + 5 = 72.
    EXPECT_EQ(frame->getFullSize(), core::size2df(134.f, 72.f));
    EXPECT_EQ(image->getReferenceCount(), 2);

    core::refptr<AtlasTextureResource> loose(new AtlasTextureResource(
        SContentKey(), nullptr, core::rectf(0.f, 0.f, 1.f, 1.f), core::vector2df(1.f, 1.f), core::vector2df()));
    // Without an image the size is zero in both directions; the offset of 1 is not added to it.
    EXPECT_EQ(loose->getFullSize(), core::size2df());
    // An image texture whose driver texture is gone has no size either.
    image->setTexture(nullptr);
    EXPECT_EQ(frame->getFullSize(), core::size2df());
}

TEST(ImageTextureResource, HoldsItsTextureAndRebuildsItTheWayTheFirstOneWas) {
    // The counter is shared by the whole program, so the end is compared with this start value.
    // The inner blocks release their refptrs before that check.
    const int before = test::CMemoryTexture::alive();
    {
        auto first = makeTexture(4, 4);
        core::refptr<ImageTextureResource> resource(
            new ImageTextureResource(SContentKey(nullptr, L"a.png"), L"a.png", first.get()));
        EXPECT_EQ(resource->getContentType(), ECT_IMAGE_TEXTURE);
        EXPECT_TRUE(resource->hasContentFlag(ECF_SHARED));
        EXPECT_EQ(first->getReferenceCount(), 2);
        EXPECT_TRUE(resource->keepsImage());
        EXPECT_EQ(resource->getMarginAfterY(), 0);

        // Setting null gives up the resource's reference but not what it noted about keeping the
        // image, which the next texture shows.
        resource->setTexture(nullptr);
        EXPECT_EQ(resource->getTexture(), nullptr);
        EXPECT_EQ(first->getReferenceCount(), 1);

        auto rebuilt = makeTexture(4, 4);
        resource->setTexture(rebuilt.get());
        EXPECT_NE(rebuilt->getImage(), nullptr);
    }
    {
        auto first = makeTexture(4, 4);
        // Must come before the resource is built, because the constructor is where the state of
        // the first texture is noted.
        first->dropImage();
        core::refptr<ImageTextureResource> resource(new ImageTextureResource(SContentKey(), L"b.png", first.get()));
        EXPECT_FALSE(resource->keepsImage());
        auto rebuilt = makeTexture(4, 4);
        // The new texture arrives with an image, and the resource drops it to match the first one.
        resource->setTexture(rebuilt.get());
        EXPECT_EQ(rebuilt->getImage(), nullptr);
        // Setting the held texture again keeps it alive.
        resource->setTexture(rebuilt.get());
        EXPECT_EQ(resource->getTexture(), rebuilt.get());
        // One reference is the local one and one is the resource's, so setting the same texture
        // twice neither adds nor loses any.
        EXPECT_EQ(rebuilt->getReferenceCount(), 2);
    }
    {
        core::refptr<ImageTextureResource> none(new ImageTextureResource(SContentKey(), L"c.png", nullptr));
        EXPECT_FALSE(none->keepsImage());
    }
    EXPECT_EQ(test::CMemoryTexture::alive(), before);
}

} // namespace
