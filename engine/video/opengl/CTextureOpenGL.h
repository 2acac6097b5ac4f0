#pragma once

#include "core/math/Size2d.h"
#include "video/IVideoTexture.h"
#include "video/opengl/OpenGLHeaders.h"

namespace qen {

class CDepthTextureOpenGL;
class CVideoDriverOpenGL;

// The size a texture of an image of `size` gets: with requirePowerOfTwo each
// side becomes a power of two (the next one up when `larger`, else the one
// below), with requireSquare both sides the larger (or smaller) of the two,
// and a maxValue other than 0 caps each side.
core::size2du
textureSizeFor(const core::size2du& size, bool requirePowerOfTwo, bool requireSquare, bool larger, u32 maxValue);

// Swaps the rows of an image top for bottom: OpenGL counts rows from the
// bottom of what it draws into, images from the top.
void flipRows(u8* rows, u32 pitch, u32 height);

// How pixels of a colour format travel to and from OpenGL.
struct SGLPixelTransfer {
    GLint internalFormat = GL_RGBA;
    GLenum pixelFormat = GL_BGRA;
    GLenum pixelType = GL_UNSIGNED_BYTE;
};

// The transfer of a colour format on a context of the GL version (version
// × 100); false for a value that names no format.
bool getPixelTransfer(ColorFormat format, u16 glVersion, SGLPixelTransfer& transfer);

// A GL texture made from a software image by the OpenGL driver. Padded to
// powers of two (the image in the top-left corner, the rest transparent
// black) where the context needs it, in the format the driver's creation
// flags choose, with mip levels when the driver's CreateMipMaps flag was set.
// Keeps its source image (grabbed) unless the driver's DiscardImage flag was
// set; lock hands out a copy of the texels that the texture keeps until it
// is destroyed. Costs its pixels in video memory, counted by the driver.
// Does not hold its driver, which must outlive it.
class CTextureOpenGL : public IVideoTexture {
public:
    // A null image gives an empty texture without GL name.
    CTextureOpenGL(CSoftwareImage* image, CVideoDriverOpenGL* driver);
    ~CTextureOpenGL() override;

    CTextureOpenGL(const CTextureOpenGL&) = delete;
    CTextureOpenGL& operator=(const CTextureOpenGL&) = delete;

    // Rows top first, in the texture's colour format and size.
    void* lock(bool readOnly = false) override;
    void unlock() override;
    const core::size2du& getOriginalSize() const override { return ImageSize; }
    const core::size2du& getSize() const override { return TextureSize; }
    u32 getDriverType() const override;
    ColorFormat getColorFormat() const override { return Format; }
    u32 getPitch() const override;
    bool hasMipMaps() const override { return HasMipMaps; }
    // Rebuilds the mip levels from the kept image when OpenGL does not.
    void regenerateMipMaps() override;
    bool isRenderTarget() const override { return IsRenderTarget; }
    CSoftwareImage* getImage() const override { return Image; }
    void dropImage() override;
    bool isFrameBufferObject() const override { return false; }
    // A plain texture as render target draws into the frame buffer's
    // lower-left corner, which unbindRenderTarget copies into the texture.
    void bindRenderTarget() override;
    void unbindRenderTarget() override;

    GLuint getTextureName() const { return TextureName; }
    void setRenderTargetFlag(bool isRenderTarget) { IsRenderTarget = isRenderTarget; }

protected:
    // A texture without image of the size, for the render targets below.
    CTextureOpenGL(CVideoDriverOpenGL* driver, const core::size2du& size);
    // glTexImage2D of the bound texture's level in the creation formats.
    void defineLevel(GLint level, const core::size2du& size, const void* pixels);

    CVideoDriverOpenGL* Driver;
    core::size2du ImageSize;
    core::size2du TextureSize;
    ColorFormat Format = ColorFormat::A8R8G8B8;
    // How the texture's texels were created.
    SGLPixelTransfer Creation;
    GLuint TextureName = 0;
    bool HasMipMaps = false;
    bool IsRenderTarget = false;

private:
    void uploadImage();
    // The image as level 0 holds it: the texture's format and size.
    CSoftwareImage* makeUploadImage() const;
    void uploadMipLevels(const CSoftwareImage* levelZero);
    // Swaps the lock image's rows top for bottom (render targets hold their
    // rows bottom up).
    void flipLockImage();
    void readTexels(void* pixels) const;

    CSoftwareImage* Image = nullptr;
    CSoftwareImage* LockImage = nullptr;
    // Bytes counted in the driver's texture memory.
    u32 MemorySize = 0;
    bool AutomaticMipmapUpdate = false;
    bool ReadOnlyLock = false;
};

// A texture with a frame buffer object of its own to render into, and a depth
// attachment. Its colour format is A8R8G8B8 whatever its storage, which the
// format code of addRenderTargetTexture chooses (float codes 5 to 10, any
// other code 8-bit RGBA). Not counted in the texture memory.
class CRenderTargetTextureOpenGL : public CTextureOpenGL {
public:
    CRenderTargetTextureOpenGL(const core::size2du& size, CVideoDriverOpenGL* driver, u32 format);
    ~CRenderTargetTextureOpenGL() override;

    bool isFrameBufferObject() const override { return true; }
    void bindRenderTarget() override;
    void unbindRenderTarget() override;

    // Attaches the depth buffer (grabbed when the frame buffer is complete);
    // false, with the reason logged, when it is not.
    bool attachDepthTexture(CDepthTextureOpenGL* depth);

private:
    CDepthTextureOpenGL* DepthAttachment = nullptr;
    GLuint Framebuffer = 0;
};

// The depth buffer of a render target: a renderbuffer, or with useStencil a
// depth (and stencil) texture. Never sampled or bound as a colour target.
class CDepthTextureOpenGL : public CTextureOpenGL {
public:
    CDepthTextureOpenGL(const core::size2du& size, CVideoDriverOpenGL* driver, bool useStencil);
    ~CDepthTextureOpenGL() override;

    bool isFrameBufferObject() const override { return true; }
    void bindRenderTarget() override {}
    void unbindRenderTarget() override {}

    GLuint getDepthName() const { return DepthName; }
    GLuint getStencilName() const { return StencilName; }
    bool usesStencil() const { return UseStencil; }

private:
    GLuint DepthName = 0;
    GLuint StencilName = 0;
    bool UseStencil = false;
};

} // namespace qen
