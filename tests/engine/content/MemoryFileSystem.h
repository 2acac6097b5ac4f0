/*
 * Stands in for a disk by serving named byte strings from a map and keeping lists of the paths
 * asked for. A test fills the map, hands the object to the content manager and then reads the
 * lists to see what was opened or written. Reading and writing do not meet: what is written is not
 * put into the map, so it cannot be read back through openRead.
 */
#pragma once

// An in-memory file system that counts what was opened, for the content
// tests and the fuzz targets (it needs no test framework).

#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/io/IFileSystem.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qen {
namespace test {

inline std::wstring wide(const core::stringw& text) { return std::wstring(text.c_str()); }

// A memory file holding a copy of the bytes; one reference for the caller.
inline CMemoryFile* memoryFile(const std::string& bytes, const core::stringw& name) {
    // One byte more than the content, so the terminator is copied too and an empty string still
    // gets a real buffer. The size passed to the file leaves that byte out.
    u8* data = new u8[bytes.size() + 1];
    std::memcpy(data, bytes.c_str(), bytes.size() + 1);
    return new CMemoryFile(data, static_cast<s64>(bytes.size()), name, true);
}

// Files are texts by name; every opening is recorded, found or not.
class CMemoryFileSystem : public IFileSystem {
public:
    // Names must match exactly: case and folder separators are compared as given, with no clean-up
    // of the path.
    std::map<std::wstring, std::string> files;
    std::vector<std::wstring> opened;
    std::vector<std::wstring> written;
    // Makes openWrite return null, so a test can follow the path taken when a file cannot be
    // created.
    bool refuseWrites = false;

    IReadFile* openRead(const core::stringw& path) override {
        // Recorded before the search, so a failed attempt shows up as well and a test can check
        // which names were tried.
        opened.push_back(wide(path));
        const auto found = files.find(wide(path));
        // The caller gets a fresh copy on each opening, so a later change to the map does not
        // reach files that are already open.
        return found == files.end() ? nullptr : memoryFile(found->second, path);
    }
    IWriteFile* openWrite(const core::stringw& path, bool) override {
        // A refused write is listed too, so the list counts attempts rather than files made.
        written.push_back(wide(path));
        return refuseWrites ? nullptr : new CMemoryReadWriteFile(path, 0);
    }

    // The rest is not used by the content manager.
    bool fileExists(const core::stringw&, bool) const override { return false; }
    EFILE_STATE getFileState(const core::stringw&) const override { return EFS_ABSENT; }
    bool removeFile(const core::stringw&) const override { return false; }
    bool moveFile(const core::stringw&, const core::stringw&) const override { return false; }
    core::stringw makeUniqueFileName(const core::stringw&, const core::stringw&) const override { return {}; }
    IReadFile* openMemoryRead(void*, s64, const core::stringw&, bool) override { return nullptr; }
    IWriteFile* openMemoryWrite(void*, s64, const core::stringw&, bool) override { return nullptr; }
    IWriteFile* createMemoryFile(const core::stringw&, u32) override { return nullptr; }
    IFileArchive* addArchive(const core::stringw&, const c8*) override { return nullptr; }
    IFileArchive* addArchive(IReadFile*, const c8*) override { return nullptr; }
    void removeArchive(IFileArchive*) override {}
    u32 getArchiveCount() const override { return 0; }
    IFileArchive* getArchive(u32) const override { return nullptr; }
    void addArchiveLoader(IArchiveLoader* loader) override {
        // The call takes over the caller's reference. Since the loader is not kept, it has to be
        // released here or it would leak.
        if (loader)
            loader->releaseRef();
    }
    IXMLReader* createXMLReader(const core::stringw&) override { return nullptr; }
    IXMLReader* createXMLReader(IReadFile*) override { return nullptr; }
    IXMLWriter* createXMLWriter(const core::stringw&) override { return nullptr; }
    IXMLWriter* createXMLWriter(IWriteFile*) override { return nullptr; }
    void setUserFolder(const core::stringw&) override {}
    core::stringw getUserFolder() const override { return {}; }
    void setCommonFolder(const core::stringw&) override {}
    core::stringw getCommonFolder() const override { return {}; }
    void setTempFolder(const core::stringw&) override {}
    core::stringw getTempFolder() const override { return {}; }
};

} // namespace test
} // namespace qen
