#pragma once

// A driver on a fresh offscreen context for each test, with helpers that
// build small textures and draw quads through the driver's quad batch.

#include "core/refptr.h"
#include "device/SQENDeviceParameters.h"
#include "support/OpenGLTestContext.h"
#include "video/CQuadBatch2D.h"
#include "video/CSoftwareImage.h"
#include "video/IVideoTexture.h"
#include "video/SVideoMaterial.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qen {
namespace test {

class OpenGLDriverTest : public ::testing::Test {
protected:
    static constexpr u32 Width = 64;
    static constexpr u32 Height = 64;

    void SetUp() override { start(); }

    // Makes the context and the driver; a test that wants another set-up
    // (missing entry points, a stencil buffer) calls it again.
    void start(bool stencil = false, const std::set<std::string>& missing = {}) {
        Driver = nullptr;
        Context.reset();
        Context = std::make_unique<OpenGLTestContext>(Width, Height, stencil);
        ASSERT_TRUE(Context->isReady()) << "no OpenGL context: " << Context->getError();
        Context->Missing = missing;
        SQENVideoParameters parameters;
        parameters.DriverType = SQENVideoParameters::EDT_OPENGL;
        parameters.WindowSize = core::size2d<int>(static_cast<int>(Width), static_cast<int>(Height));
        parameters.Bits = 32;
        parameters.Stencilbuffer = stencil;
        Driver = core::refptr<CVideoDriverOpenGL>(createVideoDriverOpenGL(parameters, nullptr, Context.get()));
    }

    void TearDown() override {
        // Nothing the driver sent may have been refused by OpenGL.
        if (Context && Context->isReady()) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
        Driver = nullptr;
        Context.reset();
    }

    // A texture of the size and format whose pixel (x, y) is colour(x, y).
    core::refptr<IVideoTexture>
    makeTexture(u32 width, u32 height, ColorFormat format, const std::function<u32(u32, u32)>& colour) {
        core::refptr<CSoftwareImage> image(CSoftwareImage::create(SContentKey(), format, core::size2du(width, height)));
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                image->setPixel(x, y, core::color(colour(x, y)));
        return core::refptr<IVideoTexture>(Driver->addTexture(image.get()));
    }

    core::refptr<IVideoTexture> makeSolidTexture(u32 width, u32 height, u32 argb) {
        return makeTexture(width, height, ColorFormat::A8R8G8B8, [argb](u32, u32) { return argb; });
    }

    // A material of the type over the texture, drawn unlit and sampled
    // nearest, so that pixels come out exact.
    static SVideoMaterial materialOf(s32 type, IVideoTexture* texture = nullptr) {
        SVideoMaterial material;
        material.materialType = type;
        material.lighting = false;
        material.layerCount = 1;
        material.textureLayers[0].texture = texture;
        material.textureLayers[0].bilinearFilter = false;
        return material;
    }

    // One quad through the batch over the pixel rectangle, the texture's
    // whole area mapped onto it unless other coordinates are given.
    void drawQuad(const SVideoMaterial& material,
                  const core::rectf& area,
                  u32 argb = 0xFFFFFFFFu,
                  const core::rectf& coords = core::rectf(0.f, 0.f, 1.f, 1.f),
                  f32 z = 0.f) {
        const core::vector2df corners[4] = {core::vector2df(area.x1, area.y1),
                                            core::vector2df(area.x2, area.y1),
                                            core::vector2df(area.x2, area.y2),
                                            core::vector2df(area.x1, area.y2)};
        const core::vector2df uv[4] = {core::vector2df(coords.x1, coords.y1),
                                       core::vector2df(coords.x2, coords.y1),
                                       core::vector2df(coords.x2, coords.y2),
                                       core::vector2df(coords.x1, coords.y2)};
        CQuadBatch2D* batch = Driver->getQuadBatch();
        batch->begin();
        batch->addQuad(&material, corners, z, uv, core::color(argb));
        batch->flush();
    }

    void clear(u32 argb = 0xFF000000u) { Driver->beginFrame(true, true, core::color(argb)); }

    std::unique_ptr<OpenGLTestContext> Context;
    core::refptr<CVideoDriverOpenGL> Driver;
};

} // namespace test
} // namespace qen
