#pragma once

#include "core/Types.h"
#include "core/containers/String.h"
#include "core/math/Size2d.h"
#include "core/refptr.h"

#include <memory>

namespace qen {

class CSoftwareImage;
class IReadFile;
struct SYCbCrPlanes;

// Plays the picture of an Ogg file holding a Theora video stream: finds the
// Theora stream among the file's logical streams (others, such as the
// clip's Vorbis sound, are passed over), decodes frames as playing time is
// given to advance, and converts the current frame into a software image.
// It has no sound and no texture of its own; GVideoNode owns one by value.
//
// Holds one reference to its file. The framing is libogg's and the decoding
// libtheora's (its theora_* interface); file data is fed 4096 bytes at a
// time, only when the stream runs out of packets, and at most two frames are
// decoded per advance. Frames larger than kMaxFrameSide on a side, and pixel
// formats other than 4:2:0, 4:2:2 and 4:4:4, are refused at open. Main
// thread only.
class GTheoraVideoStream {
public:
    // Bytes read from the file for each page request.
    static constexpr u32 kReadChunkBytes = 4096;
    // A frame side the header may claim but no texture takes: the decoder
    // would allocate its frame buffers from it before the first frame.
    static constexpr u32 kMaxFrameSide = 4096;

    GTheoraVideoStream();
    virtual ~GTheoraVideoStream();

    GTheoraVideoStream(const GTheoraVideoStream&) = delete;
    GTheoraVideoStream& operator=(const GTheoraVideoStream&) = delete;

    // Opens the path through the device's file system (disk first, then the
    // mounted archives) and reads the headers. False, with a log line, when
    // the file is missing or holds no playable Theora stream.
    bool open(const core::stringc& path);
    // The same on an open file, which the reader grabs.
    bool open(IReadFile* file);
    // Reads the headers of the file held again: the clip plays from its
    // start.
    bool rewind();
    // Releases the file and resets everything; returns false.
    bool close();

    // Adds playing time; true when the frame the time asks for changed and a
    // frame was decoded (also when that decoding met the end: see hasEnded).
    bool advance(s32 milliseconds);

    // Writes the current frame into an A8R8G8B8 or R8G8B8 image at least as
    // large as the frame; other images, and every image before the first
    // frame, are left untouched.
    void copyFrameToImage(CSoftwareImage* image) const;

    // The headers were read and the decoder is set up.
    bool isReady() const { return Ready; }
    // No more frames: the end of the data, a packet that failed to decode,
    // or no open stream.
    bool hasEnded() const { return Ended; }
    // Presentation time of the last decoded frame, in ms.
    f32 getFrameTime() const { return FrameTime; }
    // The frame number the playing time asks for; -1 before a frame.
    s32 getFrameIndex() const { return FrameIndex; }
    s64 getElapsed() const { return Elapsed; }
    // The encoded frame: the picture padded to whole 16 x 16 blocks.
    core::size2du getFrameSize() const { return core::size2du(FrameWidth, FrameHeight); }
    f32 getFramesPerSecond() const { return FramesPerSecond; }
    // How many frames were decoded since the last open or rewind.
    u32 getDecodedFrameCount() const { return DecodedFrames; }
    // The planes of the last decoded frame; empty (null planes) before one.
    SYCbCrPlanes getFramePlanes() const;

private:
    struct SLibraryState;

    // Resets every field, then reads the headers of the file when there is
    // one; true when the decoder is set up.
    bool readHeaders(IReadFile* file);
    bool findTheoraStream();
    bool readRemainingHeaders();
    // Refuses a stream whose identification header the engine cannot show.
    bool acceptStreamInfo();
    // Up to kReadChunkBytes of the file into the sync state; the count read,
    // 0 at the end of the file.
    u32 readPage();
    // Takes the next complete page already buffered into the Theora stream;
    // false when none is buffered.
    bool takeBufferedPage();
    void decodeNextFrame(bool allowSkip);
    void clearDecoderState();
    core::stringc fileName() const;

    bool Ready = false;
    core::refptr<IReadFile> File;
    s64 Elapsed = 0;
    f32 FrameTime = 0.f;
    s32 FrameIndex = -1;
    u32 FrameWidth = 0;
    u32 FrameHeight = 0;
    f32 FramesPerSecond = 0.f;
    u32 FpsNumerator = 0;
    u32 FpsDenominator = 1;
    bool Ended = true;
    u32 ChromaShiftX = 1;
    u32 ChromaShiftY = 1;
    u32 DecodedFrames = 0;
    std::unique_ptr<SLibraryState> Library;
};

} // namespace qen
