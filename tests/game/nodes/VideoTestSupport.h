#pragma once

// Helpers of the video tests: clips as memory files and scratch files, clips
// with a changed identification header, and the luma of a decoded frame.

#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "engine/content/MemoryFileSystem.h"
#include "game/nodes/GTheoraVideoStream.h"
#include "game/nodes/GYCbCrConversion.h"
#include "support/VideoFixtures.h"

#include <ogg/ogg.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace qen {
namespace test {

// A clip as a memory file; one reference for the caller.
inline CMemoryFile* clipFile(const std::string& bytes, const wchar_t* name = L"clip.ogv") {
    return memoryFile(bytes, name);
}

inline bool openClip(GTheoraVideoStream& stream, const std::string& bytes) {
    core::refptr<CMemoryFile> file(clipFile(bytes));
    return stream.open(file.get());
}

// An Ogg page with its body changed by `edit` and its checksum made right
// again, so that only the meaning of its packets changes.
inline std::string withPageBody(std::string page, const std::function<void(u8* body, long size)>& edit) {
    ogg_page view;
    view.header = reinterpret_cast<unsigned char*>(&page[0]);
    view.header_len = 27 + static_cast<unsigned char>(page[26]);
    view.body = view.header + view.header_len;
    view.body_len = static_cast<long>(page.size()) - view.header_len;
    edit(view.body, view.body_len);
    ogg_page_checksum_set(&view);
    return page;
}

// The clip with the body of its first page (the identification header)
// changed that way.
inline std::string withFirstPageBody(const std::string& clip, const std::function<void(u8* body, long size)>& edit) {
    std::vector<std::string> pages = splitOggPages(clip);
    std::string out;
    for (size_t i = 0; i < pages.size(); ++i)
        out += i == 0 ? withPageBody(pages[i], edit) : pages[i];
    return out;
}

// A file name of the scratch folder for this process alone: CTest runs the
// tests of one executable as parallel processes.
inline std::string scratchPath(const std::string& name) {
    return ::testing::TempDir() + "qen_" + std::to_string(getpid()) + "_" + name;
}

// Writes the bytes to a scratch file; its path, empty when it cannot be
// written.
inline std::string writeScratchFile(const std::string& name, const std::string& bytes) {
    const std::string path = scratchPath(name);
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return std::string();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    std::fclose(out);
    return written ? path : std::string();
}

// The luma sample at the centre of the last decoded frame; -1 without one.
inline int centreLuma(const GTheoraVideoStream& stream) {
    const SYCbCrPlanes planes = stream.getFramePlanes();
    if (!planes.y)
        return -1;
    return planes.y[(planes.height / 2) * planes.yStride + planes.width / 2];
}

} // namespace test
} // namespace qen
