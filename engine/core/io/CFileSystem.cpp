/*
 * Finds and opens files by name on disk or in the added archives, and turns files into archives
 * through an ordered list of loaders. An archive path is matched by extension first and by content
 * second, and what results joins the list that openRead and fileExists walk. Both lists keep the
 * order of adding, so earlier entries are asked first. Objects are reference counted: helpers that
 * open a file for an archive, reader or writer release their own reference once it is built.
 */
#include "core/io/CFileSystem.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/io/CReadFile.h"
#include "core/io/CWriteFile.h"
#include "core/io/FileReplace.h"
#include "core/io/Path.h"
#include "core/io/archives/CArchiveLoaderMount.h"
#include "core/io/archives/CArchiveLoaderQCA.h"
#include "core/io/archives/CArchiveLoaderZip.h"
#include "core/math/CRandomGenerator.h"
#include "core/xml/CXMLReader.h"
#include "core/xml/CXMLWriter.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace qen {

namespace {

// Unique file names end in this many decimal digits, drawn below this bound.
constexpr u32 UniqueNameDigitBound = 999999;

} // namespace

// The order here is the order of asking, both by extension and by content. Each entry starts with
// the reference from new, which the destructor gives back.
CFileSystem::CFileSystem() {
    ArchiveLoaders.push_back(new CArchiveLoaderQCA(this));
    ArchiveLoaders.push_back(new CArchiveLoaderZip(this));
    ArchiveLoaders.push_back(new CArchiveLoaderMount(this));
}

CFileSystem::~CFileSystem() {
    for (IFileArchive* archive : Archives)
        archive->releaseRef();
    for (IArchiveLoader* loader : ArchiveLoaders)
        loader->releaseRef();
}

// The disk counts only on a definite EFS_PRESENT, so a path whose state is EFS_UNKNOWN is reported
// as not existing. Callers that must tell the two apart use getFileState.
bool CFileSystem::fileExists(const core::stringw& path, bool inArchives) const {
    if (inArchives) {
        for (IFileArchive* archive : Archives) {
            if (archive->findFile(path) != -1)
                return true;
        }
    }
    return getFileState(path) == EFS_PRESENT;
}

EFILE_STATE CFileSystem::getFileState(const core::stringw& path) const {
    struct stat info;
    if (::stat(core::toSystemPath(path).c_str(), &info) == 0)
        return EFS_PRESENT;
    // errno still belongs to the failed stat here, so no other call may come between. A refused
    // access (EACCES), for example, gives EFS_UNKNOWN, as it proves nothing about the file.
    return errno == ENOENT || errno == ENOTDIR ? EFS_ABSENT : EFS_UNKNOWN;
}

bool CFileSystem::removeFile(const core::stringw& path) const {
    return std::remove(core::toSystemPath(path).c_str()) == 0;
}

bool CFileSystem::moveFile(const core::stringw& from, const core::stringw& to) const {
    const core::stringc source = core::toSystemPath(from);
    const core::stringc target = core::toSystemPath(to);
    if (std::rename(source.c_str(), target.c_str()) == 0)
        return true;
    // Only a crossing of file systems is worth a copy; after other rename errors nothing has been
    // moved and the call just fails.
    if (errno != EXDEV)
        return false;
    // rename() cannot cross file systems: copy, then drop the original. A
    // failed copy must not leave half a file behind.
    if (!core::copyFileContents(source.c_str(), target.c_str())) {
        std::remove(target.c_str());
        return false;
    }
    return std::remove(source.c_str()) == 0;
}

core::stringw CFileSystem::makeUniqueFileName(const core::stringw& folder, const core::stringw& prefix) const {
    CRandomGenerator* random = CEngineServices::instance()->getRandomGenerator();
    for (;;) {
        char digits[16];
        // Pads to six digits: a draw of 1000041 leaves 42 and gives "000042". The buffer has room
        // for these and the terminator.
        std::snprintf(digits, sizeof(digits), "%06u", random->nextUInt32() % UniqueNameDigitBound);
        core::stringw name = prefix + core::stringw(digits);
        // The folder serves only for this test, and archives are not asked. The caller gets the
        // bare name and has to put the folder in front again; no file is created.
        if (!fileExists(folder + L"/" + name, false))
            return name;
    }
}

// A disk file hides an archive entry of the same name. Among archives the one added first wins, so
// the order of addArchive calls decides which copy is read.
IReadFile* CFileSystem::openRead(const core::stringw& path) {
    if (IReadFile* file = CReadFile::create(path))
        return file;
    for (IFileArchive* archive : Archives) {
        if (IReadFile* file = archive->openFile(path))
            return file;
    }
    return nullptr;
}

IReadFile* CFileSystem::openMemoryRead(void* data, s64 size, const core::stringw& name, bool deleteWhenDropped) {
    if (!data)
        return nullptr;
    return new CMemoryFile(data, size, name, deleteWhenDropped);
}

IWriteFile* CFileSystem::openMemoryWrite(void* data, s64 size, const core::stringw& name, bool deleteWhenDropped) {
    if (!data)
        return nullptr;
    return new CMemoryFile(data, size, name, deleteWhenDropped);
}

IWriteFile* CFileSystem::createMemoryFile(const core::stringw& name, u32 blockSize) {
    return new CMemoryReadWriteFile(name, blockSize);
}

IWriteFile* CFileSystem::openWrite(const core::stringw& path, bool append) { return CWriteFile::create(path, append); }

IFileArchive* CFileSystem::addArchive(const core::stringw& path, const c8* password) {
    IFileArchive* archive = nullptr;
    // A loader that accepts the extension but returns null does not end the search; the next one
    // is tried.
    for (u32 i = 0; !archive && i < ArchiveLoaders.size(); ++i) {
        if (ArchiveLoaders[i]->canLoadByExtension(path))
            archive = ArchiveLoaders[i]->createArchive(path, password);
    }
    if (!archive) {
        // Reached when no loader built an archive from the path, for instance because of an
        // unfamiliar extension. As openRead also looks into the archives already added, an archive
        // stored inside another one can be opened this way.
        if (IReadFile* file = openRead(path)) {
            archive = createArchiveByContent(file, password);
            // Given back on success too, so an archive that goes on reading from the file needs a
            // reference of its own.
            file->releaseRef();
        }
    }
    if (!archive) {
        core::log(ELL_ERROR, L"Could not create archive for: %ls", path.c_str());
        return nullptr;
    }
    // The list takes over the creation reference. The returned pointer is borrowed and lasts until
    // removeArchive or the destructor, unless the caller grabs it.
    Archives.push_back(archive);
    return archive;
}

// The file stays the caller's: its reference is not released here, whether or not an archive comes
// of it.
IFileArchive* CFileSystem::addArchive(IReadFile* file, const c8* password) {
    if (!file)
        return nullptr;
    IFileArchive* archive = createArchiveByContent(file, password);
    if (!archive) {
        core::log(ELL_ERROR, L"Could not create archive for: %ls", file->getFileName().c_str());
        return nullptr;
    }
    Archives.push_back(archive);
    return archive;
}

IFileArchive* CFileSystem::createArchiveByContent(IReadFile* file, const c8* password) const {
    for (IArchiveLoader* loader : ArchiveLoaders) {
        // The loaders share one file position, and the question before may have moved it.
        file->seek(0);
        if (!loader->canLoadByContent(file))
            continue;
        file->seek(0);
        // Recognising the content is not enough: when creation fails, the remaining loaders still
        // get their turn.
        if (IFileArchive* archive = loader->createArchive(file, password))
            return archive;
    }
    return nullptr;
}

void CFileSystem::removeArchive(IFileArchive* archive) {
    const s32 index = Archives.linearSearch(archive);
    // An archive that is not in the list is left alone; releasing it would take a reference the
    // file system does not hold.
    if (index < 0)
        return;
    Archives.erase(static_cast<u32>(index));
    // The list held the only reference the file system had; a caller that
    // wants to keep using the archive grabs it first.
    archive->releaseRef();
}

u32 CFileSystem::getArchiveCount() const { return Archives.size(); }

IFileArchive* CFileSystem::getArchive(u32 index) const { return index < Archives.size() ? Archives[index] : nullptr; }

// Takes over the caller's reference, since nothing is grabbed here and the destructor releases it.
// The new loader is asked after those already present.
void CFileSystem::addArchiveLoader(IArchiveLoader* loader) {
    if (loader)
        ArchiveLoaders.push_back(loader);
}

IXMLReader* CFileSystem::createXMLReader(const core::stringw& path) {
    IReadFile* file = openRead(path);
    if (!file)
        return nullptr;
    IXMLReader* reader = createXMLReader(file);
    file->releaseRef();
    return reader;
}

IXMLReader* CFileSystem::createXMLReader(IReadFile* file) {
    if (!file)
        return nullptr;
    return new CXMLReader(file);
}

IXMLWriter* CFileSystem::createXMLWriter(const core::stringw& path) {
    IWriteFile* file = openWrite(path, false);
    if (!file)
        return nullptr;
    IXMLWriter* writer = createXMLWriter(file);
    file->releaseRef();
    return writer;
}

IXMLWriter* CFileSystem::createXMLWriter(IWriteFile* file) { return new CXMLWriter(file); }

void CFileSystem::setUserFolder(const core::stringw& path) { UserFolder = path; }

core::stringw CFileSystem::getUserFolder() const { return UserFolder; }

void CFileSystem::setCommonFolder(const core::stringw& path) { CommonFolder = path; }

core::stringw CFileSystem::getCommonFolder() const { return CommonFolder; }

void CFileSystem::setTempFolder(const core::stringw& path) { TempFolder = path; }

core::stringw CFileSystem::getTempFolder() const { return TempFolder; }

} // namespace qen
