#pragma once

// A video driver for tests that need textures without a window: the null
// driver, whose draws it records, plus textures held in memory. Shared by
// every test folder above the video library.

#include "core/Types.h"
#include "core/refptr.h"
#include "video/CSoftwareImage.h"
#include "video/CVideoDriverNull.h"
#include "video/IVideoTexture.h"

#include <cstring>
#include <vector>

namespace qen {
namespace test {

// A texture over a copy of an image's pixels, in the image's format. The
// texture size is the image size, or the next powers of two when asked, as
// hardware textures often are. Counts its instances and its locks; keeps the
// source image (grabbed) until dropImage (at once when the driver discards images).
class CMemoryTexture : public IVideoTexture {
public:
    static int& alive() {
        static int count = 0;
        return count;
    }

    CMemoryTexture(CSoftwareImage* image, bool powerOfTwo, bool renderTarget = false)
        : Image(image), Format(image->getColorFormat()), OriginalSize(image->getSize()), RenderTarget(renderTarget) {
        Image->grab();
        Size = powerOfTwo ? core::size2du(roundUp(OriginalSize.Width), roundUp(OriginalSize.Height)) : OriginalSize;
        Pitch = Size.Width * getBytesPerPixel(Format);
        Pixels.assign(static_cast<size_t>(Pitch) * Size.Height, 0);
        for (u32 y = 0; y < OriginalSize.Height; ++y)
            std::memcpy(&Pixels[static_cast<size_t>(y) * Pitch],
                        image->getData() + static_cast<size_t>(y) * image->getPitch(),
                        image->getPitch());
        ++alive();
    }
    ~CMemoryTexture() override {
        dropImage();
        --alive();
    }

    void* lock(bool) override {
        ++locks;
        return refuseLocks ? nullptr : Pixels.data();
    }
    void unlock() override { ++unlocks; }
    const core::size2du& getOriginalSize() const override { return OriginalSize; }
    const core::size2du& getSize() const override { return Size; }
    u32 getDriverType() const override { return EVDT_OPENGL; }
    ColorFormat getColorFormat() const override { return Format; }
    u32 getPitch() const override { return Pitch; }
    bool hasMipMaps() const override { return false; }
    void regenerateMipMaps() override {}
    bool isRenderTarget() const override { return RenderTarget; }
    CSoftwareImage* getImage() const override { return Image; }
    void dropImage() override {
        if (Image)
            Image->releaseRef();
        Image = nullptr;
    }
    bool isFrameBufferObject() const override { return false; }
    void bindRenderTarget() override {}
    void unbindRenderTarget() override {}

    // The texel at (x, y) as stored, for 16- and 32-bit formats.
    u32 texel(u32 x, u32 y) const {
        const u8* at = &Pixels[static_cast<size_t>(y) * Pitch + x * getBytesPerPixel(Format)];
        u32 value = 0;
        std::memcpy(&value, at, getBytesPerPixel(Format));
        return value;
    }

    std::vector<u8> Pixels;
    int locks = 0;
    int unlocks = 0;
    bool refuseLocks = false;

private:
    static u32 roundUp(u32 value) {
        u32 power = 1;
        while (power < value)
            power <<= 1;
        return power;
    }

    CSoftwareImage* Image;
    ColorFormat Format;
    core::size2du OriginalSize;
    core::size2du Size;
    u32 Pitch = 0;
    bool RenderTarget;
};

// The null driver with memory textures and a 2D mode that succeeds. It
// reports itself as a hardware driver (type 3), so that contents rebuild
// their textures when it arrives, and records its draws from the start.
class CMemoryVideoDriver : public CVideoDriverNull {
public:
    explicit CMemoryVideoDriver(const core::size2du& screenSize = core::size2du(800, 600),
                                IFileSystem* fileSystem = nullptr)
        : CVideoDriverNull(fileSystem, screenSize, 32) {
        setRecordingDraws(true);
    }

    IVideoTexture* createDeviceTexture(CSoftwareImage* image) override {
        ++textureRequests;
        if (!image || refuseTextures)
            return nullptr;
        auto* texture = new CMemoryTexture(image, powerOfTwoTextures);
        // As the OpenGL driver does, the texture keeps its copy of the
        // pixels alone when asked to.
        if (getTextureCreationFlag(ETCF_DISCARD_IMAGE))
            texture->dropImage();
        return texture;
    }
    bool setRenderMode2D() override { return true; }
    u32 getDriverType() const override { return driverType; }

    u32 driverType = EVDT_OPENGL;
    bool powerOfTwoTextures = false;
    bool refuseTextures = false;
    int textureRequests = 0;
};

} // namespace test
} // namespace qen
