// Reading a deflated zip entry through the file system (openRead of a name
// found in a mounted zip) against inflating the same raw deflate bytes with
// zlib directly, the limit the archive can approach. The archive's extra work
// is the failed disk lookup, copying the packed bytes out of the archive
// file, checking the CRC-32 and handing the bytes over through a read.
// Reports both times and their ratio (archive / zlib) as counters.

#include "core/io/CFileSystem.h"
#include "core/io/CMemoryFile.h"
#include "core/io/archives/CArchiveLoaderZip.h"
#include "core/io/archives/IFileArchive.h"
#include "core/refptr.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qen;

namespace {

using Bytes = std::vector<u8>;

// Milliseconds per read of the whole entry.
constexpr bench::SPairCounters kAgainstZlib{"ours_ms", "zlib_ms", 1e3};

constexpr u32 EntrySize = 4 * 1024 * 1024;

void put16(Bytes& out, u32 value) {
    out.push_back(static_cast<u8>(value));
    out.push_back(static_cast<u8>(value >> 8));
}

void put32(Bytes& out, u32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// Text with the repetition of real content: words drawn from a small set.
std::string makeContent() {
    std::string text;
    text.reserve(EntrySize + 16);
    u32 state = 12345;
    while (text.size() < EntrySize) {
        state = state * 1103515245u + 12345u;
        text += "token" + std::to_string((state >> 16) % 300) + ((state & 0x300) ? " " : "\n");
    }
    text.resize(EntrySize);
    return text;
}

Bytes rawDeflate(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A one-entry archive: local header, data, central directory, end record.
Bytes makeArchive(const std::string& content, const Bytes& packed) {
    const u32 crc = static_cast<u32>(crc32(0L, reinterpret_cast<const Bytef*>(content.data()), EntrySize));
    const std::string name = "level/data.bin";
    Bytes out;
    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0);
    put16(out, 8);
    put32(out, 0);
    put32(out, crc);
    put32(out, static_cast<u32>(packed.size()));
    put32(out, EntrySize);
    put16(out, static_cast<u32>(name.size()));
    put16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), packed.begin(), packed.end());
    const u32 directory = static_cast<u32>(out.size());
    put32(out, 0x02014b50);
    put16(out, 20);
    put16(out, 20);
    put16(out, 0);
    put16(out, 8);
    put32(out, 0);
    put32(out, crc);
    put32(out, static_cast<u32>(packed.size()));
    put32(out, EntrySize);
    put16(out, static_cast<u32>(name.size()));
    for (int i = 0; i < 4; ++i)
        put16(out, 0);
    put32(out, 0);
    put32(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    const u32 directorySize = static_cast<u32>(out.size()) - directory;
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, directorySize);
    put32(out, directory);
    put16(out, 0);
    return out;
}

void ZipDeflatedEntryVsZlibInflate(benchmark::State& state) {
    const std::string content = makeContent();
    const Bytes packed = rawDeflate(content);
    Bytes archiveBytes = makeArchive(content, packed);

    const core::refptr<IReadFile> archiveFile(
        new CMemoryFile(archiveBytes.data(), static_cast<s64>(archiveBytes.size()), L"bench.zip", false));
    const core::refptr<CFileSystem> fileSystem(new CFileSystem());
    if (!fileSystem->addArchive(archiveFile.get(), nullptr)) {
        state.SkipWithError("the archive did not mount");
        return;
    }
    std::vector<u8> out(EntrySize);

    auto ours = [&] {
        const core::refptr<IReadFile> file(fileSystem->openRead(L"level/data.bin"));
        if (!file || file->read(out.data(), EntrySize) != static_cast<s32>(EntrySize))
            state.SkipWithError("the entry did not read");
        benchmark::DoNotOptimize(out.data());
    };
    auto theirs = [&] {
        z_stream stream{};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = const_cast<Bytef*>(packed.data());
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = out.data();
        stream.avail_out = EntrySize;
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("zlib did not inflate");
        inflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    };

    bench::PairTimer timer;
    for (auto _ : state)
        timer.run(state, ours, theirs);
    timer.report(state, kAgainstZlib);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * EntrySize);
}

} // namespace

BENCHMARK(ZipDeflatedEntryVsZlibInflate)->UseManualTime()->Unit(benchmark::kMillisecond);
