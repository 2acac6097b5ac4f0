/*
 * Moves pixels between software images and OpenGL textures, and provides textures that can be
 * drawn into. A plain texture picks a size and format for its image, pads or converts the image to
 * match and uploads it; lock reads the texels into a lock image and unlock writes them back. A
 * render target is filled either by copying from the frame buffer or through a framebuffer object
 * with a depth buffer attached. OpenGL keeps rendered rows bottom first, so the lock image of a
 * render target is flipped on the way out and in.
 */
#include "video/opengl/CTextureOpenGL.h"

#include "core/Log.h"
#include "video/CSoftwareImage.h"
#include "video/opengl/CVideoDriverOpenGL.h"

#include <cstring>
#include <vector>

namespace qen {

namespace {

// The version from which packed pixel types (GL_UNSIGNED_INT_8_8_8_8_REV)
// exist.
constexpr u16 VersionWithPackedPixels = 102;
// Stops the doubling in powerOfTwoFor at the top bit: one more shift would give 0, which stays
// below the side and would loop for ever.
constexpr u32 LargestPowerOfTwo = 0x80000000u;

// Doubles from 1 until the side is reached, then steps back once if the smaller power is wanted
// and the side is not itself a power. For 300 the loop stops at 512, so larger gives 512 and
// otherwise 256; 256 gives 256 both ways. A side of 0 gives 1, or 0 when larger is false.
u32 powerOfTwoFor(u32 side, bool larger) {
    u32 power = 1;
    while (power < side && power < LargestPowerOfTwo)
        power <<= 1;
    if (!larger && power != side)
        power >>= 1;
    return power;
}

// Rows of `pitch` bytes: 4-byte alignment when every row starts on one.
GLint rowAlignment(u32 pitch) { return pitch % 4 == 0 ? 4 : 1; }

// OpenGL works out where each row starts from the width and this alignment, so it must agree with
// the pitch. Three R8G8B8 pixels at a pitch of 9 need 1; with 4 OpenGL would step 12 bytes a row
// and read the picture askew.
void setPixelStore(GLenum name, u32 pitch) { glPixelStorei(name, rowAlignment(pitch)); }

} // namespace

void flipRows(u8* rows, u32 pitch, u32 height) {
    // With a height of 0, height - 1 would wrap round to the largest u32 and the loop would run
    // far past the rows.
    if (height < 2)
        return;
    std::vector<u8> row(pitch);
    // Swaps pairs from the outside in: of 5 rows, 0 with 4, then 1 with 3, and row 2 stays where
    // it is.
    for (u32 top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::memcpy(row.data(), rows + top * pitch, pitch);
        std::memcpy(rows + top * pitch, rows + bottom * pitch, pitch);
        std::memcpy(rows + bottom * pitch, row.data(), pitch);
    }
}

// Rounds to powers of two, then squares, then limits. With the first two asked for, 300 x 200
// becomes 512 x 256 and then 512 x 512 if larger, or 256 x 128 and then 128 x 128 if not. Squaring
// copies one side to the other, so it keeps the powers of two.
core::size2du
textureSizeFor(const core::size2du& size, bool requirePowerOfTwo, bool requireSquare, bool larger, u32 maxValue) {
    core::size2du result = size;
    if (requirePowerOfTwo) {
        result.Width = powerOfTwoFor(size.Width, larger);
        result.Height = powerOfTwoFor(size.Height, larger);
    }
    if (requireSquare) {
        const u32 bigger = result.Width > result.Height ? result.Width : result.Height;
        const u32 smaller = result.Width < result.Height ? result.Width : result.Height;
        result.Width = result.Height = larger ? bigger : smaller;
    }
    // A limit of 0 means none.
    if (maxValue != 0) {
        result.Width = result.Width < maxValue ? result.Width : maxValue;
        result.Height = result.Height < maxValue ? result.Height : maxValue;
    }
    return result;
}

// Gives the storage format together with the client format and type that describe the same pixels
// in memory, so one table serves uploads and reads. On false the transfer is left untouched.
bool getPixelTransfer(ColorFormat format, u16 glVersion, SGLPixelTransfer& transfer) {
    switch (format) {
    case ColorFormat::A1R5G5B5:
        // In a _REV type the first component takes the lowest bits, so with GL_BGRA blue is lowest
        // and alpha is the top bit.
        transfer = {GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        return true;
    case ColorFormat::A4R4G4B4:
        transfer = {GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        return true;
    case ColorFormat::R5G6B5:
        // The same bits as GL_BGR with GL_UNSIGNED_SHORT_5_6_5_REV, which
        // not every implementation accepts.
        transfer = {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case ColorFormat::R8G8B8:
        transfer = {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE};
        return true;
    case ColorFormat::A8R8G8B8:
        // The packed type reads a 32-bit word with alpha in its top byte; the byte type reads B,
        // G, R, A in memory order, which is the same layout on a little-endian machine.
        transfer = {
            GL_RGBA,
            GL_BGRA,
            static_cast<GLenum>(glVersion >= VersionWithPackedPixels ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE)};
        return true;
    }
    return false;
}

// --- Plain textures ------------------------------------------------------------

CTextureOpenGL::CTextureOpenGL(CSoftwareImage* image, CVideoDriverOpenGL* driver)
    : Driver(driver), HasMipMaps(driver->getTextureCreationFlag(ETCF_CREATE_MIP_MAPS)) {
    // Without an image no texture name is made; unlock, readTexels and the destructor take a
    // TextureName of 0 as nothing to write, read or delete.
    if (!image)
        return;
    Image = image;
    Image->grab();
    glGenTextures(1, &TextureName);
    uploadImage();
    // Once the image is dropped regenerateMipMaps has no source and returns at once; lock does not
    // need it, since it reads from OpenGL.
    if (Driver->getTextureCreationFlag(ETCF_DISCARD_IMAGE))
        dropImage();
}

CTextureOpenGL::CTextureOpenGL(CVideoDriverOpenGL* driver, const core::size2du& size)
    : Driver(driver), ImageSize(size), TextureSize(size) {}

CTextureOpenGL::~CTextureOpenGL() {
    Driver->onTextureDestroyed(this);
    if (TextureName) {
        glDeleteTextures(1, &TextureName);
        Driver->uncountTextureMemory(MemorySize);
    }
    dropImage();
    if (LockImage)
        LockImage->releaseRef();
}

u32 CTextureOpenGL::getDriverType() const { return EVDT_OPENGL; }

// 0 until the first lock. The lock image then stays until the destructor, so the pitch can still
// be asked after unlock.
u32 CTextureOpenGL::getPitch() const { return LockImage ? LockImage->getPitch() : 0; }

void CTextureOpenGL::dropImage() {
    if (Image)
        Image->releaseRef();
    // Cleared so that the destructor's call does not release an image dropped earlier a second
    // time.
    Image = nullptr;
}

void CTextureOpenGL::uploadImage() {
    ImageSize = Image->getSize();
    if (ImageSize.Width == 0 || ImageSize.Height == 0) {
        core::log(ELL_ERROR, "Invalid size of image for OpenGL Texture.");
        return;
    }
    // Rounds up so that the whole image fits, and passes no limit: a texture that is too large is
    // refused below, not cut down. The refusal goes by the rounded size, so a side of 1100 counts
    // as 2048 where powers of two are required.
    TextureSize = textureSizeFor(ImageSize,
                                 !Driver->hasFeature(EVDF_NON_POWER_OF_TWO_TEXTURES),
                                 !Driver->hasFeature(EVDF_NON_SQUARE_TEXTURES),
                                 true,
                                 0);
    const u32 largest = Driver->getExtensions().getMaxTextureSize();
    if (TextureSize.Width > largest || TextureSize.Height > largest) {
        core::log(ELL_ERROR,
                  "Image of %u x %u pixels is larger than the largest OpenGL texture (%u a side).",
                  ImageSize.Width,
                  ImageSize.Height,
                  largest);
        TextureSize = core::size2du(0, 0);
        return;
    }
    Format = Driver->getTextureFormatFor(Image->getColorFormat());
    CSoftwareImage* upload = makeUploadImage();
    if (!upload)
        return;
    if (!getPixelTransfer(Format, Driver->getExtensions().getVersion(), Creation))
        core::log(ELL_ERROR, "Unsupported texture format: %u", static_cast<u32>(Format));

    Driver->bindTextureUnit(0, this);
    AutomaticMipmapUpdate = HasMipMaps && Driver->hasFeature(EVDF_AUTOMATIC_MIP_MAPS);
    // The flag has to be on before defineLevel sends level 0, because OpenGL rebuilds the chain
    // when level 0 changes. Without it the smaller levels are scaled here and sent ahead of level
    // 0, an order OpenGL allows.
    if (AutomaticMipmapUpdate) {
        glHint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    } else if (HasMipMaps) {
        uploadMipLevels(upload);
    }
    // OpenGL's default minifying filter needs mip levels; a texture without them would be
    // incomplete, so it gets GL_LINEAR.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, HasMipMaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    const core::size2du& size = upload->getSize();
    setPixelStore(GL_UNPACK_ALIGNMENT, upload->getPitch());
    defineLevel(0, size, upload->getData());
    // Counts level 0 and leaves the mip levels out; the destructor takes the same amount off
    // again. 256 rows at a pitch of 1024 count as 262144 bytes.
    MemorySize = size.Height * upload->getPitch();
    Driver->countTextureMemory(MemorySize);
    upload->releaseRef();
}

// The caller gets a reference to release whether the result is the image itself or a new one,
// hence the grab when size and format already match. Null when no new image could be made.
CSoftwareImage* CTextureOpenGL::makeUploadImage() const {
    if (TextureSize == ImageSize) {
        if (Image->getColorFormat() == Format) {
            Image->grab();
            return Image;
        }
        return CSoftwareImage::create(SContentKey(), Format, Image);
    }
    // Padded: the image unscaled in the top-left corner, the rest 0.
    CSoftwareImage* padded = CSoftwareImage::create(SContentKey(), Format, TextureSize);
    if (padded)
        Image->copyTo(padded, core::vector2di(0, 0));
    return padded;
}

void CTextureOpenGL::defineLevel(GLint level, const core::size2du& size, const void* pixels) {
    glTexImage2D(GL_TEXTURE_2D,
                 level,
                 Creation.internalFormat,
                 static_cast<GLsizei>(size.Width),
                 static_cast<GLsizei>(size.Height),
                 0,
                 Creation.pixelFormat,
                 Creation.pixelType,
                 pixels);
}

// Halves each side, holding it at 1, until both are 1: 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1 as
// levels 1 to 3. OpenGL needs the chain to go down to 1 x 1 before it counts the texture as
// complete.
void CTextureOpenGL::uploadMipLevels(const CSoftwareImage* levelZero) {
    u32 width = levelZero->getSize().Width;
    u32 height = levelZero->getSize().Height;
    if (width <= 1 && height <= 1)
        return;
    // Every level is scaled from level 0 itself, so the levels hold what
    // level 0 holds: the texture's format and padding.
    const u32 bytesPerPixel = getBytesPerPixel(Format);
    // Sized for level 0, which is larger than the levels written into it, so one buffer serves
    // them all.
    std::vector<u8> level(static_cast<size_t>(width) * height * bytesPerPixel);
    for (GLint index = 1; width > 1 || height > 1; ++index) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        const u32 pitch = width * bytesPerPixel;
        levelZero->copyToScaling(level.data(), static_cast<s32>(width), static_cast<s32>(height), Format, pitch);
        setPixelStore(GL_UNPACK_ALIGNMENT, pitch);
        defineLevel(index, core::size2du(width, height), level.data());
    }
}

void CTextureOpenGL::regenerateMipMaps() {
    if (AutomaticMipmapUpdate || !HasMipMaps || !Image || !TextureName)
        return;
    // A 1 x 1 image has no further levels; leaving here saves making an upload image for nothing.
    if (Image->getSize().Width <= 1 && Image->getSize().Height <= 1)
        return;
    CSoftwareImage* levelZero = makeUploadImage();
    if (!levelZero)
        return;
    Driver->bindTextureUnit(0, this);
    uploadMipLevels(levelZero);
    levelZero->releaseRef();
}

// --- Lock and unlock ---------------------------------------------------------------

void* CTextureOpenGL::lock(bool readOnly) {
    ReadOnlyLock = ReadOnlyLock || readOnly;
    // A plain texture changes only through unlock, so its copy stays true;
    // a render target's is read again every time.
    if (LockImage && !IsRenderTarget)
        return LockImage->getData();
    // Made at TextureSize, not ImageSize: a 300 x 200 image padded to 512 x 256 is locked with all
    // 512 x 256 pixels.
    if (!LockImage) {
        LockImage = CSoftwareImage::create(SContentKey(), Format, TextureSize);
        if (!LockImage)
            return nullptr;
    }
    readTexels(LockImage->getData());
    // Rendered rows arrive bottom first; the caller gets them top first.
    if (IsRenderTarget)
        flipLockImage();
    return LockImage->getData();
}

void CTextureOpenGL::unlock() {
    if (!LockImage)
        return;
    if (!ReadOnlyLock && TextureName) {
        SGLPixelTransfer transfer;
        getPixelTransfer(Format, Driver->getExtensions().getVersion(), transfer);
        Driver->bindTextureUnit(0, this);
        // Turned bottom first for OpenGL, then turned back after the upload, so that the pointer
        // lock returned still shows the rows top first.
        if (IsRenderTarget)
            flipLockImage();
        setPixelStore(GL_UNPACK_ALIGNMENT, LockImage->getPitch());
        glTexSubImage2D(GL_TEXTURE_2D,
                        0,
                        0,
                        0,
                        static_cast<GLsizei>(TextureSize.Width),
                        static_cast<GLsizei>(TextureSize.Height),
                        transfer.pixelFormat,
                        transfer.pixelType,
                        LockImage->getData());
        if (IsRenderTarget)
            flipLockImage();
    }
    ReadOnlyLock = false;
}

void CTextureOpenGL::readTexels(void* pixels) const {
    if (!TextureName)
        return;
    // Read in the texture's colour format whatever its storage (a float
    // render target included), so the lock image is always filled exactly.
    SGLPixelTransfer transfer;
    getPixelTransfer(Format, Driver->getExtensions().getVersion(), transfer);
    // Kept so that reading leaves the active unit's binding as it found it.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, TextureName);
    // Rows are written without gaps, whatever was set before: 3 pixels of R8G8B8 take 9 bytes,
    // where an alignment of 4 would make them 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, transfer.pixelFormat, transfer.pixelType, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

void CTextureOpenGL::flipLockImage() {
    flipRows(LockImage->getData(), LockImage->getPitch(), LockImage->getSize().Height);
}

// --- A plain texture as render target -------------------------------------------------

void CTextureOpenGL::bindRenderTarget() {
    // Drawing goes to the current frame buffer; the viewport confines it to the corner that
    // unbindRenderTarget copies.
    glViewport(0, 0, static_cast<GLsizei>(TextureSize.Width), static_cast<GLsizei>(TextureSize.Height));
}

void CTextureOpenGL::unbindRenderTarget() {
    Driver->bindTextureUnit(0, this);
    // Copies the lower-left TextureSize area of the frame buffer into level 0. It has to run
    // before that area is cleared or drawn over, since until then the picture exists only there.
    glCopyTexSubImage2D(GL_TEXTURE_2D,
                        0,
                        0,
                        0,
                        0,
                        0,
                        static_cast<GLsizei>(TextureSize.Width),
                        static_cast<GLsizei>(TextureSize.Height));
}

// --- Frame buffer object render targets ------------------------------------------------

namespace {

struct SRenderTargetFormat {
    // The render target passes defineLevel no pixels, so internalFormat is the part that decides
    // its storage.
    SGLPixelTransfer transfer;
    GLint minFilter;
};

// The storage of a render target by the format code of addRenderTargetTexture.
SRenderTargetFormat renderTargetFormatFor(u32 format) {
    // The float storages get GL_NEAREST; a code outside 5 to 10 falls back to 8 bits a channel
    // with GL_LINEAR. Neither filter asks for mip levels, which the constructor does not define.
    switch (format) {
    case 5:
        return {{GL_RGB16F_ARB, GL_RED, GL_FLOAT}, GL_NEAREST};
    case 6:
        return {{GL_RGB16F_ARB, GL_RGB, GL_FLOAT}, GL_NEAREST};
    case 7:
        return {{GL_RGBA16F_ARB, GL_RGBA, GL_FLOAT}, GL_NEAREST};
    case 8:
        return {{GL_RGB32F_ARB, GL_RED, GL_FLOAT}, GL_NEAREST};
    case 9:
        return {{GL_RGB32F_ARB, GL_RGB, GL_FLOAT}, GL_NEAREST};
    case 10:
        return {{GL_RGBA32F_ARB, GL_RGBA, GL_FLOAT}, GL_NEAREST};
    default:
        return {{GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}, GL_LINEAR};
    }
}

// Null for a status without a text of its own; attachDepthTexture then logs just its general
// lines.
const c8* framebufferStatusText(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        return "FBO has one or several incomplete image attachments";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        return "FBO missing an image attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        return "FBO has one or several image attachments with different dimensions";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        return "FBO has one or several image attachments with different internal formats";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        return "FBO has invalid draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        return "FBO has invalid read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        return "FBO format unsupported";
    default:
        return nullptr;
    }
}

} // namespace

CRenderTargetTextureOpenGL::CRenderTargetTextureOpenGL(const core::size2du& size,
                                                       CVideoDriverOpenGL* driver,
                                                       u32 format)
    : CTextureOpenGL(driver, size) {
    // Makes lock and unlock flip the rows, and makes lock read the texels again each time.
    IsRenderTarget = true;
    const SRenderTargetFormat storage = renderTargetFormatFor(format);
    Creation = storage.transfer;
    const SOpenGLEntryPoints::SFramebuffers& fbo = Driver->getExtensions().calls().framebuffers;
    fbo.genFramebuffers(1, &Framebuffer);
    fbo.bindFramebuffer(GL_FRAMEBUFFER_EXT, Framebuffer);
    glGenTextures(1, &TextureName);
    Driver->bindTextureUnit(0, this);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, storage.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null pixels reserve the storage and leave its contents undefined. Creation must be set and
    // the texture bound by now, and the level must exist before the framebuffer can be complete.
    defineLevel(0, size, nullptr);
    fbo.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, TextureName, 0);
    // Back to the default frame buffer, so that creating a target does not redirect later drawing.
    fbo.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
}

// Runs before the base destructor, so the framebuffer is deleted ahead of the colour texture
// attached to it.
CRenderTargetTextureOpenGL::~CRenderTargetTextureOpenGL() {
    if (DepthAttachment)
        DepthAttachment->releaseRef();
    if (Framebuffer)
        Driver->getExtensions().calls().framebuffers.deleteFramebuffers(1, &Framebuffer);
}

void CRenderTargetTextureOpenGL::bindRenderTarget() {
    if (Framebuffer)
        Driver->getExtensions().calls().framebuffers.bindFramebuffer(GL_FRAMEBUFFER_EXT, Framebuffer);
}

// Nothing is copied here, unlike in the base class, because the drawing went straight into the
// texture.
void CRenderTargetTextureOpenGL::unbindRenderTarget() {
    if (Framebuffer)
        Driver->getExtensions().calls().framebuffers.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
}

bool CRenderTargetTextureOpenGL::attachDepthTexture(CDepthTextureOpenGL* depth) {
    if (!depth)
        return false;
    const SOpenGLEntryPoints::SFramebuffers& fbo = Driver->getExtensions().calls().framebuffers;
    bindRenderTarget();
    // usesStencil also tells what getDepthName names: a texture with stencil, a renderbuffer
    // without. The two need different attach calls.
    if (depth->usesStencil()) {
        fbo.framebufferTexture2D(
            GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, depth->getStencilName(), 0);
        fbo.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depth->getDepthName(), 0);
    } else {
        fbo.framebufferRenderbuffer(
            GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, depth->getDepthName());
    }
    const GLenum status = fbo.checkFramebufferStatus(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) {
        // The reference is taken after the check, so a refused depth buffer gains no owner here.
        // The destructor gives it back.
        depth->grab();
        DepthAttachment = depth;
        unbindRenderTarget();
        return true;
    }
    if (const c8* reason = framebufferStatusText(status))
        core::log(ELL_ERROR, "%s", reason);
    core::log(ELL_ERROR, "FBO error");
    core::log(ELL_INFORMATION, "FBO incomplete");
    unbindRenderTarget();
    return false;
}

CDepthTextureOpenGL::CDepthTextureOpenGL(const core::size2du& size, CVideoDriverOpenGL* driver, bool useStencil)
    : CTextureOpenGL(driver, size), UseStencil(useStencil) {
    // TextureName stays 0, as the storage goes under DepthName, so the base destructor finds no
    // texture to delete.
    Creation = {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE};
    const GLsizei width = static_cast<GLsizei>(size.Width);
    const GLsizei height = static_cast<GLsizei>(size.Height);
    // DepthName holds a renderbuffer here and a texture further down; UseStencil is what later
    // picks the matching delete call.
    if (!UseStencil) {
        const SOpenGLEntryPoints::SFramebuffers& fbo = Driver->getExtensions().calls().framebuffers;
        fbo.genRenderbuffers(1, &DepthName);
        fbo.bindRenderbuffer(GL_RENDERBUFFER_EXT, DepthName);
        fbo.renderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, width, height);
        return;
    }
    // Bound directly, not through the driver's units, so the unit's
    // binding is put back afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glGenTextures(1, &DepthName);
    glBindTexture(GL_TEXTURE_2D, DepthName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The packed format keeps 24 bits of depth and 8 of stencil in one texture, so both names are
    // the same and both attachment points get it.
    if (Driver->getExtensions().isPresent(KE_EXT_packed_depth_stencil)) {
        glTexImage2D(GL_TEXTURE_2D,
                     0,
                     GL_DEPTH_STENCIL_EXT,
                     width,
                     height,
                     0,
                     GL_DEPTH_STENCIL_EXT,
                     GL_UNSIGNED_INT_24_8_EXT,
                     nullptr);
        StencilName = DepthName;
    } else {
        glTexImage2D(
            GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

CDepthTextureOpenGL::~CDepthTextureOpenGL() {
    if (UseStencil && DepthName)
        glDeleteTextures(1, &DepthName);
    else if (DepthName)
        Driver->getExtensions().calls().framebuffers.deleteRenderbuffers(1, &DepthName);
    // A shared name has already been deleted as DepthName above.
    if (StencilName && StencilName != DepthName)
        glDeleteTextures(1, &StencilName);
}

} // namespace qen
