/*
 * Draws small scenes through the OpenGL driver and checks them by reading back pixels of the 64 by
 * 64 target or the GL state the driver left behind. A test makes its textures first, clears the
 * target, draws, and then samples points just inside and just outside the edge it cares about.
 * Clip rectangles, the viewport, clip planes, lights, fog and the recording switch stay set in the
 * driver until changed, so the order of calls inside a test is part of what it checks. Coordinates
 * count from the top left, and right and bottom edges are exclusive.
 */
#include "engine/video/opengl/OpenGLDriverFixture.h"
#include "support/LogRecorder.h"
#include "video/MaterialType.h"

#include <gtest/gtest.h>

namespace qen {
namespace {

using test::isNear;
using test::OpenGLDriverTest;

// A texture whose texel (x, y) has red x * 8 and green y * 8: every pixel
// of a drawn part says which texel it came from.
u32 coordinateColour(u32 x, u32 y) { return 0xFF000000u | ((x * 8) << 16) | ((y * 8) << 8); }

TEST_F(OpenGLDriverTest, ImagesAreCutToTheTargetAndTheClipRectangle) {
    // The largest red or green here is 31 * 8 = 248, so no texel overflows its byte and no two
    // texels share a colour. The white draw colour then leaves them unchanged.
    core::refptr<IVideoTexture> texture = makeTexture(32, 32, ColorFormat::A8R8G8B8, coordinateColour);
    clear(0xFF0000FFu);
    // Hanging over the left edge: the first visible pixel shows texel 10.
    const core::recti whole(0, 0, 32, 32);
    Driver->drawImage2DRect(texture.get(), core::vector2di(-10, 5), whole, nullptr, core::color(0xFFFFFFFFu), false);
    // Column x shows texel x + 10 and row y shows texel y - 5, so the image covers columns 0 to 21
    // and rows 5 to 36. The mask drops the alpha byte, which the pixels read back do not carry.
    EXPECT_EQ(Context->pixelAt(0, 5), coordinateColour(10, 0) & 0xFFFFFFu);
    EXPECT_EQ(Context->pixelAt(21, 36), coordinateColour(31, 31) & 0xFFFFFFu);
    EXPECT_EQ(Context->rgbAt(22, 5), "0000ff");

    // A clip rectangle cuts the image and moves into its source.
    clear(0xFF0000FFu);
    const core::recti clip(20, 20, 30, 30);
    Driver->drawImage2DRect(texture.get(), core::vector2di(16, 16), whole, &clip, core::color(0xFFFFFFFFu), false);
    // The image starts at 16 and the clip at 20, so the first visible pixel shows texel 20 - 16 =
    // 4. Squeezing the whole image into the clip would show texel 0 here instead.
    EXPECT_EQ(Context->pixelAt(20, 20), coordinateColour(4, 4) & 0xFFFFFFu);
    EXPECT_EQ(Context->rgbAt(19, 20), "0000ff");
    EXPECT_EQ(Context->rgbAt(30, 29), "0000ff");

    // Less than a pixel left: nothing at all.
    clear(0xFF0000FFu);
    // Left and right are both 10, and as the right edge is exclusive no column remains. Columns 9
    // and 10 are both read to catch a rounding that widens the strip to either side.
    const core::recti sliver(10, 10, 10, 40);
    Driver->drawImage2DRect(texture.get(), core::vector2di(0, 0), whole, &sliver, core::color(0xFFFFFFFFu), false);
    EXPECT_EQ(Context->rgbAt(10, 10), "0000ff");
    EXPECT_EQ(Context->rgbAt(9, 10), "0000ff");
}

TEST_F(OpenGLDriverTest, ScaledImagesBlendOnlyWhenAColourIsTranslucent) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(4, 4, 0xFFFFFFFFu);
    const core::color opaque[4] = {
        core::color(0xFFFF0000u), core::color(0xFF00FF00u), core::color(0xFF0000FFu), core::color(0xFFFFFFFFu)};
    clear();
    // Upper left red, upper right green, lower left blue, lower right white.
    Driver->drawImageScaled2D(
        texture.get(), core::recti(0, 0, 40, 40), core::recti(0, 0, 4, 4), nullptr, opaque, false);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The colours change by 255 / 40, about 6.4 levels a pixel, and a pixel is sampled half a step
    // inside the corner. Red at (0, 0) loses about 3.2 levels along x and again along y, which the
    // tolerance of 8 covers.
    EXPECT_TRUE(isNear(Context->pixelAt(0, 0), 0xFF0000u, 8));
    EXPECT_TRUE(isNear(Context->pixelAt(39, 0), 0x00FF00u, 8));
    EXPECT_TRUE(isNear(Context->pixelAt(0, 39), 0x0000FFu, 8));
    EXPECT_TRUE(isNear(Context->pixelAt(39, 39), 0xFFFFFFu, 8));

    core::color translucent[4] = {opaque[0], opaque[1], opaque[2], opaque[3]};
    // An alpha of 0xFE is one step below opaque and sits in the third corner only, so testing just
    // the first colour, or testing with a coarse threshold, would leave blending off.
    translucent[2] = core::color(0xFE0000FFu);
    Driver->drawImageScaled2D(
        texture.get(), core::recti(0, 0, 40, 40), core::recti(0, 0, 4, 4), nullptr, translucent, false);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(OpenGLDriverTest, ImagesAreSampledNearestWhateverTheTextureWasSetTo) {
    // Red and blue side by side, filtered linearly since it was made.
    core::refptr<IVideoTexture> texture =
        makeTexture(2, 1, ColorFormat::A8R8G8B8, [](u32 x, u32) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    // Another texture is bound when the image call comes.
    core::refptr<IVideoTexture> other = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    clear();
    // GL filter settings go to whichever texture is bound. Drawing with the white texture first
    // means that a filter sent before the image's own texture is bound would miss it and leave it
    // linear.
    drawQuad(materialOf(EMT_SOLID, other.get()), core::rectf(0, 40, 4, 44));
    // Magnified, the texels keep their own colours up to the seam.
    Driver->drawImageScaled2D(
        texture.get(), core::recti(0, 0, 64, 8), core::recti(0, 0, 2, 1), nullptr, nullptr, false);
    // The seam is at x = 32 and the texel centres are at 16 and 48. Linear filtering would give
    // pixel 24 about (24.5 - 16) / 32 = 27 percent blue, so pure red proves nearest sampling.
    EXPECT_EQ(Context->rgbAt(24, 4), "ff0000");
    EXPECT_EQ(Context->rgbAt(40, 4), "0000ff");
}

TEST_F(OpenGLDriverTest, AnImageCallsClipRectangleLeavesTheDriversScissorAsItWas) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(4, 4, 0xFFFFFFFFu);
    clear();
    Driver->setMaterial(materialOf(EMT_SOLID));
    Driver->setClipRect(core::recti(0, 0, 32, 64));
    Driver->setClipRectEnabled(true);
    const core::recti imageClip(0, 0, 64, 8);
    Driver->drawImageScaled2D(
        texture.get(), core::recti(0, 0, 64, 64), core::recti(0, 0, 4, 4), &imageClip, nullptr, false);
    // Column 40 lies outside the driver's own rectangle, which ends at 32. White here shows that
    // the image's clip rectangle replaces that scissor for the call and is not intersected with
    // it.
    EXPECT_EQ(Context->rgbAt(40, 4), "ffffff");
    EXPECT_EQ(Context->rgbAt(40, 20), "000000");
    // The driver's own scissor holds again for what follows.
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    Driver->drawRectangle2D(core::color(0xFFFF0000u), core::recti(0, 16, 64, 24), nullptr);
    EXPECT_EQ(Context->rgbAt(20, 20), "ff0000");
    // The red rectangle spans columns 0 to 63, yet column 40 stays black: the restored scissor has
    // its old bounds of 0 to 32 as well as being switched on.
    EXPECT_EQ(Context->rgbAt(40, 20), "000000");
}

TEST_F(OpenGLDriverTest, ImageBatchesStopAtTheFirstInvalidSourceRectangle) {
    core::refptr<IVideoTexture> texture = makeTexture(32, 32, ColorFormat::A8R8G8B8, coordinateColour);
    core::array<core::recti> sources;
    sources.push_back(core::recti(0, 0, 8, 8));
    // Right and bottom (4, 4) lie before left and top (8, 8), which makes this the invalid entry.
    // The index list reaches it second, after the valid entry 2 and before the valid entry 0.
    sources.push_back(core::recti(8, 8, 4, 4));
    sources.push_back(core::recti(16, 16, 24, 24));
    core::array<s32> indices;
    indices.push_back(2);
    indices.push_back(1);
    indices.push_back(0);
    const core::recti clip(0, 0, 64, 64);
    clear(0xFF0000FFu);
    Driver->drawImageBatch2D(
        texture.get(), core::vector2di(4, 4), sources, indices, &clip, core::color(0xFFFFFFFFu), false);
    EXPECT_EQ(Context->pixelAt(4, 4), coordinateColour(16, 16) & 0xFFFFFFu);
    // Source 2 is 8 wide and fills columns 4 to 11. Had the batch skipped the bad entry and gone
    // on to the right with source 0, column 13 would show that piece's texels.
    EXPECT_EQ(Context->rgbAt(13, 4), "0000ff");
    // A clip rectangle was passed while the driver's own scissor was off, so the batch has to
    // leave the scissor test off again.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

TEST_F(OpenGLDriverTest, PrimitivesDrawInTheirColours) {
    clear();
    Driver->setMaterial(materialOf(EMT_SOLID));
    Driver->drawRectangle2D(core::color(0xFFFF0000u), core::recti(0, 0, 10, 10), nullptr);
    const core::recti clip(20, 0, 25, 64);
    // The rectangle runs from 15 to 30 but the clip only from 20 to 25, so column 17 stays black
    // and column 22 turns green.
    Driver->drawRectangle2D(core::color(0xFF00FF00u), core::recti(15, 0, 30, 10), &clip);
    Driver->drawGradientRectangle2D(core::recti(0, 20, 40, 40),
                                    core::color(0xFFFF0000u),
                                    core::color(0xFF00FF00u),
                                    core::color(0xFF0000FFu),
                                    core::color(0xFFFFFFFFu),
                                    nullptr);
    Driver->drawLine2D(core::vector2di(0, 50), core::vector2di(64, 50), core::color(0xFFFFFF00u));
    Driver->drawPixel(60, 60, core::color(0xFF00FFFFu));
    EXPECT_EQ(Context->rgbAt(5, 5), "ff0000");
    EXPECT_EQ(Context->rgbAt(17, 5), "000000");
    EXPECT_EQ(Context->rgbAt(22, 5), "00ff00");
    // With 40 columns and 20 rows, half a pixel costs about 3.2 levels across and 6.4 down.
    // Together that is nearly 10, hence a wider tolerance than a square of 40 would need.
    EXPECT_TRUE(isNear(Context->pixelAt(0, 20), 0xFF0000u, 16));
    EXPECT_TRUE(isNear(Context->pixelAt(39, 20), 0x00FF00u, 16));
    EXPECT_TRUE(isNear(Context->pixelAt(0, 39), 0x0000FFu, 16));
    EXPECT_TRUE(isNear(Context->pixelAt(39, 39), 0xFFFFFFu, 16));
    // A line or point on a pixel edge lights one of the pixels beside it.
    EXPECT_TRUE(Context->pixelAt(30, 49) == 0xFFFF00u || Context->pixelAt(30, 50) == 0xFFFF00u);
    // Position (60, 60) is the corner shared by these four pixels, and rasterizers may differ in
    // which one they pick. The sum must be exactly one: zero means a lost point, more means one
    // drawn too large.
    u32 pointPixels = 0;
    for (u32 y = 59; y <= 60; ++y)
        for (u32 x = 59; x <= 60; ++x)
            pointPixels += Context->pixelAt(x, y) == 0x00FFFFu ? 1 : 0;
    EXPECT_EQ(pointPixels, 1u);
}

TEST_F(OpenGLDriverTest, APrimitiveBetweenSpritesLeavesTheSpritesTextured) {
    core::refptr<IVideoTexture> texture = makeSolidTexture(4, 4, 0xFF00FF00u);
    const SVideoMaterial sprite = materialOf(EMT_SPRITE_COLOR_MODULATE, texture.get());
    clear();
    drawQuad(sprite, core::rectf(0, 0, 8, 8));
    Driver->drawRectangle2D(core::color(0xFFFF0000u), core::recti(10, 0, 20, 8), nullptr);
    // This material equals the one of the first sprite, so comparing materials alone finds nothing
    // to send. The driver must also remember that the untextured rectangle changed the GL state in
    // between.
    drawQuad(sprite, core::rectf(30, 0, 38, 8));
    EXPECT_EQ(Context->rgbAt(34, 4), "00ff00");
    // And an image call between them neither.
    core::refptr<IVideoTexture> blue = makeSolidTexture(4, 4, 0xFF0000FFu);
    Driver->drawImage2D(blue.get(), core::vector2di(40, 0));
    // Half alpha makes the blend state visible too: green at 0x80 over black gives 0x008000, while
    // a sprite drawn with blending left off would come out as full green.
    drawQuad(sprite, core::rectf(50, 0, 58, 8), 0x80FFFFFFu);
    EXPECT_TRUE(isNear(Context->pixelAt(54, 4), 0x008000u, 1));
}

TEST_F(OpenGLDriverTest, PointsAreDrawnFromTheFirstVerticesWhateverTheIndices) {
    SVideoMaterial material = materialOf(EMT_SOLID);
    material.thickness = 3.f;
    SVertex2D vertices[2];
    vertices[0].x = 10.5f;
    vertices[0].y = 10.5f;
    vertices[0].color = core::color(0xFFFF0000u);
    vertices[1].x = 40.5f;
    vertices[1].y = 40.5f;
    vertices[1].color = core::color(0xFF00FF00u);
    // Both indices name the second vertex. If they were used, the point at (10, 10) would never
    // appear and the other would be drawn twice.
    const u16 indices[2] = {1, 1};
    clear();
    Driver->setRenderMode2D();
    Driver->setMaterial(material);
    Driver->drawVertexPrimitiveList(
        vertices, 2, indices, 2, VertexType::Vertex2D, IndexWidth::Bits16, PrimitiveType::Points);
    // A thickness of 3 around 10.5 reaches from 9 to 12, which covers pixels 9, 10 and 11. Pixel
    // (11, 11) is lit only if the thickness became the point size.
    EXPECT_EQ(Context->rgbAt(10, 10), "ff0000");
    EXPECT_EQ(Context->rgbAt(11, 11), "ff0000");
    EXPECT_EQ(Context->rgbAt(40, 40), "00ff00");
}

TEST_F(OpenGLDriverTest, RefusesDrawsItCannotMake) {
    SVertex2D vertices[4];
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    test::LogRecorder log;
    Driver->beginFrame(true, true, core::color(0));
    Driver->setRenderMode2D();
    Driver->drawVertexPrimitiveList(
        vertices, 4, indices, 65536, VertexType::Vertex2D, IndexWidth::Bits16, PrimitiveType::Triangles);
    // The whole message is compared as it is spelled in the driver, so rewording it there means
    // changing this string as well.
    EXPECT_TRUE(log.contains(ELL_ERROR, "Could not draw triangles, too many primitives(65536), maxium is 65535."));
    // Without indices the vertices must last for every primitive.
    Driver->drawVertexPrimitiveList(
        vertices, 4, nullptr, 2, VertexType::Vertex2D, IndexWidth::Bits16, PrimitiveType::Triangles);
    EXPECT_EQ(log.count(ELL_ERROR, "the vertices run out"), 1u);
    Driver->drawVertexPrimitiveList(
        nullptr, 4, indices, 2, VertexType::Vertex2D, IndexWidth::Bits16, PrimitiveType::Triangles);
    // None of the three refused draws may count, including the one with null vertices. The
    // accepted draw afterwards adds its two triangles, so the counter is in primitives and not in
    // calls.
    EXPECT_EQ(Driver->getFramePrimitiveCount(), 0u);
    Driver->drawVertexPrimitiveList(
        vertices, 4, indices, 2, VertexType::Vertex2D, IndexWidth::Bits16, PrimitiveType::Triangles);
    EXPECT_EQ(Driver->getFramePrimitiveCount(), 2u);
}

TEST_F(OpenGLDriverTest, TheViewportPlacesDrawingInPartOfTheTarget) {
    core::refptr<IVideoTexture> white = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    clear();
    Driver->setViewPort(core::recti(32, 0, 64, 32));
    EXPECT_EQ(Driver->getViewPort(), core::recti(32, 0, 64, 32));
    // The whole target's quad lands in the viewport's top-right quarter.
    drawQuad(materialOf(EMT_SOLID, white.get()), core::rectf(0, 0, 64, 64));
    // GL counts viewport rows from the bottom, so the driver has to turn the top edge over: 64 -
    // 32 = 32. Without that the quad would land at the bottom right and pixel (40, 40) would be
    // white.
    EXPECT_EQ(Context->rgbAt(40, 10), "ffffff");
    EXPECT_EQ(Context->rgbAt(10, 10), "000000");
    EXPECT_EQ(Context->rgbAt(40, 40), "000000");
    // Cut to the target.
    Driver->setViewPort(core::recti(-10, -10, 100, 100));
    EXPECT_EQ(Driver->getViewPort(), core::recti(0, 0, 64, 64));
}

TEST_F(OpenGLDriverTest, TheScissorFollowsTheTargetDrawnInto) {
    core::refptr<IVideoTexture> white = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    core::refptr<IVideoTexture> target(Driver->addRenderTargetTexture(core::size2du(32, 32), 0));
    // Set before the switch as well as after it. (Clearing is scissored
    // too, so the scissor goes on once the target is cleared.)
    Driver->setClipRect(core::recti(0, 0, 8, 8));
    ASSERT_TRUE(Driver->setRenderTarget(target.get(), true, true, core::color(0xFF000000u)));
    Driver->setClipRectEnabled(true);
    drawQuad(materialOf(EMT_SOLID, white.get()), core::rectf(0, 0, 32, 32));
    // The rectangle was set while the 64 high screen was the target, where its GL rows are 56 to
    // 64. In a target 32 high those rows do not exist, so white here means it was worked out again
    // after the switch.
    EXPECT_EQ(Context->rgbAt(4, 4, 32), "ffffff");
    EXPECT_EQ(Context->rgbAt(12, 4, 32), "000000");
    EXPECT_EQ(Context->rgbAt(4, 12, 32), "000000");
    Driver->setClipRect(core::recti(24, 24, 32, 32));
    drawQuad(materialOf(EMT_SOLID, white.get()), core::rectf(0, 0, 32, 32));

    EXPECT_EQ(Context->rgbAt(28, 28, 32), "ffffff");
    EXPECT_EQ(Context->rgbAt(20, 28, 32), "000000");
    // The switch back to the screen clears it, and a scissor still on would limit that clear to
    // one corner and leave old pixels to be read below.
    Driver->setClipRectEnabled(false);
    ASSERT_TRUE(Driver->setRenderTarget(nullptr, true, true, core::color(0xFF000000u)));
    // On the screen the rectangle counts from the screen's top again.
    Driver->setClipRect(core::recti(0, 0, 8, 8));
    Driver->setClipRectEnabled(true);
    drawQuad(materialOf(EMT_SOLID, white.get()), core::rectf(0, 0, 64, 64));
    Driver->setClipRectEnabled(false);
    EXPECT_EQ(Context->rgbAt(4, 4), "ffffff");
    // Row 60 would be white if the rectangle's rows 0 to 8 were taken from the bottom, since those
    // are rows 56 to 63 from the top.
    EXPECT_EQ(Context->rgbAt(4, 60), "000000");
}

TEST_F(OpenGLDriverTest, ClipPlanesCutDrawingAndFollowTheirEquations) {
    core::refptr<IVideoTexture> white = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    const SVideoMaterial material = materialOf(EMT_SOLID, white.get());
    // Plane indices run from 0 to the maximum less one, so the maximum itself is the first index
    // to be refused.
    EXPECT_FALSE(Driver->setClipPlane(Driver->getExtensions().getMaxUserClipPlanes(), SClipPlane(), true));
    // Keep x >= 32.
    ASSERT_TRUE(Driver->setClipPlane(0, SClipPlane{core::vector3df(1.f, 0.f, 0.f), -32.f}, true));
    clear();
    drawQuad(material, core::rectf(0, 0, 64, 64));
    EXPECT_EQ(Context->rgbAt(40, 10), "ffffff");
    EXPECT_EQ(Context->rgbAt(20, 10), "000000");
    // A new equation for a plane that stays on applies at once.
    ASSERT_TRUE(Driver->setClipPlane(0, SClipPlane{core::vector3df(-1.f, 0.f, 0.f), 32.f}, true));
    clear();
    drawQuad(material, core::rectf(0, 0, 64, 64));
    EXPECT_EQ(Context->rgbAt(20, 10), "ffffff");
    EXPECT_EQ(Context->rgbAt(40, 10), "000000");
    Driver->enableClipPlane(0, false);
    clear();
    drawQuad(material, core::rectf(0, 0, 64, 64));
    EXPECT_EQ(Context->rgbAt(40, 10), "ffffff");
}

// A quad of 3D vertices facing the viewer (+z), drawn in the 2D projection.
void drawLitQuad(CVideoDriverOpenGL* driver, const SVideoMaterial& material, f32 z = 0.f) {
    SVertex3D vertices[4];
    const f32 corners[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    for (u32 i = 0; i < 4; ++i) {
        vertices[i].x = corners[i][0];
        vertices[i].y = corners[i][1];
        vertices[i].z = z;
        // With this normal a light travelling along -z meets the quad head on, so its diffuse
        // factor is 1. The white vertices then let the light's own colour through unchanged.
        vertices[i].nz = 1.f;
        vertices[i].color = core::color(0xFFFFFFFFu);
    }
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    driver->setRenderMode2D();
    driver->setMaterial(material);
    driver->drawVertexPrimitiveList(
        vertices, 4, indices, 2, VertexType::Vertex3D, IndexWidth::Bits16, PrimitiveType::Triangles);
}

TEST_F(OpenGLDriverTest, LightsColourLitMaterials) {
    SVideoMaterial lit = materialOf(EMT_SOLID);
    lit.lighting = true;
    clear();
    drawLitQuad(Driver.get(), lit);
    // No light and no ambient light: black.
    EXPECT_EQ(Context->rgbAt(32, 32), "000000");

    SLight light;
    light.type = ELT_DIRECTIONAL;
    light.direction = core::vector3df(0.f, 0.f, -1.f);
    light.diffuseColor = core::colorf(1.f, 0.5f, 0.f, 1.f);
    light.specularColor = core::colorf(0.f, 0.f, 0.f, 1.f);
    EXPECT_EQ(Driver->addLight(light), 0);
    drawLitQuad(Driver.get(), lit);
    // Half of 255 is 127.5, which may round to 0x7F or 0x80; hence the tolerance of 1. The ambient
    // light set next adds its half blue on top, and stays alone once the light is switched off.
    EXPECT_TRUE(isNear(Context->pixelAt(32, 32), 0xFF8000u, 1));

    Driver->setAmbientLight(core::colorf(0.f, 0.f, 0.5f, 1.f));
    drawLitQuad(Driver.get(), lit);
    EXPECT_TRUE(isNear(Context->pixelAt(32, 32), 0xFF8080u, 1));

    Driver->setLightEnabled(0, false);
    drawLitQuad(Driver.get(), lit);
    EXPECT_TRUE(isNear(Context->pixelAt(32, 32), 0x000080u, 1));
}

TEST_F(OpenGLDriverTest, LightsBeyondTheHardwareWaitForAFreeLight) {
    const u32 hardware = Driver->getMaxLightCount();
    for (u32 i = 0; i < hardware + 2; ++i)
        Driver->addLight(SLight());
    EXPECT_EQ(Driver->getLightCount(), hardware + 2);
    for (u32 i = 0; i < hardware; ++i)
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + i)) << i;
    // Switching one off hands its GL light to the first waiting one only.
    Driver->setLightEnabled(1, false);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + 1));
    Driver->setLightEnabled(2, false);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + 2));
    Driver->setLightEnabled(3, false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + 3));
    Driver->clearLights();
    EXPECT_EQ(Driver->getLightCount(), 0u);
    for (u32 i = 0; i < hardware; ++i)
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + i)) << i;
}

TEST_F(OpenGLDriverTest, FogBlendsTowardsItsColourWithDistance) {
    SVideoMaterial fogged = materialOf(EMT_SOLID);
    fogged.fogEnable = true;
    Driver->setFog(core::color(0xFFFF0000u), 1, 0.f, 100.f, 0.01f, true, false);
    clear();
    drawLitQuad(Driver.get(), fogged, -50.f);
    // A distance of 50 is halfway between the fog's 0 and 100, so white and red mix evenly: red
    // stays 255 while green and blue fall to 127.5.
    EXPECT_TRUE(isNear(Context->pixelAt(32, 32), 0xFF8080u, 2));
    fogged.fogEnable = false;
    drawLitQuad(Driver.get(), fogged, -50.f);
    // The fog set in the driver is still in force; the material's flag alone keeps it off this
    // draw.
    EXPECT_EQ(Context->rgbAt(32, 32), "ffffff");
}

TEST_F(OpenGLDriverTest, StencilShadowsDarkenWhereTheVolumeStands) {
    start(true);
    ASSERT_TRUE(Driver->hasFeature(EVDF_STENCIL_BUFFER));
    // The volume adds to what the stencil buffer already holds, so the buffer must start from zero
    // or the overlay would darken pixels outside the volume as well.
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    clear(0xFFFFFFFFu);
    Driver->setRenderMode3D();
    // One front-facing triangle over the left half: the z-pass volume
    // counts it once.
    const core::vector3df triangle[3] = {
        core::vector3df(-1.f, -1.f, 0.f), core::vector3df(-1.f, 1.f, 0.f), core::vector3df(0.f, 1.f, 0.f)};
    Driver->drawShadowVolume(triangle, 3, false);
    Driver->drawShadowOverlay(
        core::color(0xFF000000u), core::color(0xFF000000u), core::color(0xFF000000u), core::color(0xFF000000u));
    // Pixel (4, 4) is at about (-0.86, 0.86) in the triangle's coordinates, and at that height the
    // triangle reaches to about x = -0.07. Pixel (60, 60) is far outside it and keeps the white.
    EXPECT_EQ(Context->rgbAt(4, 4), "000000");
    EXPECT_EQ(Context->rgbAt(60, 60), "ffffff");
}

TEST_F(OpenGLDriverTest, RecordedDrawsNameTheMaterialTheyWereDrawnWith) {
    core::refptr<IVideoTexture> first = makeSolidTexture(2, 2, 0xFFFF0000u);
    core::refptr<IVideoTexture> second = makeSolidTexture(2, 2, 0xFF0000FFu);
    Driver->setRecordingDraws(true);
    clear();
    drawQuad(materialOf(EMT_SOLID, first.get()), core::rectf(0, 0, 4, 4));
    drawQuad(materialOf(EMT_TRANS_ALPHA_CHANNEL, second.get()), core::rectf(8, 0, 12, 4));
    const core::array<SRecordedDraw>& draws = Driver->getRecordedDraws();
    // The clear came after recording was switched on, so a size of two shows that it is not
    // recorded. Stopping here on a mismatch also protects the element accesses below.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].material.textureLayers[0].texture, first.get());
    EXPECT_EQ(draws[0].material.materialType, EMT_SOLID);
    EXPECT_EQ(draws[1].material.textureLayers[0].texture, second.get());
    EXPECT_EQ(draws[1].material.materialType, EMT_TRANS_ALPHA_CHANNEL);
    // What was drawn is still on the screen.
    EXPECT_EQ(Context->rgbAt(1, 1), "ff0000");
    EXPECT_EQ(Context->rgbAt(9, 1), "0000ff");
}

} // namespace
} // namespace qen
