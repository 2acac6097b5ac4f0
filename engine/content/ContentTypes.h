#pragma once

#include "core/Types.h"

namespace qen {

// A content type code: four ASCII letters packed into a u32, the first letter
// in the least significant byte, so that the code reads as its letters in a
// little-endian dump of a saved file. Codes compare as plain u32 values.
constexpr u32 makeContentType(char a, char b, char c, char d) {
    return static_cast<u32>(static_cast<u8>(a)) | (static_cast<u32>(static_cast<u8>(b)) << 8) |
           (static_cast<u32>(static_cast<u8>(c)) << 16) | (static_cast<u32>(static_cast<u8>(d)) << 24);
}

// The type codes of the engine's contents.
enum E_CONTENT_TYPE : u32 {
    ECT_IMAGE_TEXTURE = makeContentType('i', 't', 'e', 'x'),
    ECT_ATLAS_TEXTURE = makeContentType('a', 't', 'e', 'x'),
    ECT_ATLAS_COLLECTION = makeContentType('a', 't', 'x', 'c'),
    ECT_IMAGE = makeContentType('i', 'm', 'a', 'g'),
    ECT_SCENE_NODE = makeContentType('s', 'n', 'o', 'd'),
    ECT_FONT = makeContentType('f', 'o', 'n', 't'),
    ECT_PARTICLE_COLLECTION = makeContentType('p', 'r', 't', 'c'),
    ECT_PARTICLE_EMITTER = makeContentType('p', 'e', 'm', 't'),
    ECT_SOUND = makeContentType('i', 's', 'n', 'd'),
    ECT_SOUND_PACK = makeContentType('s', 'n', 'd', 'p'),
    // The file path held by a file-path property value; no processor loads it.
    ECT_FILE_PATH = makeContentType('f', 'p', 't', 'h')
};

} // namespace qen
