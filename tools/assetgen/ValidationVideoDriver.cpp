/*
 * Stands in for a display driver by building textures that remember an image's size, format and
 * pitch but none of its pixels. The driver inherits the rest of its behaviour from the null
 * driver, with a fixed screen size, and overrides texture creation and the reported driver type.
 * Textures and driver both report OpenGL, so code comparing the two sees a match.
 */
#include "tools/assetgen/ValidationVideoDriver.h"

#include "video/CSoftwareImage.h"
#include "video/IVideoTexture.h"

namespace qen {
namespace assetgen {

namespace {

constexpr u32 ScreenWidth = 1024, ScreenHeight = 768, ColourBits = 32;

class CSizeOnlyTexture : public IVideoTexture {
public:
    // The values are copied, so the texture needs nothing from the image afterwards.
    explicit CSizeOnlyTexture(const CSoftwareImage& image)
        : Size(image.getSize()), Format(image.getColorFormat()), Pitch(image.getPitch()) {}

    // There is no pixel memory, so callers must expect null.
    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const core::size2du& getOriginalSize() const override { return Size; }
    const core::size2du& getSize() const override { return Size; }
    u32 getDriverType() const override { return EVDT_OPENGL; }
    ColorFormat getColorFormat() const override { return Format; }
    u32 getPitch() const override { return Pitch; }
    bool hasMipMaps() const override { return false; }
    void regenerateMipMaps() override {}
    bool isRenderTarget() const override { return false; }
    CSoftwareImage* getImage() const override { return nullptr; }
    void dropImage() override {}
    bool isFrameBufferObject() const override { return false; }
    void bindRenderTarget() override {}
    void unbindRenderTarget() override {}

private:
    core::size2du Size;
    ColorFormat Format;
    u32 Pitch;
};

} // namespace

CValidationVideoDriver::CValidationVideoDriver(IFileSystem* fileSystem)
    : CVideoDriverNull(fileSystem, core::size2du(ScreenWidth, ScreenHeight), ColourBits) {}

IVideoTexture* CValidationVideoDriver::createDeviceTexture(CSoftwareImage* image) {
    // No image gives no texture.
    return image ? new CSizeOnlyTexture(*image) : nullptr;
}

u32 CValidationVideoDriver::getDriverType() const { return EVDT_OPENGL; }

} // namespace assetgen
} // namespace qen
