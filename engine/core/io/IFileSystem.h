#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/String.h"
#include "core/io/IReadFile.h"
#include "core/io/IWriteFile.h"
#include "core/io/archives/IArchiveLoader.h"
#include "core/io/archives/IFileArchive.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"

namespace qen {

// What the disk says of a path.
enum EFILE_STATE : u32 {
    // Nothing is there.
    EFS_ABSENT,
    // Something is there (a file, a folder, ...).
    EFS_PRESENT,
    // The system could not tell: no search permission on a folder, an I/O
    // error, no memory; errno says why.
    EFS_UNKNOWN
};

// The one door to files: reads from the disk or, failing that, from the
// archives added to it (in the order added), writes disk and memory files,
// hands out XML readers and writers and names the program's own folders.
// Every file, reader or writer it returns carries one reference for the
// caller; archives it returns stay owned by the file system.
class IFileSystem : public virtual CRefCounted {
public:
    // True when the disk has the path or, when `inArchives`, as soon as one
    // archive holds the name. A disk that cannot tell counts as not having
    // it; callers that must not mistake that for "absent" ask getFileState.
    virtual bool fileExists(const core::stringw& path, bool inArchives) const = 0;
    // Whether the disk has the path, without opening it (archives are not
    // asked): a file that exists but cannot be opened is EFS_PRESENT.
    virtual EFILE_STATE getFileState(const core::stringw& path) const = 0;
    virtual bool removeFile(const core::stringw& path) const = 0;
    virtual bool moveFile(const core::stringw& from, const core::stringw& to) const = 0;
    // prefix + six digits naming no existing file in `folder`; the folder is
    // not part of the result.
    virtual core::stringw makeUniqueFileName(const core::stringw& folder, const core::stringw& prefix) const = 0;

    // The disk file, else the first archive entry of that name; null when none.
    virtual IReadFile* openRead(const core::stringw& path) = 0;
    // A file over the caller's block (null for a null block); the block is
    // freed with array delete when `deleteWhenDropped`.
    virtual IReadFile* openMemoryRead(void* data, s64 size, const core::stringw& name, bool deleteWhenDropped) = 0;
    virtual IWriteFile* openMemoryWrite(void* data, s64 size, const core::stringw& name, bool deleteWhenDropped) = 0;
    // A growing memory file made of blocks of `blockSize` bytes.
    virtual IWriteFile* createMemoryFile(const core::stringw& name, u32 blockSize) = 0;
    virtual IWriteFile* openWrite(const core::stringw& path, bool append) = 0;

    // Mounts an archive, recognised by its name first, then by its content.
    // The file system keeps the archive; the pointer carries no reference.
    // Null, and one log line, when no loader can read it.
    virtual IFileArchive* addArchive(const core::stringw& path, const c8* password) = 0;
    // As above on an open file, which stays the caller's.
    virtual IFileArchive* addArchive(IReadFile* file, const c8* password) = 0;
    // Takes the archive out of the search list and drops the file system's
    // reference; grab it first to keep using it.
    virtual void removeArchive(IFileArchive* archive) = 0;
    virtual u32 getArchiveCount() const = 0;
    // No reference added; null when the index is out of range.
    virtual IFileArchive* getArchive(u32 index) const = 0;
    // Appends a loader; the file system takes over the caller's reference.
    virtual void addArchiveLoader(IArchiveLoader* loader) = 0;

    virtual IXMLReader* createXMLReader(const core::stringw& path) = 0;
    virtual IXMLReader* createXMLReader(IReadFile* file) = 0;
    virtual IXMLWriter* createXMLWriter(const core::stringw& path) = 0;
    virtual IXMLWriter* createXMLWriter(IWriteFile* file) = 0;

    // The folders the program keeps its own files in. A non-empty override
    // set here wins over the platform's folder.
    virtual void setUserFolder(const core::stringw& path) = 0;
    virtual core::stringw getUserFolder() const = 0;
    virtual void setCommonFolder(const core::stringw& path) = 0;
    virtual core::stringw getCommonFolder() const = 0;
    virtual void setTempFolder(const core::stringw& path) = 0;
    virtual core::stringw getTempFolder() const = 0;
};

} // namespace qen
