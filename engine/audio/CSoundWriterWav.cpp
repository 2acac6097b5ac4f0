/*
 * Writes a fixed header computed from what the decoder reports, then copies its frames block by
 * block. The sizes go out before any frame is read, so the byte total is compared with them at the
 * end. A failure after writing has begun leaves the partial output in the file.
 */
#include "audio/CSoundWriterWav.h"

#include "core/Log.h"
#include "core/io/ByteOrder.h"

#include <cstring>

namespace qen {

bool CSoundWriterWav::isWritableExtension(const core::stringw& fileName) const { return fileName.find(L".wav") >= 0; }

bool CSoundWriterWav::writeSound(IWriteFile* file, ISoundDecoder* decoder) const {
    // A decoder with no channels has 0 bytes per frame; stopping here also protects the division
    // that sizes the blocks.
    if (!file || !decoder || decoder->getBytesPerFrame() == 0)
        return false;
    // The RIFF sizes are 32-bit and count the 36 header bytes after them.
    if (decoder->getDecodedSize() > MaxDataSize) {
        core::log(ELL_ERROR,
                  "%s is too long for a WAV file (%llu bytes of samples)",
                  decoder->getFileName().c_str(),
                  static_cast<unsigned long long>(decoder->getDecodedSize()));
        return false;
    }
    const u32 sampleBytes = getSampleBytes(decoder->getSampleFormat());
    const u32 channels = decoder->getChannels();
    const u32 dataSize = static_cast<u32>(decoder->getDecodedSize());

    u8 header[HeaderSize];
    std::memcpy(header, "RIFF", 4);
    // This size leaves out the first 8 bytes of the file: 1000 frames of 16-bit stereo give 4000
    // data bytes and 4036 here.
    core::writeLE32(header + 4, dataSize + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    core::writeLE32(header + 16, 16);
    core::writeLE16(header + 20, 1);
    core::writeLE16(header + 22, static_cast<u16>(channels));
    core::writeLE32(header + 24, decoder->getSampleRate());
    // For 16-bit stereo at 44100 frames per second this is 176400, and the block size after it is
    // 4.
    core::writeLE32(header + 28, decoder->getSampleRate() * channels * sampleBytes);
    core::writeLE16(header + 32, static_cast<u16>(channels * sampleBytes));
    core::writeLE16(header + 34, static_cast<u16>(sampleBytes * 8));
    std::memcpy(header + 36, "data", 4);
    core::writeLE32(header + 40, dataSize);
    if (file->write(header, HeaderSize) != static_cast<s32>(HeaderSize))
        return writeFailed(decoder);

    u8 block[BlockBytes];
    // Rounds down to whole frames, so none is split between blocks: 4 bytes per frame gives 1024
    // frames.
    const u32 framesPerBlock = BlockBytes / decoder->getBytesPerFrame();
    u64 written = 0;
    while (const u32 frames = decoder->readFrames(block, framesPerBlock)) {
        const u32 bytes = frames * decoder->getBytesPerFrame();
        if (file->write(block, bytes) != static_cast<s32>(bytes))
            return writeFailed(decoder);
        written += bytes;
    }
    // A sound that ends early leaves a header that promises more than the
    // file holds.
    if (written != dataSize)
        return writeFailed(decoder);
    return true;
}

bool CSoundWriterWav::writeFailed(ISoundDecoder* decoder) {
    core::log(ELL_ERROR, "Could not write all of %s as a WAV file", decoder->getFileName().c_str());
    return false;
}

} // namespace qen
