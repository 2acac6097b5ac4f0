// Sound files of any content through the decoder registry, as the audio
// drivers open them: the WAV header and chunk walk, the Ogg Vorbis stream
// through vorbisfile, and the PCM frames of whatever opens, read in blocks
// the input chooses, then whole into a buffer of exactly the decoded size
// (as a static sound reads them), then written as a WAV file and decoded
// again. A decoder that opens describes a sound the drivers can play, never
// hands out more frames than asked for or than it declared, reads the same
// frames after a rewind, and what the WAV writer accepts reads back as the
// same samples.
//
// The first input byte chooses the file name (and so which decoder is tried
// first) and the block size; the rest is the file.

#include "FuzzSupport.h"

#include "audio/CSoundDecoderRegistry.h"
#include "audio/ISoundDecoder.h"
#include "core/io/CMemoryReadWriteFile.h"

#include <cstring>
#include <vector>

using namespace qen;

namespace {

const wchar_t* const Names[] = {L"fuzz.wav", L"fuzz.ogg", L"FUZZ.WAV", L"fuzz.bin"};
constexpr u32 NameCount = sizeof(Names) / sizeof(Names[0]);
// Blocks of 1 to 64 frames, the streaming reads in miniature.
constexpr u32 BlockChoices = 64;
// Bounds on the work of one input: frames read block by block, and the
// decoded size read whole and written out (a static sound's size in the
// drivers is bounded by the streaming threshold the same way).
constexpr u64 MostFramesRead = 1u << 20;
constexpr u64 MostWholeBytes = 4u << 20;

// Made once: the registry is reference counted and lives for the process.
CSoundDecoderRegistry* Registry = nullptr;

bool describesASound(const ISoundDecoder& decoder) {
    const u32 format = decoder.getSampleFormat();
    const bool mono = format == ESSF_MONO8 || format == ESSF_MONO16;
    const bool stereo = format == ESSF_STEREO8 || format == ESSF_STEREO16;
    return decoder.getSampleRate() > 0 &&
           ((mono && decoder.getChannels() == 1) || (stereo && decoder.getChannels() == 2));
}

// Reads block by block from the start; the bytes read.
std::vector<u8> readInBlocks(ISoundDecoder& decoder, u32 blockFrames) {
    const u32 frameBytes = decoder.getBytesPerFrame();
    std::vector<u8> all;
    std::vector<u8> block(static_cast<size_t>(blockFrames) * frameBytes);
    u64 frames = 0;
    while (frames < MostFramesRead) {
        const u32 got = decoder.readFrames(block.data(), blockFrames);
        fuzz::require(got <= blockFrames, "a read hands out at most the frames asked for");
        if (got == 0)
            break;
        frames += got;
        fuzz::require(frames <= decoder.getFrameCount(), "a decoder hands out at most the frames it declared");
        all.insert(all.end(), block.begin(), block.begin() + static_cast<size_t>(got) * frameBytes);
    }
    return all;
}

// Writes the decoder as a WAV file from its start; a decoder of the written
// file when the writer took it.
core::refptr<ISoundDecoder> writtenAndReopened(CSoundDecoderRegistry& registry, ISoundDecoder& decoder) {
    const core::refptr<CMemoryReadWriteFile> written(new CMemoryReadWriteFile(L"written.wav", 0));
    if (!decoder.rewind() || !registry.getWriter(0)->writeSound(written.get(), &decoder))
        return nullptr;
    written->seek(0);
    return core::refptr<ISoundDecoder>(registry.createDecoder(written.get(), SContentKey()));
}

void checkDecoder(CSoundDecoderRegistry& registry, ISoundDecoder& decoder, u32 blockFrames) {
    if (decoder.getFrameCount() == 0)
        return;
    fuzz::require(describesASound(decoder), "an open sound has one or two channels, a rate and a format");

    const std::vector<u8> first = readInBlocks(decoder, blockFrames);
    if (!decoder.rewind())
        return;
    const std::vector<u8> again = readInBlocks(decoder, blockFrames);
    fuzz::require(first == again, "a rewound sound reads the same frames");

    const u64 size = decoder.getDecodedSize();
    if (size > MostWholeBytes || !decoder.rewind())
        return;
    std::vector<u8> whole(static_cast<size_t>(size));
    const u32 got = decoder.readFrames(whole.data(), decoder.getFrameCount());
    fuzz::require(got <= decoder.getFrameCount(), "a whole read stays inside its buffer");
    const bool complete = got == decoder.getFrameCount();
    if (complete && first.size() == whole.size())
        fuzz::require(first == whole, "a whole read gives the frames the blocks gave");

    const core::refptr<ISoundDecoder> reopened = writtenAndReopened(registry, decoder);
    if (!reopened)
        return;
    fuzz::require(complete, "the writer takes only a sound that reads whole");
    fuzz::require(reopened->getChannels() == decoder.getChannels() &&
                      reopened->getSampleRate() == decoder.getSampleRate() &&
                      reopened->getSampleFormat() == decoder.getSampleFormat() &&
                      reopened->getFrameCount() == decoder.getFrameCount(),
                  "a written sound reads back with its layout");
    std::vector<u8> copy(whole.size());
    fuzz::require(reopened->readFrames(copy.data(), reopened->getFrameCount()) == reopened->getFrameCount() &&
                      copy == whole,
                  "a written sound reads back as the same samples");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Registry = new CSoundDecoderRegistry();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const wchar_t* name = Names[data[0] % NameCount];
    const u32 blockFrames = (data[0] / NameCount) % BlockChoices + 1;
    const core::refptr<IReadFile> file = fuzz::memoryFile(data + 1, size - 1, name);
    const core::refptr<ISoundDecoder> decoder(Registry->createDecoder(file.get(), SContentKey()));
    if (decoder)
        checkDecoder(*Registry, *decoder, blockFrames);
    return 0;
}
