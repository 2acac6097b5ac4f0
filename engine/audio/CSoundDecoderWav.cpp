/*
 * Plays WAV files by copying sample bytes straight from the file, without conversion.
 * parseWavChunks walks the chunks and records the format and the place of the data,
 * validateWavInfo turns that record into a sample format or refuses it, and the decoder's
 * constructor runs both before it declares any frames. The file's own position is the only record
 * of progress, so nothing else may move the file between calls of readFrames; rewind sets it back
 * to the first frame.
 */
#include "audio/CSoundDecoderWav.h"

#include "core/Log.h"
#include "core/io/ByteOrder.h"
#include "core/io/FileTransfer.h"

#include <cstring>

namespace qen {

namespace {

constexpr u32 RiffHeaderSize = 12;
constexpr u32 ChunkHeaderSize = 8;
constexpr u32 PcmFormatSize = 16;
constexpr u32 ExtensibleFormatSize = 40;

// Compares four bytes without regard to letter case; the ids in the file have no terminator, and
// the space in "fmt " counts.
bool sameId(const u8* id, const char* text) {
    for (u32 i = 0; i < 4; ++i) {
        if (core::detail::asciiLower(static_cast<char>(id[i])) != core::detail::asciiLower(text[i]))
            return false;
    }
    return true;
}

bool skip(IReadFile* file, s64 bytes) { return bytes == 0 || file->seek(bytes, true); }

// A format it does not take leaves info untouched, so Kind stays EK_NONE unless another format
// chunk fits. The caller passes a zero-filled block of ExtensibleFormatSize bytes, so the tag can
// be read even when the chunk is shorter.
void readFormatBlock(const u8* block, u32 size, SWavInfo& info) {
    const u16 tag = core::readLE16(block);
    const bool extensible = tag == SWavInfo::TagExtensible && size >= ExtensibleFormatSize;
    if (!extensible && (tag != SWavInfo::TagPcm || size < PcmFormatSize))
        return;
    info.Kind = extensible ? SWavInfo::EK_EXTENSIBLE : SWavInfo::EK_PCM;
    info.FormatTag = tag;
    info.Channels = core::readLE16(block + 2);
    info.SampleRate = core::readLE32(block + 4);
    info.BytesPerSecond = core::readLE32(block + 8);
    info.BlockAlign = core::readLE16(block + 12);
    info.BitsPerSample = core::readLE16(block + 14);
    if (extensible) {
        info.ExtensionSize = core::readLE16(block + 16);
        info.ValidBits = core::readLE16(block + 18);
        info.ChannelMask = core::readLE32(block + 20);
        std::memcpy(info.SubFormat, block + 24, sizeof(info.SubFormat));
    }
}

// The channel layouts the engine plays, per kind of format block.
bool isPlayableLayout(const SWavInfo& info) {
    if (info.Channels != 1 && info.Channels != 2)
        return false;
    // Only an extensible block carries a speaker mask, so plain PCM is settled by its channel
    // count.
    if (info.Kind == SWavInfo::EK_PCM)
        return true;
    return info.ChannelMask == (info.Channels == 1 ? SWavInfo::MaskFrontCentre : SWavInfo::MaskFrontLeftRight);
}

// Returns ESSF_NONE so that validateWavInfo can log and refuse in one statement.
u32 refuse(const core::stringw& fileName, const char* fault) {
    core::log(ELL_ERROR, L"Unplayable WAV file %ls: %s", fileName.c_str(), fault);
    return ESSF_NONE;
}

} // namespace

bool parseWavChunks(IReadFile* file, SWavInfo& info) {
    info = SWavInfo();
    u8 header[RiffHeaderSize];
    if (!file || !core::readFully(file, header, RiffHeaderSize) || !sameId(header, "RIFF") ||
        !sameId(header + 8, "WAVE"))
        return false;

    u8 chunk[ChunkHeaderSize];
    while (core::readFully(file, chunk, ChunkHeaderSize)) {
        const u32 size = core::readLE32(chunk + 4);
        // A larger format chunk falls through to the plain skip, so the read below cannot overrun
        // block.
        if (sameId(chunk, "fmt ") && size <= ExtensibleFormatSize) {
            u8 block[ExtensibleFormatSize] = {};
            if (!core::readFully(file, block, size))
                break;
            readFormatBlock(block, size, info);
        } else if (sameId(chunk, "data")) {
            // Recorded before the skip: if the file is cut short and the skip fails, the walk ends
            // but the data found still counts.
            info.DataSize = size;
            info.DataOffset = static_cast<u32>(file->getPos());
            if (!skip(file, size))
                break;
        } else if (!skip(file, size)) {
            break;
        }
        // Chunks start at even offsets: one of size 5 is followed by a pad byte that its size
        // leaves out.
        if ((size & 1) != 0 && !skip(file, 1))
            break;
    }

    // Format and data may come in either order, but both are needed. A failed parse clears info,
    // so the caller sees no half-filled record.
    const bool found = info.DataSize != 0 && info.DataOffset != 0 && info.Kind != SWavInfo::EK_NONE;
    if (!found)
        info = SWavInfo();
    return found;
}

u32 validateWavInfo(SWavInfo& info, s64 fileSize, const core::stringw& fileName) {
    if (info.BitsPerSample != 8 && info.BitsPerSample != 16)
        return refuse(fileName, "only 8 and 16 bits per sample are played");
    if (!isPlayableLayout(info))
        return refuse(fileName, "only mono and stereo are played");
    if (info.SampleRate == 0)
        return refuse(fileName, "sample rate 0");
    // A frame is one sample for each channel: 4 bytes for 16-bit stereo, 1 for 8-bit mono.
    const u32 frameBytes = info.Channels * (info.BitsPerSample / 8u);
    if (info.BlockAlign != frameBytes)
        return refuse(fileName, "block alignment does not match channels and sample size");

    // A data chunk longer than the file (a file cut short) plays what is there.
    const s64 available = fileSize - static_cast<s64>(info.DataOffset);
    // Also catches a data offset past the end of the file, where available is negative.
    if (available < static_cast<s64>(frameBytes))
        return refuse(fileName, "no sample data inside the file");
    // A 1044-byte file with its data at 44 and a declared size of 4000 gets DataSize 1000, which
    // is 250 frames of 16-bit stereo.
    if (static_cast<s64>(info.DataSize) > available) {
        core::log(ELL_WARNING, L"WAV file %ls is shorter than its data chunk; playing what it holds", fileName.c_str());
        info.DataSize = static_cast<u32>(available);
    }
    if (info.Channels == 1)
        return info.BitsPerSample == 16 ? ESSF_MONO16 : ESSF_MONO8;
    return info.BitsPerSample == 16 ? ESSF_STEREO16 : ESSF_STEREO8;
}

CSoundDecoderWav::CSoundDecoderWav(IReadFile* file) : File(file) {
    if (!File)
        return;
    File->grab();
    // parseWavChunks expects the RIFF header at the current position.
    File->seek(0);
    if (!parseWavChunks(File, Info))
        return;
    const u32 format = validateWavInfo(Info, File->getSize(), File->getFileName());
    if (format == ESSF_NONE)
        return;
    SampleFormat = format;
    Channels = Info.Channels;
    SampleRate = Info.SampleRate;
    // Rounds down, so an incomplete last frame is dropped.
    FrameCount = Info.DataSize / getBytesPerFrame();
    FileName = core::stringc(File->getFileName());
    // Reads start at the first frame.
    rewind();
}

CSoundDecoderWav::~CSoundDecoderWav() {
    if (File)
        File->releaseRef();
}

bool CSoundDecoderWav::rewind() { return File && File->seek(Info.DataOffset); }

u32 CSoundDecoderWav::readFrames(void* buffer, u32 frames) {
    if (!File || FrameCount == 0 || !buffer)
        return 0;
    const u32 frameBytes = getBytesPerFrame();
    // Counted in whole frames, not from DataSize: 1002 bytes of 4-byte frames end after 1000.
    const s64 dataEnd = static_cast<s64>(Info.DataOffset) + FrameCount * static_cast<s64>(frameBytes);
    // Computed in 64 bits because the product can exceed a u32. Large requests are cut to
    // MaxFileTransfer, so the caller has to go by the returned count.
    const u64 wanted = static_cast<u64>(frames) * frameBytes;
    const u32 request = core::clampToRemaining(
        wanted > core::MaxFileTransfer ? core::MaxFileTransfer : u32(wanted), File->getPos(), dataEnd);
    // Whole frames only, so that the next read starts on a frame.
    const u32 bytes = request - request % frameBytes;
    if (bytes == 0)
        return 0;
    const s32 got = File->read(buffer, bytes);
    return got > 0 ? static_cast<u32>(got) / frameBytes : 0;
}

bool CSoundDecoderFactoryWav::isLoadableExtension(const core::stringw& extension) const { return extension == L"wav"; }

// Checks the chunks only: a WAV file with an unplayable layout is still recognised here, and the
// decoder's constructor then refuses and logs it.
bool CSoundDecoderFactoryWav::isLoadableContent(IReadFile* file) const {
    SWavInfo info;
    return parseWavChunks(file, info);
}

ISoundDecoder* CSoundDecoderFactoryWav::createDecoder(IReadFile* file, const SContentKey&) const {
    return createDecoderWithFrames<CSoundDecoderWav>(file);
}

} // namespace qen
