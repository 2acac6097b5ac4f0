/*
 * Reads a whole shader program file into a zero-terminated array, checking the size the file
 * reports before any memory is taken.
 */
#include "video/ShaderProgramText.h"

#include "core/Log.h"
#include "core/io/FileTransfer.h"
#include "core/io/IReadFile.h"

namespace qen {

core::array<c8> readProgramText(IReadFile* file) {
    core::array<c8> text;
    if (!file || file->getSize() <= 0)
        return text;
    const s64 size = file->getSize();
    if (size > MaxShaderProgramFileSize) {
        core::log(ELL_ERROR, L"Shader program file too large to read: %ls", file->getFileName().c_str());
        return text;
    }
    const u32 length = static_cast<u32>(size);
    // One element more than the file holds, for the terminator: a 10-byte file gives an array of
    // 11.
    text.set_used(length + 1);
    if (!file->seek(0) || !core::readFully(file, text.pointer(), length)) {
        core::log(ELL_ERROR, L"Could not read shader program file: %ls", file->getFileName().c_str());
        text.clear();
        return text;
    }
    text[length] = 0;
    return text;
}

} // namespace qen
