// Ogg files of any content through the Theora stream reader: the search for
// the Theora stream among the file's streams, the three headers, the frame
// size and pixel format checks, and the decoding and colour conversion of
// the frames that follow, played in steps the input chooses and once more
// after a rewind. A frame that opens is within the reader's limits, no
// advance decodes more than a frame plus one dropped frame, and copying a
// frame never writes outside the image.
//
// The first input byte chooses the playing step (1 to 256 ms); the rest is
// the file.

#include "FuzzSupport.h"

#include "game/nodes/GTheoraVideoStream.h"
#include "video/CSoftwareImage.h"

using namespace qen;

namespace {

// Enough steps to reach past the headers into several frames, few enough
// that a large frame keeps an input well inside the time limit.
constexpr int kMaxSteps = 24;
constexpr u32 kMostFramesPerAdvance = 2;

void play(GTheoraVideoStream& stream, s32 step) {
    if (!stream.isReady())
        return;
    const core::size2du size = stream.getFrameSize();
    fuzz::require(size.Width > 0 && size.Height > 0, "an open stream has a frame");
    fuzz::require(size.Width <= GTheoraVideoStream::kMaxFrameSide && size.Height <= GTheoraVideoStream::kMaxFrameSide,
                  "an open stream's frame is within the side limit");
    const core::refptr<CSoftwareImage> argb(CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, size));
    const core::refptr<CSoftwareImage> rgb(CSoftwareImage::create(SContentKey(), ColorFormat::R8G8B8, size));
    for (int i = 0; i < kMaxSteps && !stream.hasEnded(); ++i) {
        const u32 before = stream.getDecodedFrameCount();
        const bool decoded = stream.advance(step);
        fuzz::require(stream.getDecodedFrameCount() - before <= kMostFramesPerAdvance,
                      "one advance decodes at most a frame and a dropped one");
        if (!decoded)
            continue;
        stream.copyFrameToImage((i & 1) ? rgb.get() : argb.get());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const s32 step = static_cast<s32>(data[0]) + 1;
    const core::refptr<IReadFile> file = fuzz::memoryFile(data + 1, size - 1, L"fuzz.ogv");
    GTheoraVideoStream stream;
    stream.open(file.get());
    play(stream, step);
    if (stream.rewind())
        play(stream, step);
    stream.close();
    fuzz::require(!stream.advance(step), "a closed stream plays nothing");
    return 0;
}
