/*
 * Pulls frames one at a time from a caller's function, converts each to 4:2:0 planes and appends
 * the encoded Ogg pages to the caller's byte string. encodeTheora checks the settings first, then
 * drives one CTheoraWriter, which must write its headers before the first frame and be told which
 * frame is the last. Packets go from the encoder into the Ogg stream, which releases them as pages
 * when enough have gathered or when flushed. Any failure ends the run with an error text, and
 * `bytes` may then hold part of a clip.
 */
#include "tools/assetgen/TheoraEncoder.h"

#include "tools/assetgen/AgCommon.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>

namespace qen {
namespace assetgen {

namespace {

uint8_t clampByte(float value) { return static_cast<uint8_t>(std::min(255.f, std::max(0.f, value)) + 0.5f); }

// Owns the encoder and the stream state for one clip.
class CTheoraWriter {
public:
    // `bytes` is kept by reference and must outlive the writer. A refused format leaves Encoder
    // null, which ready() reports; the stream is set up regardless, so the destructor can clear it
    // either way.
    CTheoraWriter(const STheoraSettings& settings, const std::string& seedName, std::string& bytes) : Bytes(bytes) {
        th_info_init(&Info);
        Info.frame_width = static_cast<ogg_uint32_t>(settings.Width);
        Info.frame_height = static_cast<ogg_uint32_t>(settings.Height);
        Info.pic_width = Info.frame_width;
        Info.pic_height = Info.frame_height;
        Info.pic_x = Info.pic_y = 0;
        Info.fps_numerator = static_cast<ogg_uint32_t>(settings.FramesPerSecond);
        Info.fps_denominator = 1;
        Info.aspect_numerator = Info.aspect_denominator = 1;
        Info.colorspace = TH_CS_ITU_REC_470BG;
        Info.pixel_fmt = TH_PF_420;
        Info.quality = settings.Quality;
        // With no target bitrate, the quality setting governs the encoder.
        Info.target_bitrate = 0;
        Info.keyframe_granule_shift = granuleShiftFor(settings.KeyframeInterval);
        Encoder = th_encode_alloc(&Info);
        if (Encoder) {
            ogg_uint32_t interval = static_cast<ogg_uint32_t>(settings.KeyframeInterval);
            th_encode_ctl(Encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &interval, sizeof(interval));
            // The fastest search: the clips are small and flat-shaded, and
            // the generator runs on every build.
            int fastest = 0;
            if (th_encode_ctl(Encoder, TH_ENCCTL_GET_SPLEVEL_MAX, &fastest, sizeof(fastest)) == 0)
                th_encode_ctl(Encoder, TH_ENCCTL_SET_SPLEVEL, &fastest, sizeof(fastest));
        }
        // The mask keeps the serial number within 31 bits, so it is never negative as an int.
        ogg_stream_init(&Stream, static_cast<int>(hashName(seedName) & 0x7FFFFFFF));
    }
    ~CTheoraWriter() {
        if (Encoder)
            th_encode_free(Encoder);
        th_info_clear(&Info);
        ogg_stream_clear(&Stream);
    }
    CTheoraWriter(const CTheoraWriter&) = delete;
    CTheoraWriter& operator=(const CTheoraWriter&) = delete;

    bool ready() const { return Encoder != nullptr; }

    // The three header packets, the first alone on its page as Ogg asks.
    bool writeHeaders() {
        th_comment comment;
        th_comment_init(&comment);
        ogg_packet packet;
        bool ok = true;
        bool first = true;
        int result;
        // A positive result means a header packet was delivered, 0 that all are out, and a
        // negative one an error.
        while ((result = th_encode_flushheader(Encoder, &comment, &packet)) > 0) {
            ogg_stream_packetin(&Stream, &packet);
            if (first)
                flushPages();
            first = false;
        }
        ok = result == 0;
        th_comment_clear(&comment);
        // The remaining headers are flushed here so that the first frame's data begins on a fresh
        // page, as Theora in Ogg requires.
        flushPages();
        return ok;
    }

    // The image must have the encoder's frame size, since the planes are described from the image
    // itself. `last` marks the end of the stream and must be true for the final frame only.
    bool writeFrame(const SImage& image, bool last) {
        std::string luma, blue, red;
        rgbaToYCbCr420(image, luma, blue, red);
        th_ycbcr_buffer planes;
        const int chromaWidth = image.Width / 2, chromaHeight = image.Height / 2;
        // Rows are packed without padding, so each stride equals its plane's width.
        planes[0] = {image.Width, image.Height, image.Width, reinterpret_cast<unsigned char*>(&luma[0])};
        planes[1] = {chromaWidth, chromaHeight, chromaWidth, reinterpret_cast<unsigned char*>(&blue[0])};
        planes[2] = {chromaWidth, chromaHeight, chromaWidth, reinterpret_cast<unsigned char*>(&red[0])};
        if (th_encode_ycbcr_in(Encoder, planes) != 0)
            return false;
        ogg_packet packet;
        int result;
        while ((result = th_encode_packetout(Encoder, last ? 1 : 0, &packet)) > 0) {
            ogg_stream_packetin(&Stream, &packet);
            ogg_page page;
            // This yields a page only when one is full; smaller remainders wait in the stream for
            // later frames or the final flush.
            while (ogg_stream_pageout(&Stream, &page))
                append(page);
        }
        if (last)
            flushPages();
        return result == 0;
    }

private:
    // The smallest shift whose power of two reaches the interval: 64 gives 6, 65 gives 7. An Ogg
    // granule position counts the frames since the last keyframe in that many low bits, so a
    // smaller shift could not hold the count.
    static int granuleShiftFor(int interval) {
        int shift = 0;
        while ((1 << shift) < interval && shift < 31)
            ++shift;
        return shift;
    }

    void append(const ogg_page& page) {
        Bytes.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
        Bytes.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
    }

    void flushPages() {
        ogg_page page;
        while (ogg_stream_flush(&Stream, &page))
            append(page);
    }

    std::string& Bytes;
    th_info Info;
    th_enc_ctx* Encoder = nullptr;
    ogg_stream_state Stream;
};

// The result is read from `error`, so it must be empty on entry. Only the first broken rule is
// reported.
bool validSettings(const STheoraSettings& settings, int frameCount, std::string& error) {
    if (settings.Width <= 0 || settings.Height <= 0 || settings.Width % 16 || settings.Height % 16)
        error = "the picture size must be whole 16 x 16 blocks";
    else if (settings.FramesPerSecond <= 0)
        error = "the frame rate must be above 0";
    else if (settings.Quality < 0 || settings.Quality > 63)
        error = "the quality must be 0 to 63";
    else if (settings.KeyframeInterval < 1)
        error = "the keyframe interval must be at least 1";
    else if (frameCount < 1)
        error = "a clip needs at least one frame";
    return error.empty();
}

} // namespace

void rgbaToYCbCr420(const SImage& image, std::string& luma, std::string& blue, std::string& red) {
    const int chromaWidth = image.Width / 2, chromaHeight = image.Height / 2;
    luma.assign(size_t(image.Width) * image.Height, '\0');
    blue.assign(size_t(chromaWidth) * chromaHeight, '\0');
    red.assign(blue.size(), '\0');
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const uint8_t* p = image.at(x, y);
            // Black gives 16 and white 16 + 0.8588 * 255, which rounds to 235. Alpha is ignored.
            luma[size_t(y) * image.Width + x] =
                static_cast<char>(clampByte(16.f + 0.2568f * p[0] + 0.5041f * p[1] + 0.0979f * p[2]));
        }
    for (int y = 0; y < chromaHeight; ++y)
        for (int x = 0; x < chromaWidth; ++x) {
            float r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint8_t* p = image.at(2 * x + dx, 2 * y + dy);
                    r += p[0] * 0.25f;
                    g += p[1] * 0.25f;
                    b += p[2] * 0.25f;
                }
            const size_t at = size_t(y) * chromaWidth + x;
            // The weights of each chroma row sum to zero, so greys land on 128. Pure blue gives
            // 128 + 0.4392 * 255, rounded to 240.
            blue[at] = static_cast<char>(clampByte(128.f - 0.1482f * r - 0.2910f * g + 0.4392f * b));
            red[at] = static_cast<char>(clampByte(128.f + 0.4392f * r - 0.3678f * g - 0.0714f * b));
        }
}

bool encodeTheora(const STheoraSettings& settings,
                  int frameCount,
                  const FrameSource& source,
                  const std::string& seedName,
                  std::string& bytes,
                  std::string& error) {
    bytes.clear();
    error.clear();
    if (!validSettings(settings, frameCount, error))
        return false;
    CTheoraWriter writer(settings, seedName, bytes);
    if (!writer.ready() || !writer.writeHeaders()) {
        error = "the Theora encoder refused the settings";
        return false;
    }
    // One image serves the whole clip, so a source finds its previous frame still in it. The size
    // is checked after each call because the source could have resized it.
    SImage image(settings.Width, settings.Height);
    for (int index = 0; index < frameCount; ++index) {
        if (!source(index, image) || image.Width != settings.Width || image.Height != settings.Height) {
            error = "frame " + std::to_string(index) + " could not be drawn";
            return false;
        }
        if (!writer.writeFrame(image, index + 1 == frameCount)) {
            error = "the Theora encoder refused frame " + std::to_string(index);
            return false;
        }
    }
    return true;
}

} // namespace assetgen
} // namespace qen
