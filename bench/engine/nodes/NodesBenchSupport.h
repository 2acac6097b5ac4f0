#pragma once

// Pieces the content-node benchmarks share.

#include "video/IVideoTexture.h"

namespace qen {
namespace bench {

// A driver texture of a fixed size that holds no pixels: sprites, text and
// particles only read its size.
class SizeOnlyTexture : public IVideoTexture {
public:
    explicit SizeOnlyTexture(const core::size2du& size) : Size(size) {}
    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const core::size2du& getOriginalSize() const override { return Size; }
    const core::size2du& getSize() const override { return Size; }
    u32 getDriverType() const override { return 0; }
    ColorFormat getColorFormat() const override { return ColorFormat::A8R8G8B8; }
    u32 getPitch() const override { return 0; }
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
};

} // namespace bench
} // namespace qen
