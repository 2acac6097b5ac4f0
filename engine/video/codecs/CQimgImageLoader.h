#pragma once

#include "core/Types.h"
#include "video/ColorFormat.h"
#include "video/codecs/IImageLoader.h"

namespace qen {

// The 32 bytes that end a .qimg file (little-endian), as far as the engine
// reads them.
struct SQimgTrailer {
    static constexpr u32 Size = 32;

    // From the file's last 32 bytes.
    static SQimgTrailer parse(const u8* bytes);

    u16 marginBeforeX = 0;
    u16 marginBeforeY = 0;
    u16 marginAfterX = 0;
    u16 marginAfterY = 0;
    // The colour part starts at offset 0; the alpha part follows it and runs
    // to the trailer.
    u32 colourPartSize = 0;
    u8 alphaCodec = 0;
    u8 colourCodec = 0;
    u8 flag = 0;
    u16 colourFormat = 0;
    u16 version = 0;
    u32 magic = 0;
};

// The engine's packed image: a colour part and an optional alpha part, each
// raw pixels, a PNG or a JPEG, then the trailer with the image's colour
// format and margins. Cost: one decode per part plus up to two conversions.
class CQimgImageLoader : public IImageLoader {
public:
    // The last u32: "GMIQ" in the file, the code 'QIMG'.
    static constexpr u32 Magic = 0x51494D47u;
    static constexpr u16 NewestVersion = 0x0103;
    // Files of this version and later carry the margins.
    static constexpr u16 MarginsVersion = 0x0103;

    // Codecs of a part.
    enum EPartCodec : u8 { EPC_NONE = 0, EPC_RAW = 1, EPC_PNG = 2, EPC_JPEG = 3 };

    bool isLoadableExtension(const core::stringw& extension) const override;
    // Reads the last four bytes.
    bool isLoadableContent(IReadFile* file) const override;
    // The image in the trailer's colour format. Null (logged) for a short file,
    // a newer version, an unknown colour format or codec, a colour part
    // reaching into the trailer or one that cannot be decoded. The alpha part
    // is used only for formats with alpha, and is ignored (logged) when it
    // cannot be decoded or its size differs from the colour part's.
    CSoftwareImage* loadImage(IReadFile* file, const SContentKey& key) const override;

    // One part: a raw part (u32 width, u32 height, rows of pixels in the
    // format), a PNG or a JPEG. Null (logged) for another codec, a refused
    // size or a raw part that holds fewer rows than it claims.
    static CSoftwareImage* decodePart(u32 codec, ColorFormat format, IReadFile* part, const SContentKey& key);
};

} // namespace qen
