/*
 * Decodes a file that is described by its last bytes, so loading starts at the end and works back.
 * loadImage parses the trailer, checks it, and hands each part to decodePart through a bounded
 * window on the same file. Colour comes first and is required; alpha is merged into it when
 * present and usable. The parts may decode to other pixel formats than the trailer names, so the
 * last step converts to that format before the margins are set.
 */
#include "video/codecs/CQimgImageLoader.h"

#include "core/Log.h"
#include "core/io/CLimitReadFile.h"
#include "core/refptr.h"
#include "video/CSoftwareImage.h"
#include "video/ImageAlpha.h"
#include "video/codecs/CJpegImageCodec.h"
#include "video/codecs/CPngImageCodec.h"

#include <new>

namespace qen {

namespace {

constexpr u32 RawHeaderSize = 8;

// Decides whether an alpha part is read at all, so a new format with alpha bits has to be listed
// here too.
bool hasAlphaChannel(ColorFormat format) {
    return format == ColorFormat::A1R5G5B5 || format == ColorFormat::A4R4G4B4 || format == ColorFormat::A8R8G8B8;
}

CSoftwareImage* decodeRawPart(ColorFormat format, IReadFile* part, const SContentKey& key) {
    const core::stringw& name = part->getFileName();
    u8 header[RawHeaderSize];
    if (part->read(header, RawHeaderSize) != static_cast<s32>(RawHeaderSize)) {
        core::log(ELL_WARNING, L"%ls RAW data size mismatch!", name.c_str());
        return nullptr;
    }
    const core::size2du size(core::readLE32(header), core::readLE32(header + 4));
    // A result of zero means the size is refused, which also stops the allocation below. An
    // accepted 64 x 32 A8R8G8B8 part needs 8192 bytes after its 8-byte header.
    const u64 bytes = CSoftwareImage::getAcceptedDataSize(format, size);
    if (bytes == 0) {
        core::log(ELL_ERROR,
                  L"Refused a raw image of %u x %u pixels in colour format %u: %ls",
                  size.Width,
                  size.Height,
                  static_cast<u32>(format),
                  name.c_str());
        return nullptr;
    }
    // Checked before allocating, so a damaged header cannot ask for memory
    // the part does not back with data.
    if (static_cast<u64>(part->getSize() - part->getPos()) < bytes) {
        core::log(ELL_WARNING, L"%ls RAW data size mismatch!", name.c_str());
        return nullptr;
    }
    u8* pixels = new (std::nothrow) u8[bytes];
    if (!pixels) {
        core::log(ELL_ERROR, L"Out of memory for a raw image: %ls", name.c_str());
        return nullptr;
    }
    if (part->read(pixels, static_cast<u32>(bytes)) != static_cast<s32>(bytes)) {
        core::log(ELL_WARNING, L"%ls RAW data size mismatch!", name.c_str());
        delete[] pixels;
        return nullptr;
    }
    // The buffer is not deleted on this path: it passes to the new image.
    return CSoftwareImage::create(key, format, size, pixels, true, true);
}

} // namespace

// Each field is picked from its fixed offset, so neither struct padding nor the host's byte order
// matters. The caller must supply all 32 bytes. For example, 03 01 at offset 26 gives version
// 0x0103.
SQimgTrailer SQimgTrailer::parse(const u8* bytes) {
    SQimgTrailer trailer;
    trailer.marginBeforeX = core::readLE16(bytes + 2);
    trailer.marginBeforeY = core::readLE16(bytes + 4);
    trailer.marginAfterX = core::readLE16(bytes + 6);
    trailer.marginAfterY = core::readLE16(bytes + 8);
    trailer.colourPartSize = core::readLE32(bytes + 16);
    trailer.alphaCodec = bytes[20];
    trailer.colourCodec = bytes[21];
    trailer.flag = bytes[22];
    trailer.colourFormat = core::readLE16(bytes + 24);
    trailer.version = core::readLE16(bytes + 26);
    trailer.magic = core::readLE32(bytes + 28);
    return trailer;
}

bool CQimgImageLoader::isLoadableExtension(const core::stringw& extension) const { return extension == L"qimg"; }

bool CQimgImageLoader::isLoadableContent(IReadFile* file) const {
    // The size test comes first so that the seek target cannot be negative. The file position is
    // moved, and loadImage does its own seek.
    u8 magic[4];
    return file && file->getSize() >= 4 && file->seek(file->getSize() - 4) &&
           file->read(magic, sizeof(magic)) == static_cast<s32>(sizeof(magic)) && core::readLE32(magic) == Magic;
}

// The format matters only to raw parts, since PNG and JPEG data determine their own. EPC_NONE has
// no case and ends in the error, so a colour part must name a real codec.
CSoftwareImage* CQimgImageLoader::decodePart(u32 codec, ColorFormat format, IReadFile* part, const SContentKey& key) {
    switch (codec) {
    case EPC_RAW:
        return decodeRawPart(format, part, key);
    case EPC_PNG:
        return decodePngImage(part, key);
    case EPC_JPEG:
        return decodeJpegImage(part, key);
    }
    core::log(ELL_ERROR, L"Unknown image codec %u: %ls", codec, part->getFileName().c_str());
    return nullptr;
}

CSoftwareImage* CQimgImageLoader::loadImage(IReadFile* file, const SContentKey& key) const {
    if (!file)
        return nullptr;
    const core::stringw& name = file->getFileName();
    const s64 fileSize = file->getSize();
    u8 bytes[SQimgTrailer::Size];
    if (fileSize < SQimgTrailer::Size || !file->seek(fileSize - SQimgTrailer::Size) ||
        file->read(bytes, SQimgTrailer::Size) != static_cast<s32>(SQimgTrailer::Size)) {
        core::log(ELL_ERROR, L"Can't read the .qimg trailer: %ls", name.c_str());
        return nullptr;
    }
    const SQimgTrailer trailer = SQimgTrailer::parse(bytes);
    // The cast accepts any 16-bit value; the format must not be used before isValidColorFormat has
    // passed it.
    const ColorFormat format = static_cast<ColorFormat>(trailer.colourFormat);
    const s64 partsEnd = fileSize - SQimgTrailer::Size;
    if (trailer.version > NewestVersion) {
        core::log(ELL_ERROR, L"Unknown .qimg version 0x%x: %ls", trailer.version, name.c_str());
        return nullptr;
    }
    if (!isValidColorFormat(format)) {
        core::log(ELL_ERROR, L"Unknown colour format %u in .qimg: %ls", trailer.colourFormat, name.c_str());
        return nullptr;
    }
    // A colour part that ends exactly at the trailer is allowed and leaves zero bytes for alpha.
    // In a 1032-byte file the parts end at 1000, so a colour size of 700 leaves 300 bytes of
    // alpha.
    if (trailer.colourPartSize > partsEnd) {
        core::log(ELL_ERROR, L"Damaged .qimg file, colour part of %u bytes: %ls", trailer.colourPartSize, name.c_str());
        return nullptr;
    }

    core::refptr<IReadFile> colourPart(new CLimitReadFile(file, 0, trailer.colourPartSize, L"rgb.qimg"));
    // The caller's key is given already here because this image may itself become the result.
    core::refptr<CSoftwareImage> colour(decodePart(trailer.colourCodec, format, colourPart.get(), key));
    if (!colour)
        return nullptr;

    if (trailer.alphaCodec != EPC_NONE && hasAlphaChannel(format)) {
        core::refptr<IReadFile> alphaPart(
            new CLimitReadFile(file, trailer.colourPartSize, partsEnd - trailer.colourPartSize, L"alpha.qimg"));
        core::refptr<CSoftwareImage> alpha(decodePart(trailer.alphaCodec, format, alphaPart.get(), key));
        // A null alpha image matches neither branch, so the load goes on with the colour part
        // alone.
        if (alpha && alpha->getSize() != colour->getSize()) {
            core::log(ELL_WARNING,
                      L"Alpha part of %u x %u pixels ignored for a %u x %u image: %ls",
                      alpha->getSize().Width,
                      alpha->getSize().Height,
                      colour->getSize().Width,
                      colour->getSize().Height,
                      name.c_str());
        } else if (alpha) {
            // The merge works on A8R8G8B8, whatever the colour part decoded to. This conversion
            // can fail, which is why colour is tested again before the merge and after the block.
            if (colour->getColorFormat() != ColorFormat::A8R8G8B8)
                colour = CSoftwareImage::create(key, ColorFormat::A8R8G8B8, colour.get());
            // An alpha part in a 16-bit format adds no alpha: the image stays
            // as opaque as its colour part.
            const ColorFormat alphaFormat = alpha->getColorFormat();
            if (colour && (alphaFormat == ColorFormat::R8G8B8 || alphaFormat == ColorFormat::A8R8G8B8))
                mergeSeparateAlpha(colour.get(), alpha.get(), name);
        }
    }
    if (!colour)
        return nullptr;

    // An image already in the right format is handed over without a copy, detach giving its
    // reference to the caller. An A1R5G5B5 file with an opaque PNG and a JPEG alpha part of the
    // same size goes from R8G8B8 to A8R8G8B8 for the merge, then to A1R5G5B5 here.
    CSoftwareImage* result =
        colour->getColorFormat() == format ? colour.detach() : CSoftwareImage::create(key, format, colour.get());
    // Margins are set last because they belong on the final image, which a conversion may have
    // just created. Version 0x0102 loads without them.
    if (result && trailer.version >= MarginsVersion)
        result->setMargins(trailer.marginBeforeX, trailer.marginBeforeY, trailer.marginAfterX, trailer.marginAfterY);
    return result;
}

} // namespace qen
