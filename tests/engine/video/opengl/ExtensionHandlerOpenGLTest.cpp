/*
 * Checks how the driver learns what an OpenGL context can do and what it offers as a result. The
 * first tests feed version and extension texts to the handler by hand; those that load entry
 * points also need a real context. Control runs from scanning the extension string to loading
 * entry points, and only then do the feature queries hold. The fixture's tests look at the same
 * results through a running driver: its features, limits, name, start-up log and installed
 * renderers. Where the log is counted, the recorder has to exist before the step that writes to
 * it.
 */
#include "engine/video/opengl/OpenGLDriverFixture.h"
#include "support/LogRecorder.h"
#include "video/MaterialType.h"
#include "video/opengl/CExtensionHandlerOpenGL.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qen {
namespace {

using test::LogRecorder;
using test::OpenGLDriverTest;

// The result is the major number times 100 plus one minor digit: "1.21" gives 1 * 100 + 2 = 102,
// the same as "1.20". Versions can therefore be compared as plain numbers, and a null text gives
// 0.
TEST(ExtensionHandlerOpenGLTest, VersionTextsCountOnlyTheFirstDigitAfterThePoint) {
    struct Case {
        const c8* text;
        u16 version;
    };
    const Case cases[] = {
        {"2.1", 201},
        {"1.21", 102},
        {"1.5.8", 105},
        {"1.1", 101},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 405},
        {"1.20", 102},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CExtensionHandlerOpenGL::parseVersion(c.text), c.version) << (c.text ? c.text : "null");
}

TEST(ExtensionHandlerOpenGLTest, ExtensionNamesAreMatchedWholeAndExactly) {
    CExtensionHandlerOpenGL handler;
    // The last name has no trailing space and is still found; case and
    // unknown names count for nothing; a name given twice is one flag.
    handler.scanExtensionString(
        "GL_ARB_multitexture GL_arb_point_sprite GL_QEN_unknown GL_ARB_multitexture GL_EXT_fog GL_EXT_stencil_wrap");
    // Scanning only needs the string, so this test runs without a context.
    EXPECT_TRUE(handler.isPresent(KE_ARB_multitexture));
    EXPECT_TRUE(handler.isPresent(KE_EXT_stencil_wrap));
    EXPECT_FALSE(handler.isPresent(KE_ARB_point_sprite));
    // A prefix of a known name is not that name.
    EXPECT_FALSE(handler.isPresent(KE_EXT_fog_coord));
    // Every flag is counted, so a name that sets a wrong flag is noticed too. Six names go in and
    // two flags come out: one is repeated, one has the wrong case, one is unknown and one is only
    // a prefix.
    u32 present = 0;
    for (u32 i = 0; i < KnownExtensionCount; ++i)
        present += handler.isPresent(static_cast<KnownExtension>(i)) ? 1 : 0;
    EXPECT_EQ(present, 2u);
}

// A KnownExtension value is also the index of its name, so the enumeration and the list of names
// must change together. An entry added or moved in only one of them shifts the names after it. One
// past the end yields null.
TEST(ExtensionHandlerOpenGLTest, TheKnownListKeepsItsOrder) {
    EXPECT_EQ(KnownExtensionCount, 338);
    EXPECT_STREQ(CExtensionHandlerOpenGL::getExtensionName(0), "GL_3DFX_multisample");
    EXPECT_STREQ(CExtensionHandlerOpenGL::getExtensionName(KE_ARB_multitexture), "GL_ARB_multitexture");
    EXPECT_STREQ(CExtensionHandlerOpenGL::getExtensionName(KnownExtensionCount - 1), "GL_WIN_specular_fog");
    EXPECT_EQ(CExtensionHandlerOpenGL::getExtensionName(KnownExtensionCount), nullptr);
}

TEST(ExtensionHandlerOpenGLTest, AMissingExtensionLosesItsFeatureWithOneLine) {
    test::OpenGLTestContext context(8, 8);
    ASSERT_TRUE(context.isReady()) << context.getError();
    CExtensionHandlerOpenGL handler;
    // The text is made up and leaves out the framebuffer extension, whatever the context really
    // supports. The handler has to go by this text and not by which functions can be found.
    handler.scanExtensionString("GL_ARB_multitexture GL_ARB_texture_non_power_of_two");
    LogRecorder log;
    handler.loadEntryPoints(&context);
    EXPECT_FALSE(handler.queryFeature(EVDF_FRAME_BUFFER_OBJECT));
    EXPECT_FALSE(handler.hasFramebufferObjects());
    // The table entry is null and not just the feature flag false, so code that looks at the
    // pointer comes to the same answer as code that asks for the feature.
    EXPECT_EQ(handler.calls().framebuffers.genFramebuffers, nullptr);
    EXPECT_EQ(log.count("GL_EXT_framebuffer_object"), 1u);
    // Non-power-of-two textures bring no functions of their own, so the name in the string is
    // enough, and losing another extension does not take them away.
    EXPECT_TRUE(handler.queryFeature(EVDF_NON_POWER_OF_TWO_TEXTURES));
}

TEST(ExtensionHandlerOpenGLTest, AMissingEntryPointLosesItsWholeGroup) {
    test::OpenGLTestContext context(8, 8);
    ASSERT_TRUE(context.isReady()) << context.getError();
    // The context will deny having this one function, so the list must be filled before the entry
    // points are loaded. The extension itself is still announced in the string.
    context.Missing = {"glCheckFramebufferStatusEXT"};
    CExtensionHandlerOpenGL handler;
    handler.scanExtensionString("GL_EXT_framebuffer_object");
    LogRecorder log;
    handler.loadEntryPoints(&context);
    EXPECT_FALSE(handler.queryFeature(EVDF_FRAME_BUFFER_OBJECT));
    // Even the entry points that were found are cleared.
    EXPECT_EQ(handler.calls().framebuffers.genFramebuffers, nullptr);
    EXPECT_EQ(log.count(ELL_WARNING, "glCheckFramebufferStatusEXT"), 1u);
}

// The text up to the first space is put behind "OpenGL ", which drops the vendor's build number. A
// version without a space, such as "3.3", is taken whole.
TEST(ExtensionHandlerOpenGLTest, DriverNamesEndAtTheFirstSpaceOfTheVersion) {
    struct Case {
        const c8* version;
        const wchar_t* name;
    };
    const Case cases[] = {
        {"2.1 NVIDIA-7.2.9", L"OpenGL 2.1"},
        {"2.1 ATI-1.6.36", L"OpenGL 2.1"},
        {"3.3", L"OpenGL 3.3"},
        {"", L"OpenGL "},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(getOpenGLDriverName(c.version) == c.name) << c.version;
}

TEST(ExtensionHandlerOpenGLTest, WithoutAContextOwnerTheLibraryResolvesEntryPoints) {
    // The context must exist before the driver, which queries GL while it is created, and must
    // outlive it. Locals are destroyed in reverse order: first the target, then the driver, then
    // this context.
    test::OpenGLTestContext context(16, 16);
    ASSERT_TRUE(context.isReady()) << context.getError();
    SQENVideoParameters parameters;
    parameters.WindowSize = core::size2d<int>(16, 16);
    core::refptr<CVideoDriverOpenGL> driver(createVideoDriverOpenGL(parameters, nullptr, nullptr));
    EXPECT_TRUE(driver->hasFeature(EVDF_MULTITEXTURE));
    EXPECT_TRUE(driver->hasFeature(EVDF_FRAME_BUFFER_OBJECT));
    core::refptr<IVideoTexture> target(driver->addRenderTargetTexture(core::size2du(8, 8), 0));
    // A framebuffer object can only be made by calling the resolved functions, so this tests the
    // pointers themselves and not just the feature flags.
    EXPECT_TRUE(target && target->isFrameBufferObject());
    // The frame ends without an owner to show it.
    EXPECT_TRUE(driver->beginFrame(true, true, core::color(0)));
    EXPECT_TRUE(driver->endFrame());
    EXPECT_EQ(context.Flushes, 0u);
}

// --- The driver on Mesa -----------------------------------------------------------

TEST_F(OpenGLDriverTest, FindsTheVersionExtensionsAndLimitsOfTheContext) {
    const CExtensionHandlerOpenGL& extensions = Driver->getExtensions();
    EXPECT_GE(extensions.getVersion(), 201);
    EXPECT_GE(extensions.getShaderLanguageVersion(), 110);
    // The one limit compared for an exact value; the others are lower bounds because they vary
    // with the context.
    EXPECT_EQ(extensions.getMaxTextureUnits(), 4);
    EXPECT_GE(extensions.getMaxLights(), 8);
    EXPECT_GE(extensions.getMaxUserClipPlanes(), 6);
    EXPECT_GE(extensions.getMaxPointSize(), extensions.getMinPointSize());
    const u32 offered[] = {0,
                           2,
                           3,
                           4,
                           EVDF_AUTOMATIC_MIP_MAPS,
                           EVDF_ARB_VERTEX_PROGRAM,
                           EVDF_ARB_FRAGMENT_PROGRAM,
                           EVDF_GLSL,
                           20,
                           EVDF_NON_POWER_OF_TWO_TEXTURES,
                           EVDF_FRAME_BUFFER_OBJECT,
                           EVDF_VERTEX_BUFFER_OBJECT,
                           EVDF_MULTISAMPLING,
                           25};
    for (u32 feature : offered)
        EXPECT_TRUE(Driver->hasFeature(feature)) << feature;
    // 1000 shows that an unknown feature number is answered with false. The stencil buffer is
    // refused because the fixture's default start does not ask for one.
    const u32 refused[] = {1, EVDF_STENCIL_BUFFER, 7, 15, 19, 26, 1000};
    for (u32 feature : refused)
        EXPECT_FALSE(Driver->hasFeature(feature)) << feature;
}

TEST_F(OpenGLDriverTest, TheFeatureSwitchTurnsAnOfferedFeatureOff) {
    Driver->setFeatureEnabled(EVDF_FRAME_BUFFER_OBJECT, false);
    EXPECT_FALSE(Driver->hasFeature(EVDF_FRAME_BUFFER_OBJECT));
    // Switching the feature back on brings it back, so switching it off hides what was found at
    // start-up and does not erase it.
    Driver->setFeatureEnabled(EVDF_FRAME_BUFFER_OBJECT, true);
    EXPECT_TRUE(Driver->hasFeature(EVDF_FRAME_BUFFER_OBJECT));
}

TEST_F(OpenGLDriverTest, NamesItselfFromTheVersionAndReportsItsKind) {
    const core::stringw expected = getOpenGLDriverName(reinterpret_cast<const c8*>(glGetString(GL_VERSION)));
    EXPECT_TRUE(core::stringw(Driver->getName()) == expected);
    EXPECT_EQ(std::wcsncmp(Driver->getName(), L"OpenGL ", 7), 0);
    // "OpenGL " is 7 characters long, so the search starts right behind it. No further space may
    // follow, whatever the context's version text contains.
    EXPECT_EQ(std::wcschr(Driver->getName() + 7, L' '), nullptr);
    EXPECT_EQ(Driver->getDriverType(), static_cast<u32>(EVDT_OPENGL));
    EXPECT_EQ(Driver->getColorFormat(), ColorFormat::R8G8B8);
    EXPECT_EQ(Driver->getMaxPrimitiveCount(), 65535u);
    EXPECT_TRUE(Driver->getVendorInfo() == reinterpret_cast<const c8*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(Driver->getShaderServices(), static_cast<IShaderServices*>(Driver.get()));
    EXPECT_EQ(Driver->getMaxLightCount(), Driver->getExtensions().getMaxLights());
    GLint textureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    EXPECT_EQ(Driver->getMaxTextureSize(), static_cast<u32>(textureSize));
    EXPECT_GE(Driver->getMaxTextureSize(), 1024u);
}

TEST_F(OpenGLDriverTest, LogsWhatItFoundAtStartUp) {
    LogRecorder log;
    // The fixture's driver started before the recorder existed, so it has to be started again for
    // its messages to be caught.
    start();
    EXPECT_TRUE(log.has("Using renderer: OpenGL "));
    EXPECT_TRUE(log.contains(ELL_INFORMATION, "OpenGL driver version is 1.2 or better."));
    EXPECT_EQ(log.count(ELL_INFORMATION, "GLSL version: "), 1u);
    EXPECT_EQ(log.count(ELL_WARNING, ""), 0u);
    EXPECT_EQ(log.count(ELL_ERROR, ""), 0u);
}

TEST_F(OpenGLDriverTest, InstallsTheFixedFunctionRenderersAtTheirTypes) {
    // Types without a renderer keep their slot, so a material type can serve directly as the
    // index. Such a slot returns a null renderer and the name "null".
    EXPECT_EQ(Driver->getMaterialRendererCount(), 27u);
    for (s32 type = 0; type < 27; ++type) {
        EXPECT_EQ(Driver->getMaterialRenderer(static_cast<u32>(type)) != nullptr, hasOpenGLMaterialRenderer(type))
            << type;
        const c8* expected = hasOpenGLMaterialRenderer(type) ? getBuiltInMaterialTypeName(type) : "null";
        EXPECT_STREQ(Driver->getMaterialRendererName(static_cast<u32>(type)), expected) << type;
    }
    EXPECT_TRUE(Driver->getMaterialRenderer(EMT_SPRITE_COLOR_MODULATE)->isTransparent());
    EXPECT_FALSE(Driver->getMaterialRenderer(EMT_SOLID)->isTransparent());
}

TEST_F(OpenGLDriverTest, EndingAFrameFlushesTheContextOwner) {
    clear();
    EXPECT_TRUE(Driver->endFrame());
    // The driver shows a finished frame through the owner it was given, once per frame. Compare
    // the driver without an owner above, where the count stays at 0.
    EXPECT_EQ(Context->Flushes, 1u);
}

TEST_F(OpenGLDriverTest, WithoutMultitextureEntryPointsOneUnitIsUsed) {
    LogRecorder log;
    start(false, {"glActiveTextureARB"});
    EXPECT_FALSE(Driver->hasFeature(EVDF_MULTITEXTURE));
    EXPECT_EQ(log.count(ELL_WARNING, "glActiveTextureARB"), 1u);
    // Drawing still works on unit 0 alone.
    core::refptr<IVideoTexture> red = makeSolidTexture(4, 4, 0xFFFF0000u);
    clear();
    drawQuad(materialOf(EMT_SPRITE_COLOR_MODULATE, red.get()), core::rectf(0, 0, 16, 16));
    EXPECT_EQ(Context->rgbAt(8, 8), "ff0000");
}

} // namespace
} // namespace qen
