/*
 * Splits an Ogg file into packets with libogg and decodes its Theora stream with libtheora as
 * playing time is added. Opening and rewinding both run readHeaders, which resets the state, finds
 * the stream, checks its format, reads the other headers and starts the decoder. From then on
 * advance turns elapsed time into a wanted frame number, and decodeNextFrame looks for a packet
 * first in the stream, then in buffered pages, then in the file. All steps share one set of
 * library records, and the planes handed out point to the decoder's memory, so they hold only
 * until the next decode or reset.
 */
#include "game/nodes/GTheoraVideoStream.h"

#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "core/io/IReadFile.h"
#include "core/math/Rounding.h"
#include "device/CQENDevice.h"
#include "game/nodes/GYCbCrConversion.h"
#include "video/CSoftwareImage.h"

#include <ogg/ogg.h>
#include <theora/theora.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qen {

namespace {

// The identification, comment and setup headers.
constexpr u32 kHeaderCount = 3;
constexpr f64 kMillisecondsPerSecond = 1000.0;
// Wanted frame numbers are kept within s32.

} // namespace

// The libraries' records, zeroed at construction and after every clear, so
// that each clear function is safe on them.
struct GTheoraVideoStream::SLibraryState {
    SLibraryState() { zero(); }
    void zero() {
        std::memset(&sync, 0, sizeof(sync));
        std::memset(&page, 0, sizeof(page));
        std::memset(&packet, 0, sizeof(packet));
        std::memset(&stream, 0, sizeof(stream));
        std::memset(&info, 0, sizeof(info));
        std::memset(&comment, 0, sizeof(comment));
        std::memset(&decoder, 0, sizeof(decoder));
        std::memset(&yuv, 0, sizeof(yuv));
        streamFound = false;
        decoderReady = false;
    }

    ogg_sync_state sync;
    ogg_page page;
    ogg_packet packet;
    ogg_stream_state stream;
    theora_info info;
    theora_comment comment;
    theora_state decoder;
    yuv_buffer yuv;
    // The stream state holds the Theora stream.
    bool streamFound;
    // theora_decode_init succeeded: the decoder owns buffers to clear.
    bool decoderReady;
};

GTheoraVideoStream::GTheoraVideoStream() : Library(new SLibraryState()) {}

GTheoraVideoStream::~GTheoraVideoStream() {
    clearDecoderState();
    File = nullptr;
}

// --- Opening ----------------------------------------------------------------------

bool GTheoraVideoStream::open(const core::stringc& path) {
    File = nullptr;
    CQENDevice* device = getDevice();
    IFileSystem* fileSystem = device ? device->FileSystem : nullptr;
    IReadFile* file = fileSystem ? fileSystem->openRead(core::stringw(path)) : nullptr;
    if (!file) {
        core::log(ELL_ERROR, "Theora video: cannot open \"%s\"", path.c_str());
        // Null only resets the state, so a failed open does not leave an earlier clip playing.
        readHeaders(nullptr);
        return false;
    }
    File = core::refptr<IReadFile>(file);
    return readHeaders(file);
}

bool GTheoraVideoStream::open(IReadFile* file) {
    File.share(file);
    if (!file)
        core::log(ELL_ERROR, "Theora video: no file to open");
    return readHeaders(file);
}

bool GTheoraVideoStream::rewind() { return readHeaders(File.get()); }

bool GTheoraVideoStream::close() {
    File = nullptr;
    readHeaders(nullptr);
    return false;
}

core::stringc GTheoraVideoStream::fileName() const {
    return File ? core::stringc(File->getFileName()) : core::stringc("(no file)");
}

u32 GTheoraVideoStream::readPage() {
    if (!File)
        return 0;
    char* buffer = ogg_sync_buffer(&Library->sync, kReadChunkBytes);
    if (!buffer)
        return 0;
    const s32 count = File->read(buffer, kReadChunkBytes);
    if (count <= 0)
        return 0;
    // The bytes were read straight into libogg's own buffer; they count as data only once their
    // number is reported here, which may be less than the chunk asked for.
    ogg_sync_wrote(&Library->sync, count);
    return static_cast<u32>(count);
}

bool GTheoraVideoStream::readHeaders(IReadFile* file) {
    // The clip counts as ended from the start, so each early return below leaves it stopped; only
    // full success clears the flag.
    Ended = true;
    Ready = false;
    Elapsed = 0;
    FrameTime = 0.f;
    FrameIndex = -1;
    FrameWidth = 0;
    FrameHeight = 0;
    FramesPerSecond = 0.f;
    FpsNumerator = 0;
    FpsDenominator = 1;
    DecodedFrames = 0;
    // This must come before the init calls below, which overwrite the records without freeing what
    // they own.
    clearDecoderState();
    if (!file)
        return false;

    // The file may have been read already, as on a rewind, so reading starts again from its first
    // byte.
    file->seek(0);
    ogg_sync_init(&Library->sync);
    theora_comment_init(&Library->comment);
    theora_info_init(&Library->info);
    if (!findTheoraStream()) {
        core::log(ELL_ERROR, "Theora video: \"%s\" holds no Theora stream", fileName().c_str());
        return false;
    }
    if (!acceptStreamInfo() || !readRemainingHeaders())
        return false;
    if (theora_decode_init(&Library->decoder, &Library->info) != 0) {
        core::log(ELL_ERROR, "Theora video: the decoder refuses the headers of \"%s\"", fileName().c_str());
        return false;
    }
    Library->decoderReady = true;
    Ready = true;
    FrameWidth = Library->info.width;
    FrameHeight = Library->info.height;
    FpsNumerator = Library->info.fps_numerator;
    FpsDenominator = Library->info.fps_denominator;
    // The rate is kept as a fraction for timing, and this quotient is for callers: 30000 / 1001
    // gives about 29.97. acceptStreamInfo has already refused a zero denominator.
    FramesPerSecond = static_cast<f32>(FpsNumerator) / static_cast<f32>(FpsDenominator);
    Ended = false;
    return true;
}

bool GTheoraVideoStream::findTheoraStream() {
    SLibraryState& lib = *Library;
    // Every logical stream starts with a beginning-of-stream page, and all
    // of those come first: the first other page ends the search.
    for (;;) {
        if (readPage() == 0)
            return lib.streamFound;
        for (;;) {
            const int taken = ogg_sync_pageout(&lib.sync, &lib.page);
            if (taken == 0)
                break;
            if (taken < 0)
                continue; // bytes skipped to the next page
            // This page has already left the sync buffer, so it is handed to the found stream now;
            // dropped, its packets would be missing from the header reading.
            if (!ogg_page_bos(&lib.page)) {
                // A page of another stream is refused here; the rest stays
                // buffered for the header reading.
                if (lib.streamFound)
                    ogg_stream_pagein(&lib.stream, &lib.page);
                return lib.streamFound;
            }
            // Each first page gets a stream state of its own, made for its serial number, so that
            // its first packet can be tried as a Theora header.
            ogg_stream_state test;
            ogg_stream_init(&test, ogg_page_serialno(&lib.page));
            ogg_stream_pagein(&test, &lib.page);
            ogg_packet first;
            // The order of the tests matters: once a stream is found, no further packet reaches
            // the header parser, so a second Theora stream cannot disturb the info of the first.
            const bool isTheora = !lib.streamFound && ogg_stream_packetout(&test, &first) > 0 &&
                                  theora_decode_header(&lib.info, &lib.comment, &first) >= 0;
            if (isTheora) {
                // The plain copy hands over the buffers the test state owns, which is why only the
                // other branch clears it.
                lib.stream = test;
                lib.streamFound = true;
            } else {
                // Another codec, or a second Theora stream.
                ogg_stream_clear(&test);
            }
        }
    }
}

bool GTheoraVideoStream::acceptStreamInfo() {
    const theora_info& info = Library->info;
    if (info.width == 0 || info.height == 0 || info.width > kMaxFrameSide || info.height > kMaxFrameSide) {
        core::log(ELL_ERROR,
                  "Theora video: \"%s\" has frames of %u x %u, outside 1 to %u a side",
                  fileName().c_str(),
                  static_cast<u32>(info.width),
                  static_cast<u32>(info.height),
                  kMaxFrameSide);
        return false;
    }
    // Both parts of the rate are used as factors or divisors later, so neither may be zero.
    if (info.fps_numerator == 0 || info.fps_denominator == 0) {
        core::log(ELL_ERROR, "Theora video: \"%s\" has no frame rate", fileName().c_str());
        return false;
    }
    // The shifts say how far a luma coordinate is halved to reach its chroma sample. For 320 x 240
    // luma, 4:2:0 has 160 x 120 chroma, 4:2:2 has 160 x 240 and 4:4:4 has the full size.
    switch (info.pixelformat) {
    case OC_PF_420:
        ChromaShiftX = 1;
        ChromaShiftY = 1;
        return true;
    case OC_PF_422:
        ChromaShiftX = 1;
        ChromaShiftY = 0;
        return true;
    case OC_PF_444:
        ChromaShiftX = 0;
        ChromaShiftY = 0;
        return true;
    default:
        core::log(ELL_ERROR,
                  "Theora video: \"%s\" uses the reserved pixel format %d",
                  fileName().c_str(),
                  static_cast<int>(info.pixelformat));
        return false;
    }
}

bool GTheoraVideoStream::readRemainingHeaders() {
    SLibraryState& lib = *Library;
    // Counting starts at one because findTheoraStream has already consumed the identification
    // header.
    u32 headers = 1;
    while (headers < kHeaderCount) {
        const int taken = ogg_stream_packetout(&lib.stream, &lib.packet);
        // A gap is fatal here, unlike in decodeNextFrame: the decoder cannot be set up with a
        // header missing.
        if (taken < 0 || (taken > 0 && theora_decode_header(&lib.info, &lib.comment, &lib.packet) < 0)) {
            core::log(ELL_ERROR,
                      "Theora video: \"%s\": Error parsing Theora stream headers; corrupt stream?",
                      fileName().c_str());
            return false;
        }
        if (taken > 0) {
            ++headers;
            continue;
        }
        // A successful file read only fills the sync buffer; the next round finds no packet again
        // and then takes the page from it.
        if (!takeBufferedPage() && readPage() == 0) {
            core::log(
                ELL_ERROR, "Theora video: \"%s\": End of file while searching for codec headers.", fileName().c_str());
            return false;
        }
    }
    return true;
}

// --- Decoding ---------------------------------------------------------------------

bool GTheoraVideoStream::takeBufferedPage() {
    for (;;) {
        // A negative result means bytes were skipped to regain page alignment, so the loop simply
        // asks again.
        const int taken = ogg_sync_pageout(&Library->sync, &Library->page);
        if (taken == 0)
            return false;
        if (taken > 0) {
            // Pages of the other streams are refused by the Theora stream.
            ogg_stream_pagein(&Library->stream, &Library->page);
            return true;
        }
    }
}

void GTheoraVideoStream::decodeNextFrame(bool allowSkip) {
    SLibraryState& lib = *Library;
    // Pages already buffered go in before more of the file is read, and the
    // end of the file ends the clip only once none is left: otherwise the
    // clip's last frames would be lost.
    for (;;) {
        const int taken = ogg_stream_packetout(&lib.stream, &lib.packet);
        if (taken > 0)
            break;
        if (taken < 0)
            continue; // a gap in the data: the next packet follows it
        if (!takeBufferedPage() && readPage() == 0) {
            Ended = true;
            return;
        }
    }
    if (theora_decode_packetin(&lib.decoder, &lib.packet) != 0) {
        Ended = true;
        return;
    }
    ++DecodedFrames;
    // The time follows from the position the decoder has reached in the stream, not from counting
    // calls, so it can be compared with the playing time.
    FrameTime = static_cast<f32>(theora_granule_time(&lib.decoder, lib.decoder.granulepos) * kMillisecondsPerSecond);
    // A frame already late is dropped for the next one, one per call.
    if (allowSkip && static_cast<f32>(Elapsed) > FrameTime)
        decodeNextFrame(false);
    // After a nested call this fetches the planes once more, so they show the latest decoded
    // picture even when that call found no further packet.
    theora_decode_YUVout(&lib.decoder, &lib.yuv);
}

bool GTheoraVideoStream::advance(s32 milliseconds) {
    // Once ended, time no longer adds up; only a successful open or rewind starts the clip again.
    if (Ended)
        return false;
    Elapsed += milliseconds;
    // elapsed x numerator / (1000 x denominator), exact in double for any
    // realistic playing time: in float, 25 x 120 x 0.001 rounds above 3 and
    // asks for frame 4 a step early.
    const f64 wanted = std::ceil(static_cast<f64>(Elapsed) * FpsNumerator /
                                 (kMillisecondsPerSecond * static_cast<f64>(FpsDenominator)));
    const s32 index = core::saturatingTruncate(wanted);
    // At 25 frames per second, 120 ms gives exactly 3 and 121 ms gives 3.025, rounded up to 4. A
    // first call with 0 ms gives 0, which differs from the initial -1, so the first frame is
    // decoded at once.
    if (index == FrameIndex)
        return false;
    FrameIndex = index;
    // The number decides whether to decode, not how much: a jump from 3 to 8 still decodes one
    // frame, or two when the first is late.
    decodeNextFrame(true);
    return true;
}

// --- Frames -----------------------------------------------------------------------

SYCbCrPlanes GTheoraVideoStream::getFramePlanes() const {
    SYCbCrPlanes planes;
    const yuv_buffer& yuv = Library->yuv;
    // Both tests are needed: advance sets the index before decoding, so if the first decode fails
    // the index is valid while the planes are still null.
    if (FrameIndex < 0 || !yuv.y)
        return planes;
    planes.y = yuv.y;
    planes.cb = yuv.u;
    planes.cr = yuv.v;
    planes.width = yuv.y_width;
    planes.height = yuv.y_height;
    planes.yStride = yuv.y_stride;
    planes.chromaWidth = yuv.uv_width;
    planes.chromaHeight = yuv.uv_height;
    planes.chromaStride = yuv.uv_stride;
    planes.chromaShiftX = ChromaShiftX;
    planes.chromaShiftY = ChromaShiftY;
    return planes;
}

void GTheoraVideoStream::copyFrameToImage(CSoftwareImage* image) const {
    if (!image || FrameIndex < 0)
        return;
    const SYCbCrPlanes planes = getFramePlanes();
    if (image->getColorFormat() == ColorFormat::A8R8G8B8)
        convertYCbCrToA8R8G8B8(planes, *image);
    else if (image->getColorFormat() == ColorFormat::R8G8B8)
        convertYCbCrToR8G8B8(planes, *image);
}

// Works in any state, because records never initialised are all zero. The decoder refers to the
// info record and so is cleared before it, and the final zeroing keeps a second call from freeing
// anything twice.
void GTheoraVideoStream::clearDecoderState() {
    SLibraryState& lib = *Library;
    ogg_sync_clear(&lib.sync);
    ogg_stream_clear(&lib.stream);
    theora_clear(&lib.decoder);
    theora_comment_clear(&lib.comment);
    theora_info_clear(&lib.info);
    lib.zero();
}

} // namespace qen
