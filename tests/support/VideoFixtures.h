#pragma once

// Ogg Theora clips made in memory for the tests, the benchmarks and the fuzz
// seeds: frames encoded through libtheora's encoder, optionally multiplexed
// with a Vorbis stream from support/SoundFixtures.h. No test framework
// needed. Frames are flat colours the test chooses, so that a decoded frame
// tells which source frame it came from.

#include "core/Types.h"
#include "support/SoundFixtures.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qen {
namespace test {

struct SYCbCr {
    u8 y;
    u8 cb;
    u8 cr;
};

// Frame f of a default clip: a flat grey whose luma steps by 8 per frame
// (16, 24, 32 ...), so that neighbouring frames stay apart after the lossy
// coding.
inline SYCbCr steppedGrey(u32 frame) { return {static_cast<u8>(std::min<u32>(16 + 8 * frame, 235)), 128, 128}; }

struct SClipSpec {
    // The visible picture; the encoded frame is padded to multiples of 16.
    u32 width = 32;
    u32 height = 32;
    u32 frames = 25;
    u32 fpsNumerator = 25;
    u32 fpsDenominator = 1;
    th_pixel_fmt pixelFormat = TH_PF_420;
    int quality = 48;
    // The colour of each frame, or, when `painter` is set, the painter fills
    // the planes itself (frame number, planes).
    std::function<SYCbCr(u32)> colour = steppedGrey;
    std::function<void(u32, th_ycbcr_buffer&)> painter;
    // A Vorbis stream of `soundFrames` samples multiplexed into the file,
    // its first page before or after the Theora one.
    bool withSound = false;
    bool soundFirst = false;
    u32 soundFrames = 22050;
};

inline void appendPage(std::vector<std::string>& pages, const ogg_page& page) {
    pages.emplace_back(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    pages.back().append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// The pages of an Ogg file, in order.
inline std::vector<std::string> splitOggPages(const std::string& file) {
    std::vector<std::string> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    std::copy(file.begin(), file.end(), buffer);
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) > 0)
        appendPage(pages, page);
    ogg_sync_clear(&sync);
    return pages;
}

// The Theora stream of the clip as pages: the first page (holding the
// identification header alone), the pages of the other headers, then the
// frames' pages.
struct STheoraPages {
    std::string first;
    std::vector<std::string> headers;
    std::vector<std::string> frames;
};

inline void fillPlane(th_img_plane& plane, u8 value) {
    for (int row = 0; row < plane.height; ++row)
        std::fill(plane.data + row * plane.stride, plane.data + row * plane.stride + plane.width, value);
}

inline STheoraPages encodeTheora(const SClipSpec& spec, int serial) {
    th_info info;
    th_info_init(&info);
    info.frame_width = (spec.width + 15) & ~15u;
    info.frame_height = (spec.height + 15) & ~15u;
    info.pic_width = spec.width;
    info.pic_height = spec.height;
    info.pic_x = 0;
    info.pic_y = 0;
    info.fps_numerator = spec.fpsNumerator;
    info.fps_denominator = spec.fpsDenominator;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = spec.pixelFormat;
    info.quality = spec.quality;
    info.target_bitrate = 0;
    info.keyframe_granule_shift = 6;

    STheoraPages pages;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        th_info_clear(&info);
        return pages;
    }
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    ogg_page page;
    ogg_packet packet;
    th_comment comment;
    th_comment_init(&comment);
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (packet.b_o_s) {
            while (ogg_stream_flush(&stream, &page))
                pages.first.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len))
                    .append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    }
    while (ogg_stream_flush(&stream, &page))
        appendPage(pages.headers, page);

    const int shiftX = spec.pixelFormat == TH_PF_444 ? 0 : 1;
    const int shiftY = spec.pixelFormat == TH_PF_420 ? 1 : 0;
    std::vector<u8> samples[3];
    th_ycbcr_buffer planes;
    for (int p = 0; p < 3; ++p) {
        planes[p].width = static_cast<int>(info.frame_width) >> (p ? shiftX : 0);
        planes[p].height = static_cast<int>(info.frame_height) >> (p ? shiftY : 0);
        planes[p].stride = planes[p].width;
        samples[p].assign(static_cast<size_t>(planes[p].width) * static_cast<size_t>(planes[p].height), 0);
        planes[p].data = samples[p].data();
    }
    for (u32 f = 0; f < spec.frames; ++f) {
        if (spec.painter) {
            spec.painter(f, planes);
        } else {
            const SYCbCr colour = spec.colour(f);
            fillPlane(planes[0], colour.y);
            fillPlane(planes[1], colour.cb);
            fillPlane(planes[2], colour.cr);
        }
        th_encode_ycbcr_in(encoder, planes);
        while (th_encode_packetout(encoder, f + 1 == spec.frames, &packet) > 0) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page))
                appendPage(pages.frames, page);
        }
    }
    while (ogg_stream_flush(&stream, &page))
        appendPage(pages.frames, page);
    th_comment_clear(&comment);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    th_info_clear(&info);
    return pages;
}

// A whole clip: the beginning pages of every stream, the remaining header
// pages, then the data pages of the streams taking turns.
inline std::string makeTheoraClip(const SClipSpec& spec = SClipSpec()) {
    const STheoraPages theora = encodeTheora(spec, 5678);
    std::vector<std::string> sound;
    if (spec.withSound)
        sound = splitOggPages(makeOgg(1, 22050, spec.soundFrames));
    std::string out;
    if (!sound.empty() && spec.soundFirst)
        out += sound[0];
    out += theora.first;
    if (!sound.empty() && !spec.soundFirst)
        out += sound[0];
    for (const std::string& page : theora.headers)
        out += page;
    const size_t turns = std::max(theora.frames.size(), sound.empty() ? 0 : sound.size() - 1);
    for (size_t i = 0; i < turns; ++i) {
        if (i < theora.frames.size())
            out += theora.frames[i];
        if (i + 1 < sound.size())
            out += sound[i + 1];
    }
    return out;
}

} // namespace test
} // namespace qen
