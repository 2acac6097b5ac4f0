#pragma once

#include "core/containers/Array.h"
#include "core/io/IFileSystem.h"

namespace qen {

// The portable file system: disk files through the C library, archives
// through its loaders (".qca", zip and mounted folders at creation). Holds one
// reference of every loader and archive and releases the archives first. The
// folder getters return their overrides; a platform subclass supplies the
// real folders. Opening a name the disk lacks asks every archive in turn.
class CFileSystem : public IFileSystem {
public:
    CFileSystem();
    ~CFileSystem() override;

    CFileSystem(const CFileSystem&) = delete;
    CFileSystem& operator=(const CFileSystem&) = delete;

    bool fileExists(const core::stringw& path, bool inArchives) const override;
    // stat(): only "no such file" and "not a folder" on the way are EFS_ABSENT.
    EFILE_STATE getFileState(const core::stringw& path) const override;
    bool removeFile(const core::stringw& path) const override;
    // rename(), or copy and delete when the two paths lie on different file
    // systems.
    bool moveFile(const core::stringw& from, const core::stringw& to) const override;
    core::stringw makeUniqueFileName(const core::stringw& folder, const core::stringw& prefix) const override;

    IReadFile* openRead(const core::stringw& path) override;
    IReadFile* openMemoryRead(void* data, s64 size, const core::stringw& name, bool deleteWhenDropped) override;
    IWriteFile* openMemoryWrite(void* data, s64 size, const core::stringw& name, bool deleteWhenDropped) override;
    IWriteFile* createMemoryFile(const core::stringw& name, u32 blockSize) override;
    IWriteFile* openWrite(const core::stringw& path, bool append) override;

    IFileArchive* addArchive(const core::stringw& path, const c8* password) override;
    IFileArchive* addArchive(IReadFile* file, const c8* password) override;
    void removeArchive(IFileArchive* archive) override;
    u32 getArchiveCount() const override;
    IFileArchive* getArchive(u32 index) const override;
    void addArchiveLoader(IArchiveLoader* loader) override;

    IXMLReader* createXMLReader(const core::stringw& path) override;
    IXMLReader* createXMLReader(IReadFile* file) override;
    IXMLWriter* createXMLWriter(const core::stringw& path) override;
    IXMLWriter* createXMLWriter(IWriteFile* file) override;

    void setUserFolder(const core::stringw& path) override;
    core::stringw getUserFolder() const override;
    void setCommonFolder(const core::stringw& path) override;
    core::stringw getCommonFolder() const override;
    void setTempFolder(const core::stringw& path) override;
    core::stringw getTempFolder() const override;

protected:
    const core::stringw& getUserFolderOverride() const { return UserFolder; }
    const core::stringw& getCommonFolderOverride() const { return CommonFolder; }
    const core::stringw& getTempFolderOverride() const { return TempFolder; }

private:
    // Asks every loader, in order, whether the file's first bytes are its
    // kind; the file is rewound before each question and each creation.
    IFileArchive* createArchiveByContent(IReadFile* file, const c8* password) const;

    core::array<IArchiveLoader*> ArchiveLoaders;
    core::array<IFileArchive*> Archives;
    core::stringw UserFolder;
    core::stringw CommonFolder;
    core::stringw TempFolder;
};

} // namespace qen
