#include "audio/CSoundDecoderOgg.h"

#include "core/Log.h"
#include "core/io/FileTransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qen {

namespace {

constexpr int LittleEndian = 0;
constexpr int SixteenBitWords = 2;
constexpr int SignedSamples = 1;
constexpr u32 BytesPerSample = 2;

size_t readCallback(void* buffer, size_t size, size_t count, void* source) {
    const u64 bytes = static_cast<u64>(size) * count;
    if (bytes == 0)
        return 0;
    const s32 got = static_cast<IReadFile*>(source)->read(
        buffer, static_cast<u32>(bytes < core::MaxFileTransfer ? bytes : core::MaxFileTransfer));
    // The library takes the byte count; it calls with size 1.
    return got > 0 ? static_cast<size_t>(got) : 0;
}

int seekCallback(void* source, ogg_int64_t offset, int whence) {
    auto* file = static_cast<IReadFile*>(source);
    bool done = false;
    switch (whence) {
    case SEEK_SET:
        done = file->seek(offset);
        break;
    case SEEK_CUR:
        done = file->seek(offset, true);
        break;
    case SEEK_END:
        done = file->seek(file->getSize() + offset);
        break;
    default:
        break;
    }
    return done ? 0 : -1;
}

// The decoder keeps its file until it is destroyed.
int closeCallback(void*) { return 0; }

long tellCallback(void* source) { return static_cast<long>(static_cast<IReadFile*>(source)->getPos()); }

const ov_callbacks FileCallbacks = {&readCallback, &seekCallback, &closeCallback, &tellCallback};

} // namespace

CSoundDecoderOgg::CSoundDecoderOgg(IReadFile* file) : File(file) {
    std::memset(&Stream, 0, sizeof(Stream));
    if (!File)
        return;
    File->grab();
    Open = ov_open_callbacks(File, &Stream, nullptr, 0, FileCallbacks) == 0;
    if (!Open)
        return;
    const vorbis_info* info = ov_info(&Stream, -1);
    if (info && info->rate > 0 && (info->channels == 1 || info->channels == 2) && linksMatch(info)) {
        Channels = static_cast<u32>(info->channels);
        SampleRate = static_cast<u32>(info->rate);
        SampleFormat = Channels == 1 ? ESSF_MONO16 : ESSF_STEREO16;
        const ogg_int64_t total = ov_pcm_total(&Stream, -1);
        // Frame counts are 32-bit; a longer stream (over a day at 44.1 kHz)
        // or an unknown length gives no decoder.
        if (total > 0 && total <= static_cast<ogg_int64_t>(0xFFFFFFFFu))
            FrameCount = static_cast<u32>(total);
        FileName = core::stringc(File->getFileName());
    }
    if (FrameCount == 0) {
        ov_clear(&Stream);
        Open = false;
        return;
    }
    // Start where a rewind starts: on some damaged files the library finds
    // no audio from where opening left it, yet plays from the start, so a
    // sound would be silent the first time and play only once rewound.
    rewind();
}

bool CSoundDecoderOgg::linksMatch(const vorbis_info* first) {
    const long links = ov_streams(&Stream);
    for (long link = 1; link < links; ++link) {
        const vorbis_info* info = ov_info(&Stream, static_cast<int>(link));
        if (info && info->channels == first->channels && info->rate == first->rate)
            continue;
        // One layout serves the whole file: a link of another would play at
        // the wrong speed or deliver other frames than declared.
        core::log(ELL_ERROR,
                  L"Ogg Vorbis file %ls is not played: its link %ld has %d channels at %ld Hz, the first %d at %ld Hz",
                  File->getFileName().c_str(),
                  link + 1,
                  info ? info->channels : 0,
                  info ? info->rate : 0L,
                  first->channels,
                  first->rate);
        return false;
    }
    return true;
}

CSoundDecoderOgg::~CSoundDecoderOgg() {
    if (Open)
        ov_clear(&Stream);
    if (File)
        File->releaseRef();
}

bool CSoundDecoderOgg::rewind() {
    if (!Open || ov_raw_seek(&Stream, 0) != 0)
        return false;
    FramesRead = 0;
    return true;
}

u32 CSoundDecoderOgg::readFrames(void* buffer, u32 frames) {
    if (!Open || !buffer)
        return 0;
    frames = std::min(frames, FrameCount - FramesRead);
    const u32 frameBytes = Channels * BytesPerSample;
    const u64 wanted = static_cast<u64>(frames) * frameBytes;
    char* out = static_cast<char*>(buffer);
    u64 obtained = 0;
    while (obtained < wanted) {
        const u64 left = wanted - obtained;
        // The library takes an int length.
        const int request = static_cast<int>(left < 0x7FFFFFFF ? left : 0x7FFFFFFF);
        int section = 0;
        const long got =
            ov_read(&Stream, out + obtained, request, LittleEndian, SixteenBitWords, SignedSamples, &section);
        // A hole is a damaged stretch the library has skipped: what follows
        // it still plays.
        if (got == OV_HOLE)
            continue;
        if (got <= 0)
            break;
        obtained += static_cast<u64>(got);
    }
    const u32 framesObtained = static_cast<u32>(obtained / frameBytes);
    FramesRead += framesObtained;
    return framesObtained;
}

bool CSoundDecoderOgg::isOggVorbis(IReadFile* file) {
    if (!file)
        return false;
    OggVorbis_File stream;
    if (ov_test_callbacks(file, &stream, nullptr, 0, FileCallbacks) != 0)
        return false;
    const bool known = ov_test_open(&stream) == 0 && ov_info(&stream, -1) != nullptr;
    ov_clear(&stream);
    return known;
}

bool CSoundDecoderFactoryOgg::isLoadableExtension(const core::stringw& extension) const { return extension == L"ogg"; }

bool CSoundDecoderFactoryOgg::isLoadableContent(IReadFile* file) const { return CSoundDecoderOgg::isOggVorbis(file); }

ISoundDecoder* CSoundDecoderFactoryOgg::createDecoder(IReadFile* file, const SContentKey&) const {
    return createDecoderWithFrames<CSoundDecoderOgg>(file);
}

} // namespace qen
