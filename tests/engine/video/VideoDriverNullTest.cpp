/*
 * Checks what a CVideoDriverNull stores, counts, logs and refuses, since it puts nothing on a
 * screen that could be inspected. Tests that need the factory's setup take a driver from
 * makeNullDriver; the others build one on the stack or derive from it to catch what its virtual
 * calls receive. Draws are seen through recording, which has to be switched on before drawing, and
 * messages through a LogRecorder, which has to exist before the call that logs. Each test owns its
 * driver, so tests share only fakeNow, the CTimer time source and the renderer count.
 */
#include "core/io/CMemoryFile.h"
#include "device/CTimer.h"
#include "device/SQENDeviceParameters.h"
#include "engine/content/ContentFixtures.h"
#include "support/LogRecorder.h"
#include "support/MemoryVideoDriver.h"
#include "video/CQuadBatch2D.h"
#include "video/CVideoDriverNull.h"
#include "video/IMaterialRenderer.h"
#include "video/IMeshBuffer.h"
#include "video/MaterialType.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qen;

namespace {

// The refptr takes over the reference the factory returns, so the driver goes away with the last
// handle. The file system may stay null for tests that open no files by path; one that is passed
// in must be declared before the driver, so that it outlives it.
core::refptr<CVideoDriverNull> makeNullDriver(IFileSystem* fileSystem = nullptr) {
    SQENVideoParameters parameters;
    parameters.WindowSize = core::size2d<int>(640, 480);
    parameters.Bits = 32;
    return core::refptr<CVideoDriverNull>(createVideoDriverNull(parameters, fileSystem));
}

// A renderer that counts its instances, to see the table's references.
class CountedRenderer : public IMaterialRenderer {
public:
    // The count is a static inside a function, so it is shared by all instances and starts at zero
    // before the first renderer is built.
    static int& alive() {
        static int count = 0;
        return count;
    }
    CountedRenderer() { ++alive(); }
    ~CountedRenderer() override { --alive(); }
};

// A clock the tests set by hand.
u32 fakeNow = 0;
u32 readFakeClock() { return fakeNow; }

// Installs the fake clock for one scope. The destructor passes nullptr to take it out again, even
// when a failed ASSERT leaves the test early, so later tests don't read a frozen time. It leaves
// fakeNow as it is.
struct FakeClock {
    FakeClock() { CTimer::setRealTimeSource(&readFakeClock); }
    ~FakeClock() { CTimer::setRealTimeSource(nullptr); }
};

TEST(VideoDriverNull, FreshDriverAnswersTheDefaults) {
    // The recorder comes first because the renderer message is logged while the driver is being
    // created.
    test::LogRecorder log;
    auto driver = makeNullDriver();
    EXPECT_TRUE(log.contains(ELL_INFORMATION, "Using renderer: Null Device"));
    EXPECT_STREQ(driver->getName(), L"Null Device");
    EXPECT_EQ(driver->getDriverType(), 0u);
    EXPECT_EQ(driver->getFPS(), 60u);
    // The colour format doesn't follow the 32 bits asked for at creation: the driver answers
    // R5G6B5 here and still reports 32 from getColorBits.
    EXPECT_EQ(driver->getColorFormat(), ColorFormat::R5G6B5);
    EXPECT_EQ(driver->getColorBits(), 32u);
    EXPECT_EQ(driver->getScreenSize(), core::size2du(640, 480));
    EXPECT_EQ(driver->getCurrentRenderTargetSize(), core::size2du(640, 480));
    EXPECT_EQ(driver->getViewPort(), core::recti(0, 0, 640, 480));
    EXPECT_EQ(driver->getClipRect(), core::recti(1, 1, 0, 0));
    EXPECT_FALSE(driver->isClipRectEnabled());
    // With 29 entries the valid indices are 0 to 28. The checks below therefore use 28 as the last
    // hit and 29 as the first miss, which gives nullptr for the name and for the renderer.
    EXPECT_EQ(driver->getMaterialRendererCount(), 29u);
    EXPECT_STREQ(driver->getMaterialRendererName(0), "solid");
    EXPECT_STREQ(driver->getMaterialRendererName(24), "sprite_color_modulate");
    EXPECT_EQ(driver->getMaterialRendererName(29), nullptr);
    EXPECT_NE(driver->getMaterialRenderer(28), nullptr);
    EXPECT_EQ(driver->getMaterialRenderer(29), nullptr);
    EXPECT_EQ(driver->getMaxPrimitiveCount(), 0xFFFFFFFFu);
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));
    // The flags are single bits, so four are asked about in one call. Combining them yields an
    // integer, which C++ doesn't turn back into the enum without the cast.
    EXPECT_FALSE(driver->getTextureCreationFlag(static_cast<TextureCreationFlag>(
        ETCF_ALWAYS_16_BIT | ETCF_ALWAYS_32_BIT | ETCF_NO_ALPHA_CHANNEL | ETCF_DISCARD_IMAGE)));
    // Runs two ids past the end of the feature table, because an unknown id must be answered with
    // false as well and not read outside the table.
    for (u32 feature = 0; feature < VideoDriverFeatureCount + 2; ++feature)
        EXPECT_FALSE(driver->hasFeature(feature)) << feature;
    EXPECT_FALSE(driver->setRenderMode2D());
    EXPECT_FALSE(driver->setRenderMode3D());
    EXPECT_EQ(driver->getShaderServices(), nullptr);
    EXPECT_NE(driver->getQuadBatch(), nullptr);
    EXPECT_EQ(driver->getVendorInfo(), core::stringc("Not available on this driver."));
    EXPECT_EQ(driver->getMaxLightCount(), 0u);
    EXPECT_EQ(driver->getTextureMemoryUsed(), 0u);
    EXPECT_EQ(driver->createScreenShot(), nullptr);
    EXPECT_EQ(driver->getExposedVideoData().window, nullptr);
    EXPECT_TRUE(driver->getTransform(TransformState::Texture3) == core::matrix4());
}

TEST(VideoDriverNull, MaterialRendererTableGrowsNamesAndAppends) {
    {
        // A driver built directly starts with an empty table, unlike one from the factory with its
        // 29 entries; that is why adding at index 5 gives a count of 6. The inner block ends the
        // driver's life before the instance count is checked.
        CVideoDriverNull driver(nullptr, core::size2du(10, 10), 16);
        core::refptr<CountedRenderer> renderer(new CountedRenderer());

        EXPECT_EQ(driver.addMaterialRenderer(5, renderer.get(), nullptr), 5);
        ASSERT_EQ(driver.getMaterialRendererCount(), 6u);
        // Adding at index 5 has to fill 0 to 4 first. The filler entries are named "null" and hold
        // no renderer, so callers must expect nullptr even for an index below the count.
        for (u32 i = 0; i < 5; ++i) {
            EXPECT_STREQ(driver.getMaterialRendererName(i), "null");
            EXPECT_EQ(driver.getMaterialRenderer(i), nullptr);
        }
        // Without a name of its own, an entry at a built-in index takes the built-in name for that
        // index. Index 30 lies past those names and gets an empty string instead.
        EXPECT_STREQ(driver.getMaterialRendererName(5), "lightmap_m4");
        EXPECT_EQ(driver.getMaterialRenderer(5), renderer.get());
        // One reference belongs to the local refptr and one to the table.
        EXPECT_EQ(renderer->getReferenceCount(), 2);

        EXPECT_EQ(driver.addMaterialRenderer(30, renderer.get(), nullptr), 30);
        EXPECT_STREQ(driver.getMaterialRendererName(30), "");
        EXPECT_EQ(driver.addMaterialRenderer(31, renderer.get(), "glow"), 31);
        EXPECT_STREQ(driver.getMaterialRendererName(31), "glow");

        // A renderer that asks for no index of its own is appended, and its
        // index is the answer.
        EXPECT_EQ(driver.addMaterialRenderer(-1, renderer.get(), nullptr), 32);
        EXPECT_EQ(driver.getMaterialRendererCount(), 33u);
        EXPECT_EQ(driver.getMaterialRenderer(32), renderer.get());
        // A null renderer is refused with -1 before anything changes: index 7 exists already, and
        // the count stays at 33.
        EXPECT_EQ(driver.addMaterialRenderer(7, nullptr, "none"), -1);
        EXPECT_EQ(driver.getMaterialRendererCount(), 33u);

        // Only the names of added types may change.
        driver.setMaterialRendererName(5, "renamed");
        driver.setMaterialRendererName(28, "renamed");
        // 33 is one past the last entry, so this call must be ignored without touching the table.
        driver.setMaterialRendererName(33, "renamed");
        driver.setMaterialRendererName(30, "renamed");
        EXPECT_STREQ(driver.getMaterialRendererName(5), "lightmap_m4");
        EXPECT_STREQ(driver.getMaterialRendererName(30), "renamed");

        // Replacing an entry lets the old renderer go.
        core::refptr<CountedRenderer> other(new CountedRenderer());
        // The renderer is held here by the local refptr and by entries 5, 30, 31 and 32, five
        // references in all. Comparing with the earlier value keeps the check valid if more
        // entries are added above.
        const int before = renderer->getReferenceCount();
        driver.addMaterialRenderer(5, other.get(), nullptr);
        EXPECT_EQ(renderer->getReferenceCount(), before - 1);
    }
    // The local handles are released before the driver, as they were declared after it, so the
    // table holds the last references. A count above zero would mean that the table failed to drop
    // one of them.
    EXPECT_EQ(CountedRenderer::alive(), 0);
}

TEST(VideoDriverNull, FeatureSwitchesIgnoreIdsOutsideTheTable) {
    auto driver = makeNullDriver();
    // Takes the first and last valid ids, the first invalid one, a distant one and the largest
    // u32, which would become -1 if it were treated as a signed index. For the invalid ids the
    // point is that the call returns without writing outside the table.
    for (u32 feature : {0u, VideoDriverFeatureCount - 1, VideoDriverFeatureCount, 1000u, 0xFFFFFFFFu})
        driver->setFeatureEnabled(feature, false);
    EXPECT_FALSE(driver->hasFeature(VideoDriverFeatureCount - 1));
}

TEST(VideoDriverNull, CountsFramesOverMeasuringIntervals) {
    // The clock goes in before the driver, so the first measuring interval starts from fakeNow at
    // 0 and not from the real time.
    FakeClock clock;
    auto driver = makeNullDriver();
    SVertex2D vertices[3];
    for (u32 frame = 1; frame <= 15; ++frame) {
        fakeNow = frame * 100;
        driver->beginFrame(true, true, core::color(0));
        // Frame n draws n primitives, so the fifteen frames add up to 1 + 2 + ... + 15 = 120. The
        // vertices may stay unset because only the counts are looked at.
        driver->drawVertexPrimitiveList(
            vertices, 3, nullptr, frame, VertexType::Vertex2D, IndexWidth::Bits16, PrimitiveType::Triangles);
        // Equals this frame's own number and not the running sum, so the count of the previous
        // frame has been dropped by now.
        EXPECT_EQ(driver->getFramePrimitiveCount(), frame);
        driver->endFrame();
        // The rate keeps its starting value of 60 until 1500 ms have passed. At 1400 ms nothing
        // changes; frame 15 ends at 1500 ms and gives 15 * 1000 / 1500 = 10.
        EXPECT_EQ(driver->getFPS(), frame < 15 ? 60u : 10u) << frame;
    }
    EXPECT_EQ(driver->getDrawnPrimitiveCount(EDPC_LAST_FRAME), 15u);
    // 120 primitives over 1500 ms.
    EXPECT_EQ(driver->getDrawnPrimitiveCount(EDPC_PER_SECOND), 80u);
    EXPECT_EQ(driver->getDrawnPrimitiveCount(EDPC_TOTAL), 120u);
    // A selector that matches none of the known ones is answered with the total.
    EXPECT_EQ(driver->getDrawnPrimitiveCount(7), 120u);

    // The next interval starts at 1500.
    fakeNow = 2900;
    // Only 1400 ms have passed since 1500, so this frame is counted but the old rate of 10 stays.
    driver->beginFrame(true, true, core::color(0));
    driver->endFrame();
    EXPECT_EQ(driver->getFPS(), 10u);
    fakeNow = 3000;
    driver->beginFrame(true, true, core::color(0));
    driver->endFrame();
    // The interval from 1500 to 3000 holds two frames, which is 1.33 per second. The expected 2
    // shows that the rate is rounded up, so a slow but running driver doesn't report a lower whole
    // number.
    EXPECT_EQ(driver->getFPS(), 2u);
}

TEST(VideoDriverNull, TextureFormatFollowsTheCreationFlags) {
    auto driver = makeNullDriver();
    using F = ColorFormat;
    struct Case {
        u32 flags;
        F in;
        F out;
    };
    // The rows also fix which flag wins. Without alpha and 16 bit work together, so A8R8G8B8
    // becomes R5G6B5. With the 32 bit flag the alpha request gives way: A4R4G4B4 becomes A8R8G8B8.
    // R8G8B8 stays as it is under the 32 bit flag, and the format number 9 falls back to A8R8G8B8.
    const Case cases[] = {
        {0, F::A1R5G5B5, F::A1R5G5B5},
        {0, F::A4R4G4B4, F::A4R4G4B4},
        {0, F::R5G6B5, F::R5G6B5},
        {0, F::R8G8B8, F::R8G8B8},
        {0, F::A8R8G8B8, F::A8R8G8B8},
        {ETCF_ALWAYS_32_BIT, F::A1R5G5B5, F::A8R8G8B8},
        {ETCF_ALWAYS_32_BIT, F::R5G6B5, F::A8R8G8B8},
        {ETCF_ALWAYS_32_BIT, F::R8G8B8, F::R8G8B8},
        {ETCF_ALWAYS_16_BIT, F::R8G8B8, F::R5G6B5},
        {ETCF_ALWAYS_16_BIT, F::A8R8G8B8, F::A4R4G4B4},
        {ETCF_ALWAYS_16_BIT, F::A1R5G5B5, F::A1R5G5B5},
        {ETCF_NO_ALPHA_CHANNEL, F::A1R5G5B5, F::R5G6B5},
        {ETCF_NO_ALPHA_CHANNEL, F::A4R4G4B4, F::R5G6B5},
        {ETCF_NO_ALPHA_CHANNEL, F::A8R8G8B8, F::R8G8B8},
        {ETCF_NO_ALPHA_CHANNEL | ETCF_ALWAYS_16_BIT, F::A8R8G8B8, F::R5G6B5},
        {ETCF_NO_ALPHA_CHANNEL | ETCF_ALWAYS_32_BIT, F::A4R4G4B4, F::A8R8G8B8},
        {0, static_cast<F>(9), F::A8R8G8B8},
    };
    for (const Case& c : cases) {
        // One driver serves all rows, so every flag is set or cleared for each row; otherwise a
        // flag would leak into the next. The 16 bit flag is set before the 32 bit flag is cleared,
        // so clearing one must not disturb the other.
        for (TextureCreationFlag flag : {ETCF_ALWAYS_16_BIT, ETCF_ALWAYS_32_BIT, ETCF_NO_ALPHA_CHANNEL})
            driver->setTextureCreationFlag(flag, (c.flags & flag) != 0);
        EXPECT_EQ(driver->getTextureFormatFor(c.in), c.out)
            << "flags " << c.flags << " format " << static_cast<u32>(c.in);
    }
}

TEST(VideoDriverNull, SixteenAndThirtyTwoBitFlagsExcludeEachOther) {
    auto driver = makeNullDriver();
    driver->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, true);
    // The flag set last wins and clears its rival, so the driver never has to choose between both
    // widths. The mip map flag is not part of this exclusion and keeps its default.
    driver->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, true);
    EXPECT_FALSE(driver->getTextureCreationFlag(ETCF_ALWAYS_16_BIT));
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_ALWAYS_32_BIT));
    EXPECT_EQ(driver->getTextureFormatFor(ColorFormat::R5G6B5), ColorFormat::A8R8G8B8);
    EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));
    driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
    EXPECT_FALSE(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS));
}

TEST(VideoDriverNull, ResizeMovesOnlyAViewportThatCoversTheScreen) {
    // Derived drivers store the viewport they are given.
    struct ViewportDriver : CVideoDriverNull {
        ViewportDriver() : CVideoDriverNull(nullptr, core::size2du(640, 480), 16) {}
        void setViewPort(const core::recti& area) override { ViewPort = area; }
    };
    ViewportDriver driver;
    // The viewport still equals the old screen of 640 by 480, so it is taken to mean the whole
    // screen and grows along with it.
    driver.onResize(core::size2du(800, 600));
    EXPECT_EQ(driver.getViewPort(), core::recti(0, 0, 800, 600));
    EXPECT_EQ(driver.getScreenSize(), core::size2du(800, 600));

    // This area covers only part of the 800 by 600 screen, so the resize must leave it alone while
    // the screen size still changes.
    driver.setViewPort(core::recti(10, 10, 400, 300));
    driver.onResize(core::size2du(1024, 768));
    EXPECT_EQ(driver.getViewPort(), core::recti(10, 10, 400, 300));
    EXPECT_EQ(driver.getScreenSize(), core::size2du(1024, 768));
}

TEST(VideoDriverNull, DrawsAPolygonOutlineAsOneLineStrip) {
    CVideoDriverNull driver(nullptr, core::size2du(100, 100), 16);
    driver.setRecordingDraws(true);
    // Two corners enclose no area, so the call returns without recording a draw.
    driver.drawPolygon2D(core::vector2df(50.f, 50.f), 10.f, core::color(0xFF00FF00u), 2);
    EXPECT_TRUE(driver.getRecordedDraws().empty());

    // Four corners need five vertices, as the strip repeats the first one to close the outline;
    // five vertices in a strip make four lines.
    driver.drawPolygon2D(core::vector2df(50.f, 50.f), 10.f, core::color(0xFF00FF00u), 4);
    ASSERT_EQ(driver.getRecordedDraws().size(), 1u);
    const SRecordedDraw& draw = driver.getRecordedDraws()[0];
    EXPECT_EQ(draw.primitiveType, PrimitiveType::LineStrip);
    EXPECT_EQ(draw.vertexCount, 5u);
    EXPECT_EQ(draw.primitiveCount, 4u);
    EXPECT_EQ(driver.getFramePrimitiveCount(), 4u);
    ASSERT_EQ(draw.vertices.size(), 5u);
    // The outline starts at the centre plus the radius in y and moves on by 90 degrees: x is 50 +
    // 10 * sin(angle) and y is 50 + 10 * cos(angle). The angles 0, 90, 180, 270 and 360 give these
    // points, and the tolerance below absorbs the rounding of the trigonometry.
    const f32 expected[5][2] = {{50.f, 60.f}, {60.f, 50.f}, {50.f, 40.f}, {40.f, 50.f}, {50.f, 60.f}};
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_NEAR(draw.vertices[i].x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(draw.vertices[i].y, expected[i][1], 1e-4f) << i;
        EXPECT_EQ(draw.vertices[i].color.value, 0xFF00FF00u);
    }
}

TEST(VideoDriverNull, RefusesADrawWithoutVertices) {
    test::LogRecorder log;
    CVideoDriverNull driver(nullptr, core::size2du(100, 100), 16);
    driver.setRecordingDraws(true);
    const u16 indices[3] = {0, 1, 2};
    // The vertex count, indices and primitive count are all plausible, so the null pointer alone
    // must cause the refusal. A refused draw logs one error and adds nothing to the records or to
    // the frame's primitive count.
    driver.drawVertexPrimitiveList(
        nullptr, 3, indices, 1, VertexType::Vertex3D, IndexWidth::Bits16, PrimitiveType::Triangles);
    EXPECT_TRUE(driver.getRecordedDraws().empty());
    EXPECT_EQ(driver.getFramePrimitiveCount(), 0u);
    EXPECT_EQ(log.count(ELL_ERROR, "no vertex data"), 1u);
}

TEST(VideoDriverNull, ForwardsConvenienceDrawsToTheVertexList) {
    CVideoDriverNull driver(nullptr, core::size2du(100, 100), 16);
    driver.setRecordingDraws(true);
    SVertex3D v3[3];
    SVertex3DTwoCoords v3two[3];
    SVertex3DTangents v3tangents[3];
    const u16 indices[3] = {0, 1, 2};
    // The overload picked by the vertex struct decides the vertex type, and the u16 indices decide
    // the index width. The records keep the order of the calls, so they can be compared with the
    // expected list by position.
    driver.drawIndexedTriangleList(v3, 3, indices, 1);
    driver.drawIndexedTriangleList(v3two, 3, indices, 1);
    driver.drawIndexedTriangleList(v3tangents, 3, indices, 1);
    driver.drawIndexedTriangleFan(v3, 3, indices, 1);
    driver.drawIndexedTriangleFan(v3two, 3, indices, 1);
    const std::pair<VertexType, PrimitiveType> expected[] = {
        {VertexType::Vertex3D, PrimitiveType::Triangles},
        {VertexType::Vertex3DTwoCoords, PrimitiveType::Triangles},
        {VertexType::Vertex3DTangents, PrimitiveType::Triangles},
        {VertexType::Vertex3D, PrimitiveType::TriangleFan},
        {VertexType::Vertex3DTwoCoords, PrimitiveType::TriangleFan},
    };
    ASSERT_EQ(driver.getRecordedDraws().size(), 5u);
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(driver.getRecordedDraws()[i].vertexType, expected[i].first) << i;
        EXPECT_EQ(driver.getRecordedDraws()[i].primitiveType, expected[i].second) << i;
        EXPECT_EQ(driver.getRecordedDraws()[i].indexWidth, IndexWidth::Bits16);
    }
    EXPECT_EQ(driver.getFramePrimitiveCount(), 5u);
}

TEST(VideoDriverNull, KeepsLightsFogAndClippingAsGiven) {
    auto driver = makeNullDriver();
    SLight light;
    light.type = ELT_SPOT;
    // addLight answers with the index of the new light, starting at 0. The list accepts lights
    // although getMaxLightCount is 0 for this driver, so that number is no limit on what is
    // stored.
    EXPECT_EQ(driver->addLight(light), 0);
    EXPECT_EQ(driver->addLight(SLight()), 1);
    EXPECT_EQ(driver->getLightCount(), 2u);
    EXPECT_EQ(driver->getLight(0)->type, ELT_SPOT);
    // With two lights, 2 is the first index past the end and gives nullptr.
    EXPECT_EQ(driver->getLight(2), nullptr);
    driver->clearLights();
    EXPECT_EQ(driver->getLightCount(), 0u);

    driver->setClipRect(core::recti(1, 2, 3, 4));
    driver->setClipRectEnabled(true);
    EXPECT_EQ(driver->getClipRect(), core::recti(1, 2, 3, 4));
    EXPECT_TRUE(driver->isClipRectEnabled());
    EXPECT_FALSE(driver->setClipPlane(0, SClipPlane(), true));
    EXPECT_FALSE(driver->setRenderTargetKind(0, true, true, core::color(0)));
    EXPECT_FALSE(driver->setRenderTargetKind(2, true, true, core::color(0)));
}

TEST(VideoDriverNull, MakesNoTexturesAndLeaksNoImages) {
    auto driver = makeNullDriver();
    EXPECT_EQ(driver->createTexture(core::size2du(4, 4), ColorFormat::A8R8G8B8), nullptr);
    EXPECT_EQ(driver->addTexture(nullptr), nullptr);
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(2, 2)));
    EXPECT_EQ(driver->addTexture(image.get()), nullptr);
    // Only the local handle is left, so the refused addTexture kept no reference to the image.
    EXPECT_EQ(image->getReferenceCount(), 1);
    EXPECT_EQ(driver->addRenderTargetTexture(core::size2du(4, 4), 0), nullptr);

    // Four texels of four bytes each, set to zero by the trailing parentheses. The buffer is
    // handed to the image below and not deleted in this test.
    u8* pixels = new u8[2 * 2 * 4]();
    core::refptr<CSoftwareImage> over(
        driver->createImageFromData(ColorFormat::A8R8G8B8, core::size2du(2, 2), pixels, true, true));
    ASSERT_NE(over.get(), nullptr);
    // The same pointer comes back, so the image works on the given buffer and not on a copy.
    EXPECT_EQ(over->getData(), pixels);
    EXPECT_EQ(over->getContentKey().manager, nullptr);
}

// --- Colour keys ---------------------------------------------------------------------------

core::refptr<test::CMemoryTexture> makeTexture(ColorFormat format, u32 width, u32 height) {
    // The image handle ends with this function, so tests fill and read the texture through its
    // Pixels and not through the image.
    core::refptr<CSoftwareImage> image(CSoftwareImage::create(SContentKey(), format, core::size2du(width, height)));
    return core::refptr<test::CMemoryTexture>(new test::CMemoryTexture(image.get(), false));
}

TEST(VideoDriverNull, ColorKeyClearsKeyTexelsAndMakesTheRestOpaque) {
    auto driver = makeNullDriver();
    auto texture = makeTexture(ColorFormat::A8R8G8B8, 2, 2);
    // Listed row by row, two texels each, to match the layout of Pixels. The key is compared
    // without alpha, so the first two both match and become 0. The third doesn't match and only
    // gains full alpha: 0x00123456 turns into 0xFF123456.
    const u32 before[4] = {0x00FF00FFu, 0x80FF00FFu, 0x00123456u, 0xFF00FF00u};
    std::memcpy(texture->Pixels.data(), before, sizeof(before));
    driver->applyColorKey(texture.get(), core::color(0x00FF00FFu));
    EXPECT_EQ(texture->texel(0, 0), 0u);
    EXPECT_EQ(texture->texel(1, 0), 0u);
    // Rows stay where they were: the first row is still the top one.
    EXPECT_EQ(texture->texel(0, 1), 0xFF123456u);
    EXPECT_EQ(texture->texel(1, 1), 0xFF00FF00u);
    // One lock and one unlock for the whole texture, so the pair must balance and not be repeated
    // per row or texel.
    EXPECT_EQ(texture->locks, 1);
    EXPECT_EQ(texture->unlocks, 1);
}

TEST(VideoDriverNull, ColorKeyOfSixteenBitTexturesAndKeyAtAPixel) {
    auto driver = makeNullDriver();
    auto texture = makeTexture(ColorFormat::A1R5G5B5, 2, 2);
    // Pure red without alpha at (1, 1), red with alpha at (0, 0).
    const u16 before[4] = {0xFC00u, 0x03E0u, 0x001Fu, 0x7C00u};
    std::memcpy(texture->Pixels.data(), before, sizeof(before));
    // The key is read from the texture itself, 0x7C00 at (1, 1). The top bit is alpha and is left
    // out of the comparison, so 0xFC00 at (0, 0) matches too. The others get that bit set: 0x03E0
    // becomes 0x83E0 and 0x001F becomes 0x801F.
    driver->applyColorKeyAt(texture.get(), core::vector2di(1, 1));
    EXPECT_EQ(texture->texel(0, 0), 0u);
    EXPECT_EQ(texture->texel(1, 0), 0x83E0u);
    EXPECT_EQ(texture->texel(0, 1), 0x801Fu);
    EXPECT_EQ(texture->texel(1, 1), 0u);

    auto other = makeTexture(ColorFormat::A1R5G5B5, 1, 1);
    std::memcpy(other->Pixels.data(), &before[1], 2);
    // The 32 bit key has to be converted to the texture's format first: green 255 becomes 31,
    // which sits at bit 5 as 0x03E0 and matches the single texel once alpha is left out.
    driver->applyColorKey(other.get(), core::color(0xFF00FF00u));
    EXPECT_EQ(other->texel(0, 0), 0u);
}

TEST(VideoDriverNull, ColorKeyRefusesWhatItCannotKey) {
    test::LogRecorder log;
    auto driver = makeNullDriver();
    auto rgb = makeTexture(ColorFormat::R8G8B8, 2, 2);
    driver->applyColorKey(rgb.get(), core::color(0));
    // The format is checked before the texture is locked, so a refusal leaves nothing to unlock.
    EXPECT_EQ(rgb->locks, 0);
    EXPECT_EQ(log.count(ELL_ERROR, "Unsupported texture color format"), 1u);

    auto locked = makeTexture(ColorFormat::A8R8G8B8, 2, 2);
    locked->refuseLocks = true;
    driver->applyColorKey(locked.get(), core::color(0));
    EXPECT_EQ(log.count(ELL_ERROR, "Could not lock texture"), 1u);

    auto outside = makeTexture(ColorFormat::A8R8G8B8, 2, 2);
    const std::vector<u8> untouched = outside->Pixels;
    // Valid coordinates are 0 and 1 in both directions, so this x is one too large and the y in
    // the next call is negative.
    driver->applyColorKeyAt(outside.get(), core::vector2di(2, 0));
    driver->applyColorKeyAt(outside.get(), core::vector2di(0, -1));
    EXPECT_EQ(outside->Pixels, untouched);
    // The texture was locked before the position was refused, so each of the two calls must unlock
    // it on the way out.
    EXPECT_EQ(outside->unlocks, 2);
    EXPECT_EQ(log.count(ELL_ERROR, "outside the texture"), 2u);
    // A null texture is accepted and must simply return.
    driver->applyColorKey(nullptr, core::color(0));
}

// --- Shader programs -------------------------------------------------------------------------

TEST(VideoDriverNull, ShaderMaterialsAreRefusedAfterTheirFilesAreRead) {
    test::LogRecorder log;
    test::CMemoryFileSystem files;
    // The only file there is, so any other name fails to open.
    files.files[L"vs.txt"] = "!!ARBvp1.0";
    auto driver = makeNullDriver(&files);

    EXPECT_EQ(driver->addShaderMaterial("a", "b", nullptr, 0, 0), -1);
    EXPECT_TRUE(log.contains(ELL_INFORMATION, "Shader materials not implemented yet in this driver, sorry."));
    EXPECT_EQ(driver->addHighLevelShaderMaterial("a", "main", 0, "b", "main", 0, nullptr, 0, 0), -1);
    EXPECT_TRUE(log.contains(ELL_INFORMATION, "High level shader materials not available (yet) in this driver, sorry"));

    EXPECT_EQ(driver->addShaderMaterialFromPaths("vs.txt", nullptr, nullptr, 0, 0), -1);
    // The vertex program opens but the pixel program doesn't, and this ends the call before the
    // shader material is tried.
    EXPECT_EQ(driver->addShaderMaterialFromPaths("vs.txt", "missing.txt", nullptr, 0, 0), -1);
    EXPECT_TRUE(log.contains(ELL_WARNING, "Could not open pixel shader program file: missing.txt"));
    EXPECT_EQ(driver->addHighLevelShaderMaterialFromPaths("nothing.txt", "", 0, nullptr, "", 0, nullptr, 0, 0), -1);
    EXPECT_TRUE(log.contains(ELL_WARNING, "Could not open vertex shader program file: nothing.txt"));
    // One message comes from the direct call and one from the path call with just "vs.txt". The
    // call that failed to open its pixel program adds none, and the high level message has a
    // different wording.
    EXPECT_EQ(log.count("Shader materials not implemented"), 2u);
}

TEST(VideoDriverNull, ProgramFilesReachTheShaderMaterialWholeAndTerminated) {
    // A driver that keeps the texts it is handed.
    struct TextKeeper : CVideoDriverNull {
        TextKeeper() : CVideoDriverNull(nullptr, core::size2du(1, 1), 16) {}
        s32 addHighLevelShaderMaterial(
            const c8* vs, const c8*, u32, const c8* ps, const c8*, u32, IShaderConstantSetCallback*, s32, s32)
            override {
            // The texts are copied, so the checks don't depend on the pointers staying valid after
            // the call. A null text gets a marker, as a std::string can't be built from a null
            // pointer.
            vertex = vs ? vs : "<none>";
            pixel = ps ? ps : "<none>";
            return 7;
        }
        std::string vertex, pixel;
    };
    TextKeeper driver;
    const char program[] = "void main() {}";
    // The file holds 14 bytes, without the terminating zero of the array, so the terminator the
    // strings rely on has to be added after reading.
    core::refptr<IReadFile> file(new CMemoryFile(const_cast<char*>(program), sizeof(program) - 1, L"both.glsl", false));
    core::refptr<IReadFile> empty(new CMemoryFile(const_cast<char*>(program), 0, L"empty.glsl", false));
    // The same file serves as both programs, so the pixel text must be complete although the file
    // has already been read for the vertex text. The 7 shows that the result of the overridden
    // method is passed back unchanged.
    EXPECT_EQ(driver.addHighLevelShaderMaterialFromFiles(file.get(), "", 0, file.get(), "", 0, nullptr, 0, 0), 7);
    EXPECT_EQ(driver.vertex, program);
    EXPECT_EQ(driver.pixel, program);
    // An empty file arrives as a null text, just like no file at all, and not as an empty string.
    driver.addHighLevelShaderMaterialFromFiles(empty.get(), "", 0, nullptr, "", 0, nullptr, 0, 0);
    EXPECT_EQ(driver.vertex, "<none>");
    EXPECT_EQ(driver.pixel, "<none>");
}

} // namespace
