// A frame of wrapped, centred text drawn through the OpenGL driver, checked
// pixel by pixel against its golden image and, where the glyphs' ink is
// solid, against the colours the layout predicts.
//
// The golden image tests/data/engine/nodes/text-frame.png is made by the
// test itself (support/GoldenImage.h).

#include "device/SQENDeviceParameters.h"
#include "nodes/TextNode.h"
#include "support/GoldenImage.h"
#include "support/OpenGLTestContext.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include "engine/nodes/FontTestSupport.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using core::refptr;

const char* const GoldenText = QEN_TEST_DATA_DIR "/engine/nodes/text-frame.png";

constexpr u32 kFrameWidth = 96;
constexpr u32 kFrameHeight = 48;
constexpr u32 kBackground = 0xFF102040u;
constexpr u32 kTint = 0xFFFFD080u;

// Glyph cells of 8 x 12 on a 64 x 16 page: a solid 6 x 10 block with a
// notch whose place depends on the character, so that glyphs differ.
const wchar_t* const kGlyphs = L"abc-";
constexpr u32 kCellWidth = 8;
constexpr u32 kCellHeight = 12;

bool isInk(u32 cell, u32 x, u32 y) {
    if (x < 1 || x > 6 || y < 1 || y > 10)
        return false;
    const u32 notchRow = 6 + (cell % 3);
    return !(y == notchRow && x >= 4);
}

TEST(TextGoldenOpenGLTest, AWrappedCentredTextMatchesItsGoldenFrame) {
    test::OpenGLTestContext context(kFrameWidth, kFrameHeight);
    ASSERT_TRUE(context.isReady()) << "no OpenGL context: " << context.getError();
    SQENVideoParameters parameters;
    parameters.DriverType = SQENVideoParameters::EDT_OPENGL;
    parameters.WindowSize = core::size2d<int>(kFrameWidth, kFrameHeight);
    parameters.Bits = 32;
    refptr<CVideoDriverOpenGL> driver(createVideoDriverOpenGL(parameters, nullptr, &context));
    ASSERT_TRUE(driver);

    refptr<CSoftwareImage> glyphs(CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, {64, 16}));
    for (u32 cell = 0; kGlyphs[cell]; ++cell)
        for (u32 y = 0; y < kCellHeight; ++y)
            for (u32 x = 0; x < kCellWidth; ++x)
                glyphs->setPixel(cell * kCellWidth + x, y, core::color(isInk(cell, x, y) ? 0xFFFFFFFFu : 0u));
    refptr<IVideoTexture> texture(driver->addTexture(glyphs.get()));
    ASSERT_TRUE(texture);
    refptr<ImageTextureResource> image(new ImageTextureResource(SContentKey(), L"glyphs.png", texture.get()));
    refptr<AtlasTextureResource> page = test::makeFrame(nullptr, L"glyphs.png", image.get());

    // Each glyph advances 9: its 8 pixels and one after. The space is empty.
    refptr<test::CTestFont> font(new test::CTestFont());
    font->addPage(page.get());
    font->addRow(kGlyphs, 8.f, 12.f, 1.f);
    SBitmapGlyph space;
    space.left = space.right = 60.f;
    space.bottom = 12.f;
    space.height = 12.f;
    space.afterX = 5.f;
    font->addGlyph(L' ', space);
    font->finishGlyphs();

    refptr<TextNode> text(new TextNode());
    text->setBounds(core::vector3df(70.f, 40.f, 0.f));
    text->setPosition(core::vector3df(13.f, 4.f, 0.f));
    text->setTintColor(core::color(kTint));
    text->setTextHAlign(TextNode::EHA_CENTER);
    text->setTextVAlign(TextNode::EVA_CENTER);
    text->setWordWrap(true);
    text->setFont(font.get());
    text->setText(L"abc cab-bca");
    ASSERT_EQ(text->getLines().size(), 2u);
    text->updateDirty();

    ASSERT_TRUE(driver->beginFrame(true, true, core::color(kBackground)));
    CQuadBatch2D* batch = driver->getQuadBatch();
    batch->begin();
    text->render(driver.get());
    batch->flush();
    refptr<CSoftwareImage> frame(driver->createScreenShot());
    ASSERT_TRUE(frame);
    driver->endFrame();
    ASSERT_EQ(frame->getSize(), core::size2du(kFrameWidth, kFrameHeight));

    // Inside each glyph's solid block the ink shows in the tint; the gaps
    // between glyphs keep the background.
    const core::array<SQuadBatchEntry>& quads = text->getGlyphQuads();
    const core::vector2df origin(13.f, 4.f);
    for (u32 i = 0; i < quads.size(); ++i) {
        const u32 left = static_cast<u32>(quads[i].vertices[0].x + 0.5f + origin.x);
        const u32 top = static_cast<u32>(quads[i].vertices[0].y + 0.5f + origin.y);
        if (quads[i].vertices[1].x - quads[i].vertices[0].x < 2.f)
            continue; // the empty space glyph
        EXPECT_EQ(frame->getPixel(left + 2, top + 2).value, kTint) << "glyph " << i;
        EXPECT_EQ(frame->getPixel(left + 8, top + 2).value, kBackground) << "after glyph " << i;
    }

    EXPECT_TRUE(test::matchesGoldenImage(*frame, GoldenText));
}

} // namespace
} // namespace qen
