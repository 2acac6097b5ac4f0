/*
 * Splits one file into two JPEG streams and joins them into a single image. loadImage checks the
 * header, lays a bounded window over each stream, decodes colour and then alpha through
 * decodeJpegImage, and has mergeSeparateAlpha combine them. Both windows read through the same
 * file, so the colour stream is finished before the alpha stream is started.
 */
#include "video/codecs/CJpgaImageLoader.h"

#include "core/Log.h"
#include "core/io/CLimitReadFile.h"
#include "core/refptr.h"
#include "video/CSoftwareImage.h"
#include "video/ImageAlpha.h"
#include "video/codecs/CJpegImageCodec.h"

namespace qen {

bool CJpgaImageLoader::isLoadableExtension(const core::stringw& extension) const { return extension == L"jpga"; }

bool CJpgaImageLoader::isLoadableContent(IReadFile* file) const {
    u8 magic[4];
    return file && file->read(magic, sizeof(magic)) == static_cast<s32>(sizeof(magic)) &&
           core::readLE32(magic) == Magic;
}

CSoftwareImage* CJpgaImageLoader::loadImage(IReadFile* file, const SContentKey& key) const {
    if (!file)
        return nullptr;
    const core::stringw& name = file->getFileName();
    // The header is read at the current position but the parts are placed by absolute offset, so
    // the file must stand at its start.
    u8 header[HeaderSize];
    if (file->read(header, HeaderSize) != static_cast<s32>(HeaderSize)) {
        core::log(ELL_ERROR, L"Can't read the .jpga header: %ls", name.c_str());
        return nullptr;
    }
    const u32 version = core::readLE32(header + 4);
    const s64 alphaOffset = core::readLE32(header + 8);
    const s64 fileSize = file->getSize();
    if (version != Version) {
        core::log(ELL_WARNING, L"Unknown .jpga version %u: %ls", version, name.c_str());
        return nullptr;
    }
    // An offset of 400 in a 1000-byte file gives a 388-byte colour part and a 600-byte alpha part.
    // These bounds keep both lengths from going negative.
    if (alphaOffset < HeaderSize || alphaOffset > fileSize) {
        core::log(ELL_ERROR,
                  L"Damaged .jpga file, alpha offset %lld of %lld bytes: %ls",
                  static_cast<long long>(alphaOffset),
                  static_cast<long long>(fileSize),
                  name.c_str());
        return nullptr;
    }

    core::refptr<IReadFile> colourPart(new CLimitReadFile(file, HeaderSize, alphaOffset - HeaderSize, L"rgb.jpga"));
    core::refptr<IReadFile> alphaPart(new CLimitReadFile(file, alphaOffset, fileSize - alphaOffset, L"alpha.jpga"));
    // Both decoded images are temporary and get a default key; the caller's key goes to the merged
    // result.
    core::refptr<CSoftwareImage> colour(decodeJpegImage(colourPart.get(), SContentKey()));
    if (!colour)
        return nullptr;
    core::refptr<CSoftwareImage> alpha(decodeJpegImage(alphaPart.get(), SContentKey()));
    if (!alpha)
        return nullptr;
    CSoftwareImage* result = CSoftwareImage::create(key, ColorFormat::A8R8G8B8, colour.get());
    if (result)
        mergeSeparateAlpha(result, alpha.get(), name);
    return result;
}

} // namespace qen
