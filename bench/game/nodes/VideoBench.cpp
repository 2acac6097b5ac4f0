// Decoding a 640 x 480 Theora clip and converting every frame into an
// A8R8G8B8 image: the video node's reader (framing, time-driven decoding,
// the colour conversion of the stream's chroma layout) against libtheora's
// own decoding driven directly, page after page, plus a plain per-pixel
// conversion loop into the same image (the limit for that work). Both halves
// must end with the same image.

#include "BenchSupport.h"

#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "game/nodes/GTheoraVideoStream.h"
#include "video/CSoftwareImage.h"

#include "support/VideoFixtures.h"

#include <theora/theora.h>

#include <cstring>
#include <string>

using namespace qen;

namespace {

constexpr u32 kWidth = 640;
constexpr u32 kHeight = 480;
constexpr u32 kFrames = 30;
// One frame period of the 25 frames a second clip.
constexpr s32 kFrameMs = 40;

// A moving pattern with detail, so that the frames are costly to decode
// like real footage rather than flat colour.
const std::string& clip() {
    static const std::string bytes = [] {
        test::SClipSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        spec.frames = kFrames;
        spec.painter = [](u32 frame, th_ycbcr_buffer& planes) {
            for (int p = 0; p < 3; ++p)
                for (int y = 0; y < planes[p].height; ++y)
                    for (int x = 0; x < planes[p].width; ++x) {
                        const u32 wave = static_cast<u32>((x + 3 * frame) * (y + 2 * frame)) >> 5;
                        const u32 noise = static_cast<u32>(x * 7919 + y * 104729 + frame * 131) * 2654435761u >> 28;
                        planes[p].data[y * planes[p].stride + x] =
                            static_cast<u8>(p == 0 ? 40 + (wave & 127) + noise : 100 + ((wave >> 2) & 63));
                    }
        };
        return test::makeTheoraClip(spec);
    }();
    return bytes;
}

u64 checksum(const CSoftwareImage& image, u32 frames) {
    u64 sum = frames;
    const u8* data = image.getData();
    for (u64 i = 0; i < image.getDataSize(); ++i)
        sum = sum * 1099511628211ull + data[i];
    return sum;
}

// Ours: the reader, advanced one frame period at a time, copying each frame.
u32 decodeWithReader(CSoftwareImage& image) {
    core::refptr<CMemoryFile> file(
        new CMemoryFile(const_cast<char*>(clip().data()), static_cast<s64>(clip().size()), L"bench.ogv", false));
    GTheoraVideoStream stream;
    stream.open(file.get());
    u32 frames = 0;
    while (!stream.hasEnded()) {
        if (stream.advance(kFrameMs) && !stream.hasEnded()) {
            stream.copyFrameToImage(&image);
            ++frames;
        }
    }
    return frames;
}

u8 clampChannel(int value) { return static_cast<u8>(value < 0 ? 0 : (value > 255 ? 255 : value)); }

// The plain conversion: every pixel by the same integer formula, its chroma
// at half the row and column.
void convertPlainly(const yuv_buffer& yuv, CSoftwareImage& image) {
    u32* out = reinterpret_cast<u32*>(image.getData());
    const u32 width = image.getSize().Width;
    for (int i = 0; i < yuv.y_height; ++i)
        for (int j = 0; j < yuv.y_width; ++j) {
            const int y = yuv.y[i * yuv.y_stride + j];
            const int u = yuv.u[(i / 2) * yuv.uv_stride + j / 2] - 128;
            const int v = yuv.v[(i / 2) * yuv.uv_stride + j / 2] - 128;
            const int c = 298 * y - 4640;
            out[i * width + j] = 0xFF000000u | u32(clampChannel((c + 409 * v) >> 8)) << 16 |
                                 u32(clampChannel((c - 100 * u - 208 * v) >> 8)) << 8 |
                                 clampChannel((c + 516 * u) >> 8);
        }
}

// The limit: libtheora fed the whole file at once, every packet decoded in
// turn, each frame converted by the plain loop.
u32 decodeWithLibtheora(CSoftwareImage& image) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(clip().size()));
    std::memcpy(buffer, clip().data(), clip().size());
    ogg_sync_wrote(&sync, static_cast<long>(clip().size()));

    theora_info info;
    theora_comment comment;
    theora_info_init(&info);
    theora_comment_init(&comment);
    ogg_stream_state stream;
    std::memset(&stream, 0, sizeof(stream));
    theora_state decoder;
    std::memset(&decoder, 0, sizeof(decoder));
    ogg_page page;
    ogg_packet packet;
    u32 headers = 0;
    u32 frames = 0;
    bool decoding = false;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        if (ogg_page_bos(&page)) {
            ogg_stream_init(&stream, ogg_page_serialno(&page));
        }
        if (ogg_stream_pagein(&stream, &page) != 0)
            continue;
        while (ogg_stream_packetout(&stream, &packet) > 0) {
            if (headers < 3) {
                theora_decode_header(&info, &comment, &packet);
                if (++headers == 3)
                    decoding = theora_decode_init(&decoder, &info) == 0;
                continue;
            }
            if (!decoding || theora_decode_packetin(&decoder, &packet) != 0)
                continue;
            yuv_buffer yuv;
            theora_decode_YUVout(&decoder, &yuv);
            convertPlainly(yuv, image);
            ++frames;
        }
    }
    theora_clear(&decoder);
    ogg_stream_clear(&stream);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    ogg_sync_clear(&sync);
    return frames;
}

void BM_DecodeAndConvert640x480(benchmark::State& state) {
    const core::refptr<CSoftwareImage> ours(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, {kWidth, kHeight}));
    const core::refptr<CSoftwareImage> limit(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, {kWidth, kHeight}));
    clip();
    bench::PairTimer timer(bench::PairTimer::ETimeSource::ThreadCpu);
    bool same = true;
    for (auto _ : state) {
        u64 oursResult = 0;
        u64 limitResult = 0;
        timer.run(
            state,
            [&] { return oursResult = checksum(*ours, decodeWithReader(*ours)); },
            [&] { return limitResult = checksum(*limit, decodeWithLibtheora(*limit)); });
        same = same && oursResult == limitResult;
    }
    if (!same)
        bench::failCase(state, "the reader and libtheora ended with different frames");
    timer.report(state, bench::SPairCounters{"ours_ms", "limit_ms", 1e3}, kFrames);
}
BENCHMARK(BM_DecodeAndConvert640x480)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
