#pragma once

#include "audio/ISoundDecoderFactory.h"

namespace qen {

// What the chunks of a RIFF WAVE file say about its samples.
struct SWavInfo {
    enum EKind : u32 { EK_NONE = 0, EK_PCM = 1, EK_EXTENSIBLE = 2 };

    static constexpr u16 TagPcm = 1;
    static constexpr u16 TagExtensible = 0xFFFE;
    // Channel masks the extensible kind is read with.
    static constexpr u32 MaskFrontCentre = 4;
    static constexpr u32 MaskFrontLeftRight = 3;

    u32 Kind = EK_NONE;
    // The "fmt " block as found.
    u16 FormatTag = 0;
    u16 Channels = 0;
    u32 SampleRate = 0;
    u32 BytesPerSecond = 0;
    u16 BlockAlign = 0;
    u16 BitsPerSample = 0;
    // Extensible kind only.
    u16 ExtensionSize = 0;
    u16 ValidBits = 0;
    u32 ChannelMask = 0;
    u8 SubFormat[16] = {};
    // The "data" chunk: its declared length and the file position of its
    // first byte.
    u32 DataSize = 0;
    u32 DataOffset = 0;
};

// Reads the chunk layout of a WAV file from position 0: "RIFF", "WAVE", a
// usable "fmt " chunk and a non-empty "data" chunk (the last one when there
// are several). True with the record filled; false with it cleared. Checks
// structure only: validateWavInfo decides whether the samples are playable.
bool parseWavChunks(IReadFile* file, SWavInfo& info);

// The sample format of a parsed file (E_SOUND_SAMPLE_FORMAT) when its header
// is one the engine plays, with the data size cut to what the file holds;
// ESSF_NONE with one log line naming the file and the fault otherwise.
u32 validateWavInfo(SWavInfo& info, s64 fileSize, const core::stringw& fileName);

// PCM frames of a WAV file, 8-bit unsigned or 16-bit signed, mono or stereo.
// Holds its file; reads never pass the end of the data chunk.
class CSoundDecoderWav : public ISoundDecoder {
public:
    // Grabs the file (positioned anywhere) and reads its header, leaving the
    // file at the first frame; the frame count stays 0 when the file is not
    // a playable WAV.
    explicit CSoundDecoderWav(IReadFile* file);
    ~CSoundDecoderWav() override;

    CSoundDecoderWav(const CSoundDecoderWav&) = delete;
    CSoundDecoderWav& operator=(const CSoundDecoderWav&) = delete;

    bool rewind() override;
    u32 readFrames(void* buffer, u32 frames) override;

    const SWavInfo& getInfo() const { return Info; }

private:
    IReadFile* File;
    SWavInfo Info;
};

class CSoundDecoderFactoryWav : public ISoundDecoderFactory {
public:
    bool isLoadableExtension(const core::stringw& extension) const override;
    bool isLoadableContent(IReadFile* file) const override;
    ISoundDecoder* createDecoder(IReadFile* file, const SContentKey& key) const override;
};

} // namespace qen
