/*
 * Turns shader source into materials through the driver, draws quads with them and reads the
 * pixels back, for ARB assembly programs first and GLSL after. Drawing calls into
 * CConstantsCallback, whose stored function sets the constants, so what a test expects of the
 * callback is checked after its drawQuad. Broken source is checked by the other outcome: type -1,
 * an unchanged renderer count and a line in the log. The fixture gives each test a new driver, so
 * material types and renderer counts do not carry over.
 */
#include "engine/video/opengl/OpenGLDriverFixture.h"
#include "support/LogRecorder.h"
#include "video/IShaderServices.h"
#include "video/MaterialType.h"
#include "video/opengl/CHighLevelShaderRendererOpenGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace qen {
namespace {

using test::isNear;
using test::LogRecorder;
using test::OpenGLDriverTest;

// Hands the services to the test's function before each draw.
class CConstantsCallback : public IShaderConstantSetCallback {
public:
    // The functions given here capture locals of the test by reference, so draws that use the
    // callback must happen before the test body ends.
    explicit CConstantsCallback(std::function<void(IMaterialRendererServices*)> set) : Set(std::move(set)) {}
    void onSetMaterial(const SVideoMaterial&) override { ++MaterialsSet; }
    // Records the call before running the function. Set must hold a function, as calling an empty
    // std::function throws.
    void onSetConstants(IMaterialRendererServices* services, s32 userData) override {
        LastUserData = userData;
        ++ConstantsSet;
        Set(services);
    }
    std::function<void(IMaterialRendererServices*)> Set;
    // The number given when the material was added, handed back by the driver; it tells a test
    // that the callback belongs to the right material.
    s32 LastUserData = 0;
    int MaterialsSet = 0;
    int ConstantsSet = 0;
};

// Does by hand what the fixed vertex stage would do: four dot products with the rows of the
// combined matrix, then the colour unchanged. It reads the matrix from OpenGL's state, so the
// callback need not supply it.
const c8* const PassThroughVertexProgram = "!!ARBvp1.0\n"
                                           "PARAM mvp[4] = { state.matrix.mvp };\n"
                                           "DP4 result.position.x, mvp[0], vertex.position;\n"
                                           "DP4 result.position.y, mvp[1], vertex.position;\n"
                                           "DP4 result.position.z, mvp[2], vertex.position;\n"
                                           "DP4 result.position.w, mvp[3], vertex.position;\n"
                                           "MOV result.color, vertex.color;\n"
                                           "END\n";

// The colour is program local parameter 2.
const c8* const ConstantColourFragmentProgram = "!!ARBfp1.0\n"
                                                "MOV result.color, program.local[2];\n"
                                                "END\n";

// Follows an ARB material from its registration to a drawn pixel, then leaves it for a built-in
// type to see that the OpenGL state is undone.
TEST_F(OpenGLDriverTest, ArbProgramsGetTheNextMaterialTypeAndTheirConstants) {
    const f32 colour[4] = {0.f, 1.f, 0.5f, 1.f};
    // Writes one vector of four floats starting at register 2, the one the fragment program reads.
    // A wrong start register would leave the drawn colour unset.
    core::refptr<CConstantsCallback> callback(new CConstantsCallback(
        [&](IMaterialRendererServices* services) { services->setPixelShaderConstant(colour, 2, 1); }));
    const u32 before = Driver->getMaterialRendererCount();
    const s32 type = Driver->getShaderServices()->addShaderMaterial(
        PassThroughVertexProgram, ConstantColourFragmentProgram, callback.get(), EMT_SOLID, 7);
    // The driver is new, so the first added material takes the first number after the built-in
    // types. This is an ASSERT because the number is used as an index below.
    ASSERT_EQ(type, BuiltInMaterialTypeCount);
    EXPECT_GT(Driver->getMaterialRendererCount(), before);
    EXPECT_STREQ(Driver->getMaterialRendererName(static_cast<u32>(type)), "");
    // The next one follows it.
    const s32 second = Driver->addShaderMaterial(nullptr, ConstantColourFragmentProgram, callback.get(), EMT_SOLID, 8);
    EXPECT_EQ(second, type + 1);

    clear();
    drawQuad(materialOf(type), core::rectf(0, 0, 16, 16));
    // The constant (0, 1, 0.5, 1) becomes 0x00FF80. Half of 255 is 127.5, which may round to 127
    // or 128, hence the tolerance of 1.
    EXPECT_TRUE(isNear(Context->pixelAt(8, 8), 0x00FF80u, 1));
    EXPECT_EQ(callback->LastUserData, 7);
    // Constants may be set more than once for a draw, so this is a lower bound, while the material
    // itself must be announced exactly once.
    EXPECT_GE(callback->ConstantsSet, 1);
    EXPECT_EQ(callback->MaterialsSet, 1);

    // Leaving the type switches the programs off again.
    drawQuad(materialOf(EMT_SPRITE_COLOR_MODULATE), core::rectf(0, 0, 16, 16), 0xFFFF0000u);
    // The quad's own red must come through. Were the fragment program still active, the pixel
    // would keep the constant's green.
    EXPECT_EQ(Context->rgbAt(8, 8), "ff0000");
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
}

// The vertex program is valid and the fragment program names something undeclared, so failure of
// one half must refuse the whole material: no type is given out and no renderer is left behind.
TEST_F(OpenGLDriverTest, AnArbProgramThatFailsLogsWhereAndWhy) {
    LogRecorder log;
    const u32 before = Driver->getMaterialRendererCount();
    const s32 type = Driver->addShaderMaterial(
        PassThroughVertexProgram, "!!ARBfp1.0\nMOV result.color, nonsense;\nEND\n", nullptr, EMT_SOLID, 0);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(Driver->getMaterialRendererCount(), before);
    ASSERT_EQ(log.count(ELL_INFORMATION, "Pixel shader compilation failed at position "), 1u);
    // The position and the implementation's own text follow.
    for (const std::string& line : log.Lines) {
        if (line.find("Pixel shader compilation failed") != std::string::npos) {
            // Skips the colon and the line break and asks for at least two more characters, since
            // the text itself differs between OpenGL implementations.
            EXPECT_GT(line.size(), line.find(":\n") + 3) << line;
        }
    }
}

// Names belong to a particular GLSL program, and the driver itself has none to look them up in.
// Both setters must return false and log the same wording, so the line is counted twice.
TEST_F(OpenGLDriverTest, NamedConstantsOnTheDriverItselfAreRefused) {
    LogRecorder log;
    const f32 value[4] = {};
    EXPECT_FALSE(Driver->setPixelShaderConstant("colour", value, 4));
    EXPECT_FALSE(Driver->setVertexShaderConstant("colour", value, 4));
    EXPECT_EQ(log.count(ELL_INFORMATION, "Please call services->setPixelShaderConstant()"), 2u);
}

// ftransform gives the same position as the fixed vertex stage, so a quad lands on the pixels it
// would cover without a shader.
const c8* const FixedVertexShader = "void main() {\n"
                                    "    gl_Position = ftransform();\n"
                                    "    gl_FrontColor = gl_Color;\n"
                                    "}\n";

// tint[1] times `scale` times the texture on the sampler `second`.
const c8* const TintFragmentShader = "uniform vec3 tint[2];\n"
                                     "uniform float scale;\n"
                                     "uniform sampler2D second;\n"
                                     "void main() {\n"
                                     "    gl_FragColor = vec4(tint[1] * scale, 1.0) * texture2D(second, vec2(0.5));\n"
                                     "}\n";

// Sets a vector array, a single float and a sampler by name, and arranges the values so that a
// mistake in any of them changes the drawn colour.
TEST_F(OpenGLDriverTest, GlslMaterialsSetUniformsOfEveryKind) {
    ASSERT_TRUE(Driver->hasFeature(EVDF_GLSL));
    core::refptr<IVideoTexture> red = makeSolidTexture(2, 2, 0xFFFF0000u);
    core::refptr<IVideoTexture> white = makeSolidTexture(2, 2, 0xFFFFFFFFu);
    // Both start as true. If the callback were not run, missing would stay true and the check
    // after the draw would fail.
    bool found = true;
    bool missing = true;
    core::refptr<CConstantsCallback> callback(new CConstantsCallback([&](IMaterialRendererServices* services) {
        // Seven floats make two whole vectors; the seventh is left over.
        const f32 tint[7] = {9.f, 9.f, 9.f, 0.5f, 1.f, 0.f, 9.f};
        const f32 scale = 1.f;
        // The sampler takes unit 1 as the value 1, not as a float's bits.
        const f32 unit = 1.f;
        // The && stops at the first refusal, leaving later uniforms unset. scale is set through
        // the vertex call although the fragment shader declares it: a linked GLSL program has one
        // set of uniforms for both stages.
        found = services->setPixelShaderConstant("tint[0]", tint, 7) &&
                services->setVertexShaderConstant("scale", &scale, 1) &&
                services->setPixelShaderConstant("second", &unit, 1);
        missing = services->setPixelShaderConstant("absent", &scale, 1);
    }));
    const s32 type = Driver->addHighLevelShaderMaterial(
        FixedVertexShader, "main", 0, TintFragmentShader, "main", 0, callback.get(), EMT_SOLID, 0);
    ASSERT_GE(type, BuiltInMaterialTypeCount);
    // Red sits on unit 0 and white on unit 1. A sampler left on unit 0 would multiply the tint by
    // red and give 0x800000 instead of the expected colour.
    SVideoMaterial material = materialOf(type, red.get());
    // The second layer has to be counted in, or its texture would not belong to the material.
    material.layerCount = 2;
    material.textureLayers[1].texture = white.get();
    clear();
    drawQuad(material, core::rectf(0, 0, 16, 16));
    EXPECT_TRUE(found);
    EXPECT_FALSE(missing);
    // tint[1] is (0.5, 1, 0), floats 3 to 5 of the array; times scale 1 and white this is
    // 0x80FF00. Using tint[0] would saturate all three channels, as its values are 9.
    EXPECT_TRUE(isNear(Context->pixelAt(8, 8), 0x80FF00u, 1));

    const auto* renderer =
        dynamic_cast<const CHighLevelShaderRendererOpenGL*>(Driver->getMaterialRenderer(static_cast<u32>(type)));
    ASSERT_NE(renderer, nullptr);
    // The program's own uniforms, by the names OpenGL gives them (built-in
    // ones such as the fixed matrices may come along).
    std::set<std::string> names;
    // The names go into a set of standard strings, which makes the check below independent of the
    // order in which OpenGL lists the uniforms.
    for (const CHighLevelShaderRendererOpenGL::SUniformInfo& uniform : renderer->getUniforms())
        names.insert(uniform.name.c_str());
    for (const char* name : {"tint[0]", "scale", "second"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

// GLSL has no numbered registers, so setting constants by register must be refused while the draw
// itself goes on.
TEST_F(OpenGLDriverTest, GlslRegisterConstantsAreRefusedWithALine) {
    LogRecorder log;
    const f32 value[4] = {};
    core::refptr<CConstantsCallback> callback(new CConstantsCallback([&](IMaterialRendererServices* services) {
        services->setVertexShaderConstant(value, 0, 1);
        services->setPixelShaderConstant(value, 0, 1);
        EXPECT_EQ(services->getVideoDriver(), Driver.get());
    }));
    // Null vertex source and null entry point names are both accepted here.
    const s32 type = Driver->addHighLevelShaderMaterial(
        nullptr, nullptr, 0, "void main() { gl_FragColor = vec4(1.0); }", nullptr, 0, callback.get(), EMT_SOLID, 0);
    ASSERT_GE(type, 0);
    clear();
    drawQuad(materialOf(type), core::rectf(0, 0, 16, 16));
    // Only a fragment shader: the fixed vertex stage still places the quad.
    EXPECT_EQ(Context->rgbAt(8, 8), "ffffff");
    // x = 20 lies outside the quad's 16 pixels. Black there shows that the quad was placed by the
    // matrices and did not fill the screen.
    EXPECT_EQ(Context->rgbAt(20, 8), "000000");
    // The two setters word their refusals differently, so finding both texts shows that both calls
    // were refused.
    EXPECT_TRUE(log.has("Cannot set constant, please use high level shader call instead."));
    EXPECT_TRUE(log.has("Cannot set constant, use high level shader call."));
    const auto* renderer =
        dynamic_cast<const CHighLevelShaderRendererOpenGL*>(Driver->getMaterialRenderer(static_cast<u32>(type)));
    ASSERT_NE(renderer, nullptr);
    // The shader declares no uniforms, and without a vertex shader no built-in matrix is used
    // either, so the list is empty.
    EXPECT_EQ(renderer->getUniforms().size(), 0u);
}

// The first case lacks a semicolon and fails to compile. The second compiles, but has no main,
// which shows up when the program is linked.
TEST_F(OpenGLDriverTest, GlslThatFailsLogsTheShadersOwnLog) {
    struct Case {
        const char* name;
        const c8* vertex;
        const c8* pixel;
        const char* message;
    };
    const Case cases[] = {
        {"compile", FixedVertexShader, "void main() { gl_FragColor = vec4(1.0) }", "GLSL shader failed to compile"},
        {"link",
         FixedVertexShader,
         "void notMain() { gl_FragColor = vec4(1.0); }",
         "GLSL shader program failed to link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so that the first case's lines cannot satisfy the second.
        LogRecorder log;
        const u32 before = Driver->getMaterialRendererCount();
        EXPECT_EQ(Driver->addHighLevelShaderMaterial(c.vertex, nullptr, 0, c.pixel, nullptr, 0, nullptr, EMT_SOLID, 0),
                  -1);
        EXPECT_EQ(Driver->getMaterialRendererCount(), before);
        EXPECT_TRUE(log.contains(ELL_INFORMATION, c.message));
        // The line after the message is the implementation's log.
        ASSERT_GE(log.Lines.size(), 2u);
        // Searching without the first letter matches both "Error" and "error", as implementations
        // differ in their spelling.
        EXPECT_NE(log.Lines.back().find("rror"), std::string::npos) << log.Lines.back();
    }
}

TEST_F(OpenGLDriverTest, WithoutGlslShaderMaterialsMakeNothingAndSayNothing) {
    // Switched off before the recorder exists, so a line logged by the switch itself would not
    // count. The source below is valid; the missing feature is the sole reason for -1.
    Driver->setFeatureEnabled(EVDF_GLSL, false);
    LogRecorder log;
    EXPECT_EQ(Driver->addHighLevelShaderMaterial(
                  FixedVertexShader, nullptr, 0, TintFragmentShader, nullptr, 0, nullptr, EMT_SOLID, 0),
              -1);
    EXPECT_TRUE(log.Lines.empty());
}

} // namespace
} // namespace qen
