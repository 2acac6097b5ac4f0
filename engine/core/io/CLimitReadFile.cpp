/*
 * Maps a range of another file to a file of its own that starts at position 0. The constructor
 * fixes the bounds inside the source, seek keeps Pos within them, and read adds AreaStart to reach
 * the source.
 */
#include "core/io/CLimitReadFile.h"

#include "core/io/FileTransfer.h"

#include <algorithm>
#include <limits>

namespace qen {

CLimitReadFile::CLimitReadFile(IReadFile* source, s64 start, s64 size, const core::stringw& name) : FileName(name) {
    if (!source)
        return;
    File.share(source);
    // A window reaching past the source (a damaged archive header) would
    // report bytes that can never be read.
    const s64 sourceSize = std::max<s64>(source->getSize(), 0);
    AreaStart = std::clamp<s64>(start, 0, sourceSize);
    // With a source of 100 bytes, start 90 and size 50 give a length of 10 and an AreaEnd of 100.
    const s64 length = std::clamp<s64>(size, 0, sourceSize - AreaStart);
    AreaEnd = AreaStart + length;
}

s32 CLimitReadFile::read(void* buffer, u32 count) {
    if (!File || !buffer)
        return 0;
    const s64 absolute = AreaStart + Pos;
    const u32 n = core::clampToRemaining(count, absolute, AreaEnd);
    if (n == 0 || !File->seek(absolute, false))
        return 0;
    const s32 got = File->read(buffer, n);
    if (got <= 0)
        return 0;
    // Advances by what really arrived, so after a short read the next one continues without a gap.
    Pos += got;
    return got;
}

bool CLimitReadFile::seek(s64 position, bool relative) {
    s64 target = position;
    // A sum too large for s64 becomes the largest value, which the clamp below turns into the
    // window's end.
    if (relative && __builtin_add_overflow(Pos, position, &target))
        target = position < 0 ? 0 : std::numeric_limits<s64>::max();
    Pos = std::clamp<s64>(target, 0, AreaEnd - AreaStart);
    return true;
}

s64 CLimitReadFile::getSize() const { return AreaEnd - AreaStart; }

s64 CLimitReadFile::getPos() const { return Pos; }

const core::stringw& CLimitReadFile::getFileName() const { return FileName; }

} // namespace qen
