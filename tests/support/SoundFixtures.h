#pragma once

// Sound files made in memory, for the tests and the benchmarks: WAV files
// written byte by byte, with the chunk layouts a reader must cope with, and
// Ogg Vorbis files encoded through libvorbisenc. No test framework needed.

#include "core/Types.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace qen {
namespace test {

inline void putLE16(std::string& out, u32 value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void putLE32(std::string& out, u32 value) {
    putLE16(out, value & 0xFFFF);
    putLE16(out, value >> 16);
}

inline void putChunk(std::string& out, const char* id, const std::string& body) {
    out.append(id, 4);
    putLE32(out, static_cast<u32>(body.size()));
    out += body;
    if (body.size() % 2 != 0)
        out += '\0';
}

// Samples that tell frames apart: frame f of channel c holds a value made of
// both, so a test sees where a block came from.
inline s16 sampleValue16(u32 frame, u32 channel) { return static_cast<s16>((frame * 7 + channel * 1000) % 30000); }

// A WAV file described field by field; the defaults make a valid 16-bit mono
// file. Each field can be broken on purpose.
struct SWavSpec {
    u32 channels = 1;
    u32 bits = 16;
    u32 rate = 22050;
    u32 frames = 100;
    // The format block: PCM (tag 1) or extensible (tag 0xFFFE).
    bool extensible = false;
    u32 channelMask = 4;
    // PCM blocks of 18 bytes carry an extension-size field.
    u32 fmtSize = 16;
    // Written as is when not 0; else channels x bytes per sample.
    u32 blockAlign = 0;
    // Chunks placed between "fmt " and "data" (id, body).
    std::vector<std::pair<std::string, std::string>> between;
    // A chunk after the data.
    bool trailingChunk = false;
    // Declared data size when not 0; else the real size.
    u32 declaredDataSize = 0;
    // Bytes of sample data written; all of it when negative.
    long writtenData = -1;
};

inline std::string makeWav(const SWavSpec& spec) {
    const u32 sampleBytes = spec.bits / 8 ? spec.bits / 8 : 1;
    const u32 blockAlign = spec.blockAlign ? spec.blockAlign : spec.channels * sampleBytes;
    std::string format;
    putLE16(format, spec.extensible ? 0xFFFE : 1);
    putLE16(format, spec.channels);
    putLE32(format, spec.rate);
    putLE32(format, spec.rate * blockAlign);
    putLE16(format, blockAlign);
    putLE16(format, spec.bits);
    if (spec.extensible) {
        putLE16(format, 22);
        putLE16(format, spec.bits);
        putLE32(format, spec.channelMask);
        format.append("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
    } else {
        format.resize(spec.fmtSize, '\0');
    }

    std::string data;
    for (u32 f = 0; f < spec.frames; ++f) {
        for (u32 c = 0; c < spec.channels; ++c) {
            const s16 value = sampleValue16(f, c);
            if (sampleBytes == 1) {
                data += static_cast<char>(static_cast<u8>(f + c));
            } else {
                putLE16(data, static_cast<u16>(value));
                for (u32 extra = 2; extra < sampleBytes; ++extra)
                    data += '\0';
            }
        }
    }

    std::string body = "WAVE";
    putChunk(body, "fmt ", format);
    for (const auto& chunk : spec.between)
        putChunk(body, chunk.first.c_str(), chunk.second);
    body.append("data", 4);
    putLE32(body, spec.declaredDataSize ? spec.declaredDataSize : static_cast<u32>(data.size()));
    if (spec.writtenData >= 0)
        data.resize(static_cast<size_t>(spec.writtenData));
    body += data;
    if (data.size() % 2 != 0)
        body += '\0';
    if (spec.trailingChunk)
        putChunk(body, "LIST", std::string(10, 'x'));

    std::string file = "RIFF";
    putLE32(file, static_cast<u32>(body.size()));
    return file + body;
}

// An Ogg Vorbis file of a sine tone, encoded at low quality; `frames`
// frames per channel. Deterministic for a given input. Files of different
// serial numbers put one after the other make a chained file.
inline std::string makeOgg(u32 channels, u32 rate, u32 frames, int serial = 1234) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, static_cast<long>(channels), static_cast<long>(rate), 0.1f) != 0) {
        vorbis_info_clear(&info);
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_page page;
    auto flushPages = [&](bool force) {
        while (force ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
        }
    };
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    flushPages(true);

    const u32 chunk = 1024;
    for (u32 done = 0; done <= frames;) {
        const u32 count = frames - done < chunk ? frames - done : chunk;
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            done = frames + 1;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (u32 i = 0; i < count; ++i)
                for (u32 c = 0; c < channels; ++c)
                    buffer[c][i] = 0.5f * std::sin(static_cast<float>(done + i) * (0.05f + 0.02f * c));
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flushPages(false);
            }
        }
    }
    flushPages(true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace test
} // namespace qen
