#pragma once

// Writes zip archives byte by byte for the archive tests and the fuzzing
// seeds: stored and deflated entries, data descriptors, archive comments,
// zip64 extra fields and end records, and the 16-bit entry count of the
// classic end record saturated or wrapped as various writers leave it.

#include "core/Types.h"

#include <zlib.h>

#include <string>
#include <vector>

namespace qen {
namespace test {

using ZipBytes = std::vector<u8>;

constexpr u16 ZipStored = 0;
constexpr u16 ZipDeflated = 8;

inline void put16(ZipBytes& out, u32 value) {
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

inline void put32(ZipBytes& out, u32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

inline void put64(ZipBytes& out, u64 value) {
    put32(out, static_cast<u32>(value));
    put32(out, static_cast<u32>(value >> 32));
}

inline void patch32(ZipBytes& out, size_t at, u32 value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<u8>(value >> (8 * i));
}

inline void patch64(ZipBytes& out, size_t at, u64 value) {
    patch32(out, at, static_cast<u32>(value));
    patch32(out, at + 4, static_cast<u32>(value >> 32));
}

// A raw deflate stream (no zlib header), as zip entries hold; empty when
// zlib fails.
inline ZipBytes rawDeflate(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return ZipBytes();
    ZipBytes out(deflateBound(&stream, data.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(result == Z_STREAM_END ? stream.total_out : 0);
    deflateEnd(&stream);
    return out;
}

inline u32 crcOf(const std::string& data) {
    return static_cast<u32>(crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// How the writer ends the archive.
enum class ZipEnd {
    // The classic end record alone; its 16-bit count wraps past 65,535.
    Classic,
    // The classic end record alone with its count saturated at 65,535 once
    // the entries pass it.
    Saturated,
    // A zip64 end record and locator, then the classic end record with
    // saturated fields.
    Zip64,
};

// Writes a zip archive the way common tools do: local header, data and an
// optional data descriptor per entry, then the central directory and its end
// record. A zip64 writer saturates every entry's 32-bit sizes and offset and
// records them in zip64 extra fields, as writers forced to zip64 do.
// Remembers where each entry's parts went so tests can damage them.
class ZipWriter {
public:
    struct Placed {
        size_t LocalHeader;
        size_t Data;
        size_t Central;
        // The central zip64 extra field's 64-bit values: size at +0, packed
        // size at +8, local header offset at +16; 0 for a classic entry.
        size_t CentralZip64;
    };

    explicit ZipWriter(bool zip64 = false) : Zip64(zip64), End(zip64 ? ZipEnd::Zip64 : ZipEnd::Classic) {}

    void setEnd(ZipEnd end) { End = end; }

    void add(const std::string& name, const std::string& data, u16 method = ZipDeflated, bool descriptor = false) {
        const ZipBytes packed = method == ZipDeflated ? rawDeflate(data) : ZipBytes(data.begin(), data.end());
        const u32 crc = crcOf(data);
        const u16 flags = descriptor ? 8 : 0;
        Entry entry{name,
                    method,
                    flags,
                    crc,
                    static_cast<u32>(packed.size()),
                    static_cast<u32>(data.size()),
                    {Out.size(), 0, 0, 0}};

        put32(Out, 0x04034b50);
        put16(Out, Zip64 ? 45 : 20);
        put16(Out, flags);
        put16(Out, method);
        put16(Out, 0x6000); // modification time and date, any will do
        put16(Out, 0x5821);
        // A descriptor entry leaves CRC and sizes zero here, as streaming
        // writers must.
        put32(Out, descriptor ? 0 : crc);
        if (Zip64) {
            put32(Out, 0xFFFFFFFF);
            put32(Out, 0xFFFFFFFF);
        } else {
            put32(Out, descriptor ? 0 : entry.PackedSize);
            put32(Out, descriptor ? 0 : entry.Size);
        }
        put16(Out, static_cast<u32>(name.size()));
        put16(Out, Zip64 ? 4 + 20 : 4);
        Out.insert(Out.end(), name.begin(), name.end());
        // An extra field block of another kind, which the reader must step over.
        put16(Out, 0xCAFE);
        put16(Out, 0);
        if (Zip64) {
            put16(Out, 1);
            put16(Out, 16);
            put64(Out, descriptor ? 0 : entry.Size);
            put64(Out, descriptor ? 0 : entry.PackedSize);
        }
        entry.Where.Data = Out.size();
        Out.insert(Out.end(), packed.begin(), packed.end());
        if (descriptor) {
            put32(Out, 0x08074b50);
            put32(Out, crc);
            if (Zip64) {
                put64(Out, entry.PackedSize);
                put64(Out, entry.Size);
            } else {
                put32(Out, entry.PackedSize);
                put32(Out, entry.Size);
            }
        }
        Entries.push_back(entry);
    }

    ZipBytes finish(const std::string& comment = "") {
        const size_t directory = Out.size();
        DirectoryOffset = directory;
        for (Entry& entry : Entries)
            writeCentral(entry);
        const size_t directoryEnd = Out.size();
        const u64 count = Entries.size();
        if (End == ZipEnd::Zip64) {
            const size_t record = Out.size();
            put32(Out, 0x06064b50);
            put64(Out, 44); // the record's size after this field
            put16(Out, 45);
            put16(Out, 45);
            put32(Out, 0);
            put32(Out, 0);
            put64(Out, count);
            put64(Out, count);
            put64(Out, directoryEnd - directory);
            put64(Out, directory);
            put32(Out, 0x07064b50);
            put32(Out, 0);
            put64(Out, record);
            put32(Out, 1);
        }
        const bool saturate = End != ZipEnd::Classic && count >= 0xFFFF;
        const u32 count16 = saturate ? 0xFFFF : static_cast<u32>(count & 0xFFFF);
        put32(Out, 0x06054b50);
        put16(Out, 0);
        put16(Out, 0);
        put16(Out, count16);
        put16(Out, count16);
        put32(Out, static_cast<u32>(directoryEnd - directory));
        // Only a writer forced to zip64 saturates the offset that fits.
        put32(Out, Zip64 ? 0xFFFFFFFF : static_cast<u32>(directory));
        put16(Out, static_cast<u32>(comment.size()));
        Out.insert(Out.end(), comment.begin(), comment.end());
        return Out;
    }

    const Placed& where(size_t index) const { return Entries[index].Where; }
    size_t directoryOffset() const { return DirectoryOffset; }

private:
    struct Entry {
        std::string Name;
        u16 Method;
        u16 Flags;
        u32 Crc;
        u32 PackedSize;
        u32 Size;
        Placed Where;
    };

    void writeCentral(Entry& entry) {
        entry.Where.Central = Out.size();
        put32(Out, 0x02014b50);
        put16(Out, Zip64 ? 45 : 20);
        put16(Out, Zip64 ? 45 : 20);
        put16(Out, entry.Flags);
        put16(Out, entry.Method);
        put16(Out, 0x6000);
        put16(Out, 0x5821);
        put32(Out, entry.Crc);
        put32(Out, Zip64 ? 0xFFFFFFFF : entry.PackedSize);
        put32(Out, Zip64 ? 0xFFFFFFFF : entry.Size);
        put16(Out, static_cast<u32>(entry.Name.size()));
        put16(Out, Zip64 ? 28 : 0);
        put16(Out, 0);
        put16(Out, 0);
        put16(Out, 0);
        put32(Out, 0);
        put32(Out, Zip64 ? 0xFFFFFFFF : static_cast<u32>(entry.Where.LocalHeader));
        Out.insert(Out.end(), entry.Name.begin(), entry.Name.end());
        if (Zip64) {
            put16(Out, 1);
            put16(Out, 24);
            entry.Where.CentralZip64 = Out.size();
            put64(Out, entry.Size);
            put64(Out, entry.PackedSize);
            put64(Out, entry.Where.LocalHeader);
        }
    }

    bool Zip64;
    ZipEnd End;
    ZipBytes Out;
    std::vector<Entry> Entries;
    size_t DirectoryOffset = 0;
};

} // namespace test
} // namespace qen
