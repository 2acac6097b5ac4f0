// Reading a deflated zip entry through the file system (openRead of a name
// found in a mounted zip) against inflating the same raw deflate bytes with
// zlib directly, the limit the archive can approach. Both sides check the
// CRC-32 of what they inflated, and both outputs are compared byte for byte.
// The archive also looks for the name on disk first, copies the packed bytes
// out of the archive file and hands the bytes over through a read: one case
// leaves that to the archive alone, the other has zlib's side do the same
// disk probe and copy, so both figures show. Reports both median times and
// their ratio (archive / zlib) as counters.

#include "core/io/CFileSystem.h"
#include "core/io/CMemoryFile.h"
#include "core/io/archives/CArchiveLoaderZip.h"
#include "core/io/archives/IFileArchive.h"
#include "core/refptr.h"

#include "tests/engine/core/io/archives/ZipFixtures.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace qen;

namespace {

using Bytes = test::ZipBytes;

// Milliseconds per read of the whole entry.
constexpr bench::SPairCounters kAgainstZlib{"ours_ms", "zlib_ms", 1e3};

constexpr u32 EntrySize = 4 * 1024 * 1024;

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

// What zlib's side adds to inflating, to match the archive's extra work.
enum class EPeerWork {
    InflateAndCrc,
    AlsoDiskProbeAndCopy,
};

void compareWithZlib(benchmark::State& state, EPeerWork peerWork) {
    const std::string content = makeContent();
    const char* const entryName = "level/data.bin";
    // The archive's entry holds the same deflate stream as zlib's side reads.
    const Bytes packed = test::rawDeflate(content);
    test::ZipWriter writer;
    writer.add(entryName, content);
    Bytes archiveBytes = writer.finish();
    const u32 storedCrc = test::crcOf(content);

    const core::refptr<IReadFile> archiveFile(
        new CMemoryFile(archiveBytes.data(), static_cast<s64>(archiveBytes.size()), L"bench.zip", false));
    const core::refptr<CFileSystem> fileSystem(new CFileSystem());
    if (!fileSystem->addArchive(archiveFile.get(), nullptr)) {
        bench::failCase(state, "the archive did not mount");
        return;
    }
    Bytes oursOut(EntrySize);
    Bytes theirsOut(EntrySize);
    Bytes packedCopy(packed.size());

    auto ours = [&]() -> u32 {
        const core::refptr<IReadFile> file(fileSystem->openRead(core::stringw(entryName)));
        if (!file)
            return 0;
        return static_cast<u32>(file->read(oursOut.data(), EntrySize));
    };
    auto theirs = [&]() -> u32 {
        const Bytef* source = packed.data();
        if (peerWork == EPeerWork::AlsoDiskProbeAndCopy) {
            if (std::FILE* onDisk = std::fopen(entryName, "rb"))
                std::fclose(onDisk);
            std::memcpy(packedCopy.data(), packed.data(), packed.size());
            source = packedCopy.data();
        }
        z_stream stream{};
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = const_cast<Bytef*>(source);
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = theirsOut.data();
        stream.avail_out = EntrySize;
        const bool inflated = inflate(&stream, Z_FINISH) == Z_STREAM_END;
        const u32 size = static_cast<u32>(stream.total_out);
        inflateEnd(&stream);
        const u32 crc = static_cast<u32>(crc32(0L, theirsOut.data(), size));
        return inflated && crc == storedCrc ? size : 0;
    };

    bench::PairTimer timer;
    for (auto _ : state) {
        timer.run(state, ours, theirs);
        timer.check(state, oursOut == theirsOut, "the entry's bytes differ");
    }
    timer.report(state, kAgainstZlib);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * EntrySize);
}

void ZipDeflatedEntryVsZlibInflate(benchmark::State& state) { compareWithZlib(state, EPeerWork::InflateAndCrc); }

void ZipDeflatedEntryVsZlibWithProbeAndCopy(benchmark::State& state) {
    compareWithZlib(state, EPeerWork::AlsoDiskProbeAndCopy);
}

} // namespace

BENCHMARK(ZipDeflatedEntryVsZlibInflate)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ZipDeflatedEntryVsZlibWithProbeAndCopy)->UseManualTime()->Unit(benchmark::kMillisecond);
