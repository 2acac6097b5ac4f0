#pragma once

#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/io/IReadFile.h"
#include "core/io/Path.h"

namespace qen {
namespace core {

// How the image and sound registries pick a codec for an open file: first
// every codec that takes the file name's lower-cased extension, then every
// other codec that recognises the content, so that a misnamed file is still
// read. The file is rewound before each attempt. `make(codec)` returns the
// codec's result (with one reference for the caller) or null; the first
// non-null result is returned. A codec that failed by extension is not asked
// again by content: the same bytes would fail the same way.
//
// Codec has isLoadableExtension(const stringw&) and isLoadableContent(IReadFile*).
template <class Codec, class Make>
auto chooseCodec(const array<Codec*>& codecs, IReadFile* file, Make make) -> decltype(make(codecs[0])) {
    if (!file)
        return nullptr;
    stringw extension = getFileExtension(file->getFileName());
    extension.makeLower();
    for (Codec* codec : codecs) {
        if (!codec->isLoadableExtension(extension))
            continue;
        file->seek(0);
        if (auto result = make(codec))
            return result;
    }
    for (Codec* codec : codecs) {
        if (codec->isLoadableExtension(extension))
            continue;
        file->seek(0);
        if (!codec->isLoadableContent(file))
            continue;
        file->seek(0);
        if (auto result = make(codec))
            return result;
    }
    return nullptr;
}

} // namespace core
} // namespace qen
