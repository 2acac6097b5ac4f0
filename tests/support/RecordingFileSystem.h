#pragma once

// A file system that forwards everything to the device's own and notes the
// name of every file opened through it for reading, in the order of the
// first opening: the start-up benchmark and the scripted run read the same
// files again to measure the limit of their figures.

#include "core/io/IFileSystem.h"
#include "core/io/IReadFile.h"
#include "core/xml/IXMLReader.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qen {
namespace test {

class CRecordingFileSystem : public IFileSystem {
public:
    explicit CRecordingFileSystem(IFileSystem* inner) : Inner(inner) { Inner->grab(); }
    ~CRecordingFileSystem() override { Inner->releaseRef(); }

    IFileSystem* inner() const { return Inner; }

    // Every file opened so far, each once, in the order of its first opening.
    const std::vector<std::string>& opened() const { return Opened; }
    // Forgets what was opened so far: opened() then lists the files opened
    // from now on, those opened before again among them.
    void forget() {
        Opened.clear();
        Seen.clear();
    }
    // Those opened first after the mark (an earlier size of opened()).
    std::vector<std::string> openedSince(std::size_t mark) const {
        return std::vector<std::string>(Opened.begin() + static_cast<std::ptrdiff_t>(std::min(mark, Opened.size())),
                                        Opened.end());
    }

    bool fileExists(const core::stringw& path, bool inArchives) const override {
        return Inner->fileExists(path, inArchives);
    }
    EFILE_STATE getFileState(const core::stringw& path) const override { return Inner->getFileState(path); }
    bool removeFile(const core::stringw& path) const override { return Inner->removeFile(path); }
    bool moveFile(const core::stringw& from, const core::stringw& to) const override {
        return Inner->moveFile(from, to);
    }
    core::stringw makeUniqueFileName(const core::stringw& folder, const core::stringw& prefix) const override {
        return Inner->makeUniqueFileName(folder, prefix);
    }
    IReadFile* openRead(const core::stringw& path) override {
        IReadFile* file = Inner->openRead(path);
        if (file)
            note(path);
        return file;
    }
    IReadFile* openMemoryRead(void* data, s64 size, const core::stringw& name, bool drop) override {
        return Inner->openMemoryRead(data, size, name, drop);
    }
    IWriteFile* openMemoryWrite(void* data, s64 size, const core::stringw& name, bool drop) override {
        return Inner->openMemoryWrite(data, size, name, drop);
    }
    IWriteFile* createMemoryFile(const core::stringw& name, u32 blockSize) override {
        return Inner->createMemoryFile(name, blockSize);
    }
    IWriteFile* openWrite(const core::stringw& path, bool append) override { return Inner->openWrite(path, append); }
    IFileArchive* addArchive(const core::stringw& path, const c8* password) override {
        return Inner->addArchive(path, password);
    }
    IFileArchive* addArchive(IReadFile* file, const c8* password) override { return Inner->addArchive(file, password); }
    void removeArchive(IFileArchive* archive) override { Inner->removeArchive(archive); }
    u32 getArchiveCount() const override { return Inner->getArchiveCount(); }
    IFileArchive* getArchive(u32 index) const override { return Inner->getArchive(index); }
    void addArchiveLoader(IArchiveLoader* loader) override { Inner->addArchiveLoader(loader); }
    IXMLReader* createXMLReader(const core::stringw& path) override {
        IXMLReader* reader = Inner->createXMLReader(path);
        if (reader)
            note(path);
        return reader;
    }
    IXMLReader* createXMLReader(IReadFile* file) override { return Inner->createXMLReader(file); }
    IXMLWriter* createXMLWriter(const core::stringw& path) override { return Inner->createXMLWriter(path); }
    IXMLWriter* createXMLWriter(IWriteFile* file) override { return Inner->createXMLWriter(file); }
    void setUserFolder(const core::stringw& path) override { Inner->setUserFolder(path); }
    core::stringw getUserFolder() const override { return Inner->getUserFolder(); }
    void setCommonFolder(const core::stringw& path) override { Inner->setCommonFolder(path); }
    core::stringw getCommonFolder() const override { return Inner->getCommonFolder(); }
    void setTempFolder(const core::stringw& path) override { Inner->setTempFolder(path); }
    core::stringw getTempFolder() const override { return Inner->getTempFolder(); }

private:
    void note(const core::stringw& path) {
        const std::string name = core::stringc(path).c_str();
        if (Seen.insert(name).second)
            Opened.push_back(name);
    }

    IFileSystem* Inner;
    std::vector<std::string> Opened;
    std::set<std::string> Seen;
};

// The data files among the opened ones, as paths inside the data folder's
// "assets_en" or "assets" (absolute names below them, or relative names
// found there); the profiles and other files are left out.
inline std::vector<std::string> dataFilesOf(const std::vector<std::string>& opened, const std::string& data) {
    std::vector<std::string> files;
    std::set<std::string> taken;
    for (const std::string& path : opened) {
        for (const char* folder : {"/assets_en/", "/assets/"}) {
            const std::string prefix = data + folder;
            std::string inside;
            if (path.rfind(prefix, 0) == 0)
                inside = path.substr(prefix.size());
            else if (!path.empty() && path[0] != '/' && std::filesystem::exists(prefix + path))
                inside = path;
            if (inside.empty())
                continue;
            if (taken.insert(inside).second)
                files.push_back(inside);
            break;
        }
    }
    return files;
}

} // namespace test
} // namespace qen
