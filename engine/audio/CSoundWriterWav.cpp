#include "audio/CSoundWriterWav.h"

#include "core/io/ByteOrder.h"

#include <cstring>

namespace qen {

bool CSoundWriterWav::isWritableExtension(const core::stringw& fileName) const { return fileName.find(L".wav") >= 0; }

bool CSoundWriterWav::writeSound(IWriteFile* file, ISoundDecoder* decoder) const {
    if (!file || !decoder || decoder->getBytesPerFrame() == 0)
        return false;
    const u32 sampleBytes = getSampleBytes(decoder->getSampleFormat());
    const u32 channels = decoder->getChannels();
    const u32 dataSize = sampleBytes * channels * decoder->getFrameCount();

    u8 header[HeaderSize];
    std::memcpy(header, "RIFF", 4);
    core::writeLE32(header + 4, dataSize + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    core::writeLE32(header + 16, 16);
    core::writeLE16(header + 20, 1);
    core::writeLE16(header + 22, static_cast<u16>(channels));
    core::writeLE32(header + 24, decoder->getSampleRate());
    core::writeLE32(header + 28, decoder->getSampleRate() * channels * sampleBytes);
    core::writeLE16(header + 32, static_cast<u16>(channels * sampleBytes));
    core::writeLE16(header + 34, static_cast<u16>(sampleBytes * 8));
    std::memcpy(header + 36, "data", 4);
    core::writeLE32(header + 40, dataSize);
    file->write(header, HeaderSize);

    u8 block[BlockBytes];
    const u32 framesPerBlock = BlockBytes / decoder->getBytesPerFrame();
    while (const u32 frames = decoder->readFrames(block, framesPerBlock))
        file->write(block, frames * decoder->getBytesPerFrame());
    return true;
}

} // namespace qen
