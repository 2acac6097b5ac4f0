/*
 * Turns texels of one colour transparent in a locked texture, and turns shader files or paths into
 * program texts for the material-adding methods. Both key methods check the format, lock, settle
 * on an A8R8G8B8 key, rewrite the texels in place and unlock. The shader calls form a chain: a
 * path method opens files and calls its file method, which reads the texts and calls the virtual
 * method that takes texts, so a derived driver that overrides the latter gets all three entry
 * points. The result of that last call travels back unchanged, with -1 also standing for a file
 * that could not be opened.
 */
#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "video/CVideoDriverNull.h"
#include "video/ColorFormat.h"
#include "video/IVideoTexture.h"
#include "video/ShaderProgramText.h"

#include <cstring>

// The null driver's colour keys and its reading of shader program files: the
// parts every driver inherits unchanged.

namespace qen {

namespace {

// The alpha bits of the two formats that can be keyed, A1R5G5B5 and A8R8G8B8. They are set in
// texel and key alike, so that a comparison depends on colour alone.
constexpr u16 OpaqueBit16 = 0x8000u;
constexpr u32 OpaqueBits32 = 0xFF000000u;

// The key in A1R5G5B5, alpha on.
u16 toKey16(core::color key) { return static_cast<u16>(OpaqueBit16 | pixel::A8R8G8B8toA1R5G5B5(key.value)); }

// Texels equal to the key (alpha forced on) become 0, the others opaque.
template <class Texel>
void keyRows(u8* pixels, u32 rows, u32 pitch, Texel opaque, Texel key) {
    // The count comes from the pitch, not the width, so texels in any row padding are rewritten
    // too. Bytes left over after the last whole texel stay as they are: a pitch of 10 with 4-byte
    // texels gives 2 texels and leaves 2 bytes.
    const u32 texelsPerRow = pitch / sizeof(Texel);
    for (u32 y = 0; y < rows; ++y) {
        // Widened before multiplying, so the offset of a late row in a large texture does not wrap
        // at 32 bits.
        u8* row = pixels + static_cast<size_t>(y) * pitch;
        for (u32 x = 0; x < texelsPerRow; ++x) {
            Texel texel;
            // Copied through memcpy because the pixels arrive as plain bytes, with no alignment
            // promised for Texel.
            std::memcpy(&texel, row + x * sizeof(Texel), sizeof(Texel));
            // The old alpha is lost here. With key 0xFFFF00FF, a texel 0x80FF00FF becomes
            // 0xFFFF00FF, matches and is stored as 0, while 0x80102030 is stored as 0xFF102030. A
            // texel that an earlier key set to 0 counts as opaque black in a later pass.
            texel = static_cast<Texel>(texel | opaque);
            texel = texel == key ? Texel(0) : texel;
            std::memcpy(row + x * sizeof(Texel), &texel, sizeof(Texel));
        }
    }
}

// The index counts texels, not bytes, from the start of the pixels.
template <class Texel>
Texel readTexel(const u8* pixels, size_t index) {
    Texel texel;
    std::memcpy(&texel, pixels + index * sizeof(Texel), sizeof(Texel));
    return texel;
}

// Reads the texture without a null test, so callers test the pointer first. A4R4G4B4 is refused
// although it has alpha bits, since keyRows is set up for just the two formats accepted here.
bool isColorKeyFormat(const IVideoTexture* texture) {
    const ColorFormat format = texture->getColorFormat();
    if (format == ColorFormat::A1R5G5B5 || format == ColorFormat::A8R8G8B8)
        return true;
    core::log(ELL_ERROR, "Error: Unsupported texture color format for making color key channel.");
    return false;
}

// On null the caller returns without unlocking; after any other result it owes the texture one
// unlock.
u8* lockForColorKey(IVideoTexture* texture) {
    u8* pixels = static_cast<u8*>(texture->lock(false));
    if (!pixels)
        core::log(ELL_ERROR, "Could not lock texture for making color key channel.");
    return pixels;
}

// Keys the locked texture with the key given in A8R8G8B8.
void applyKeyToLocked(IVideoTexture* texture, u8* pixels, u32 key32) {
    const u32 rows = texture->getSize().Height;
    const u32 pitch = texture->getPitch();
    // Whatever is not A1R5G5B5 is handled as 32-bit texels, which holds because callers have
    // passed isColorKeyFormat. A pitch shorter than one texel leaves the texture untouched.
    if (texture->getColorFormat() == ColorFormat::A1R5G5B5) {
        // Narrowing keeps the top five bits of a channel, so key 0x00FF00FF becomes 0xFC1F, and
        // keys that differ just in the low three bits of a channel select the same texels.
        if (pitch >= sizeof(u16))
            keyRows<u16>(pixels, rows, pitch, OpaqueBit16, toKey16(core::color(key32)));
    } else if (pitch >= sizeof(u32)) {
        keyRows<u32>(pixels, rows, pitch, OpaqueBits32, key32 | OpaqueBits32);
    }
}

// An empty text becomes null, so an empty program file looks the same to the receiver as no
// program. The pointer borrows from the array and is good only while that array lives unchanged.
const c8* textOrNull(const core::array<c8>& text) { return text.empty() ? nullptr : text.const_pointer(); }

} // namespace

// --- Colour keys ----------------------------------------------------------------------------

void CVideoDriverNull::applyColorKey(IVideoTexture* texture, core::color key) {
    // The null test must stay first, as the format check dereferences the texture.
    if (!texture || !isColorKeyFormat(texture))
        return;
    u8* pixels = lockForColorKey(texture);
    if (!pixels)
        return;
    applyKeyToLocked(texture, pixels, key.value);
    texture->unlock();
}

void CVideoDriverNull::applyColorKeyAt(IVideoTexture* texture, const core::vector2di& pixel) {
    if (!texture || !isColorKeyFormat(texture))
        return;
    u8* pixels = lockForColorKey(texture);
    if (!pixels)
        return;
    const core::size2du& size = texture->getSize();
    // The limits are exclusive: in a 64x32 texture (63, 31) is inside and (64, 0) is not. A
    // texture with a zero side has no valid pixel.
    const bool inside = pixel.x >= 0 && pixel.y >= 0 && static_cast<u32>(pixel.x) < size.Width &&
                        static_cast<u32>(pixel.y) < size.Height;
    // The pixel comes from the caller: one outside the texture names no key.
    if (!inside) {
        core::log(ELL_ERROR, "Color key pixel (%d, %d) lies outside the texture.", pixel.x, pixel.y);
        // The lock has already succeeded at this point, so this early return has to undo it.
        texture->unlock();
        return;
    }
    const size_t index = static_cast<size_t>(size.Width) * static_cast<u32>(pixel.y) + static_cast<u32>(pixel.x);
    u32 key32 = 0;
    // The key is read before any texel is rewritten. A 16-bit texel is widened and later narrowed
    // again without loss: channel value 17 becomes 140, and 140 >> 3 is 17 again. Its alpha does
    // not matter, being forced on before the comparison.
    if (texture->getColorFormat() == ColorFormat::A1R5G5B5)
        key32 = pixel::A1R5G5B5toA8R8G8B8(readTexel<u16>(pixels, index));
    else
        key32 = readTexel<u32>(pixels, index);
    applyKeyToLocked(texture, pixels, key32);
    texture->unlock();
}

// --- Shader materials -------------------------------------------------------------------------

s32 CVideoDriverNull::addShaderMaterial(const c8*, const c8*, IShaderConstantSetCallback*, s32, s32) {
    core::log(ELL_INFORMATION, "Shader materials not implemented yet in this driver, sorry.");
    return -1;
}

s32 CVideoDriverNull::addHighLevelShaderMaterial(
    const c8*, const c8*, u32, const c8*, const c8*, u32, IShaderConstantSetCallback*, s32, s32) {
    core::log(ELL_INFORMATION, "High level shader materials not available (yet) in this driver, sorry");
    return -1;
}

// Both arrays live until add returns, so the texts may be used during that call but not kept by
// pointer afterwards.
template <class AddTexts>
s32 CVideoDriverNull::addShaderFromFiles(IReadFile* vertexProgram, IReadFile* pixelProgram, AddTexts add) {
    const core::array<c8> vertexText = readProgramText(vertexProgram);
    // Reading starts at the beginning of each file, so one file may hold
    // both programs.
    const core::array<c8> pixelText = readProgramText(pixelProgram);
    return add(textOrNull(vertexText), textOrNull(pixelText));
}

// A null path means that program is absent and add receives a null file for it; a path that cannot
// be opened ends the whole call with -1. The files opened here are owned here and released once
// add returns, so add only borrows them.
template <class AddFiles>
s32 CVideoDriverNull::addShaderFromPaths(const c8* vertexPath, const c8* pixelPath, AddFiles add) {
    IReadFile* vertexFile = nullptr;
    IReadFile* pixelFile = nullptr;
    if (vertexPath) {
        // Without a file system a given path fails like a missing file, with the same warning.
        vertexFile = FileSystem ? FileSystem->openRead(core::stringw(vertexPath)) : nullptr;
        if (!vertexFile) {
            core::log(ELL_WARNING, "Could not open vertex shader program file: %s", vertexPath);
            return -1;
        }
    }
    if (pixelPath) {
        pixelFile = FileSystem ? FileSystem->openRead(core::stringw(pixelPath)) : nullptr;
        if (!pixelFile) {
            core::log(ELL_WARNING, "Could not open pixel shader program file: %s", pixelPath);
            // The vertex file may already be open when the pixel file fails, so its reference is
            // given back before leaving.
            if (vertexFile)
                vertexFile->releaseRef();
            return -1;
        }
    }
    const s32 result = add(vertexFile, pixelFile);
    if (vertexFile)
        vertexFile->releaseRef();
    if (pixelFile)
        pixelFile->releaseRef();
    return result;
}

s32 CVideoDriverNull::addShaderMaterialFromFiles(IReadFile* vertexProgram,
                                                 IReadFile* pixelProgram,
                                                 IShaderConstantSetCallback* callback,
                                                 s32 baseMaterial,
                                                 s32 userData) {
    // Capturing by reference is fine because the lambda runs before this method returns.
    return addShaderFromFiles(vertexProgram, pixelProgram, [&](const c8* vertexText, const c8* pixelText) {
        return addShaderMaterial(vertexText, pixelText, callback, baseMaterial, userData);
    });
}

s32 CVideoDriverNull::addShaderMaterialFromPaths(
    const c8* vertexPath, const c8* pixelPath, IShaderConstantSetCallback* callback, s32 baseMaterial, s32 userData) {
    // Goes through the file method instead of reading texts itself, so paths and files share one
    // way of reading programs.
    return addShaderFromPaths(vertexPath, pixelPath, [&](IReadFile* vertexFile, IReadFile* pixelFile) {
        return addShaderMaterialFromFiles(vertexFile, pixelFile, callback, baseMaterial, userData);
    });
}

s32 CVideoDriverNull::addHighLevelShaderMaterialFromFiles(IReadFile* vertexProgram,
                                                          const c8* vertexEntryName,
                                                          u32 vertexTarget,
                                                          IReadFile* pixelProgram,
                                                          const c8* pixelEntryName,
                                                          u32 pixelTarget,
                                                          IShaderConstantSetCallback* callback,
                                                          s32 baseMaterial,
                                                          s32 userData) {
    // Entry names and targets pass through untouched; just the two files are replaced by their
    // texts.
    return addShaderFromFiles(vertexProgram, pixelProgram, [&](const c8* vertexText, const c8* pixelText) {
        return addHighLevelShaderMaterial(vertexText,
                                          vertexEntryName,
                                          vertexTarget,
                                          pixelText,
                                          pixelEntryName,
                                          pixelTarget,
                                          callback,
                                          baseMaterial,
                                          userData);
    });
}

s32 CVideoDriverNull::addHighLevelShaderMaterialFromPaths(const c8* vertexPath,
                                                          const c8* vertexEntryName,
                                                          u32 vertexTarget,
                                                          const c8* pixelPath,
                                                          const c8* pixelEntryName,
                                                          u32 pixelTarget,
                                                          IShaderConstantSetCallback* callback,
                                                          s32 baseMaterial,
                                                          s32 userData) {
    return addShaderFromPaths(vertexPath, pixelPath, [&](IReadFile* vertexFile, IReadFile* pixelFile) {
        return addHighLevelShaderMaterialFromFiles(vertexFile,
                                                   vertexEntryName,
                                                   vertexTarget,
                                                   pixelFile,
                                                   pixelEntryName,
                                                   pixelTarget,
                                                   callback,
                                                   baseMaterial,
                                                   userData);
    });
}

} // namespace qen
