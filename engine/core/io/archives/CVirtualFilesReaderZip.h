#pragma once

#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/io/IReadFile.h"
#include "core/io/archives/IFileArchive.h"
#include "core/refptr.h"

namespace qen {

// The 30-byte header a zip archive stores in front of each entry's data,
// field for field (stored little-endian).
struct SZipLocalHeader {
    u32 Signature = 0;
    u16 VersionNeeded = 0;
    u16 Flags = 0;
    u16 Method = 0;
    u16 ModifiedTime = 0;
    u16 ModifiedDate = 0;
    u32 Crc32 = 0;
    u32 CompressedSize = 0;
    u32 UncompressedSize = 0;
    u16 NameLength = 0;
    u16 ExtraLength = 0;
};

// One entry of a zip archive. Name is the sort and search key; Offset is where
// the entry's data begin in the archive and Size its unpacked size. Header is
// the local header as read, except that the method, CRC-32 and sizes are the
// central directory's (an entry written with a data descriptor leaves them
// zero in its local header), the sizes taken from its zip64 extra field
// where the directory saturates them.
struct SZipEntry : SArchiveEntry {
    core::stringw Folder;
    core::stringw StoredName;
    SZipLocalHeader Header;
    // Why the entry cannot be opened, null for a sound entry. Set while the
    // archive is read, and when a stored entry first fails its CRC-32.
    const c8* Fault = nullptr;
    // A stored entry's CRC-32 is checked once, on its first opening.
    bool Verified = false;

    bool operator<(const SZipEntry& other) const { return Name < other.Name; }
    bool operator==(const SZipEntry& other) const { return Name == other.Name; }
};

// A zip (or pk3) archive mounted into the file system. Holds the archive file
// for its whole life. Stored entries open as windows onto that file, deflated
// entries as memory files holding the inflated bytes, so opening a deflated
// entry costs its full unpacked size in memory and one pass of inflation.
// Every entry is checked against the archive's bounds and its CRC-32; a
// damaged entry fails to open with a log line and leaves the others readable.
// Zip64 archives are read (entry counts past 65,535 included); entries whose
// sizes or offset pass 4 GiB are listed but do not open.
class CVirtualFilesReaderZip : public IFileArchive {
public:
    // Reads the entry list of `file`, positioned at 0. A null file (the
    // mounted-folder archive) or a file that is not a zip gives no entries.
    explicit CVirtualFilesReaderZip(IReadFile* file);

    const core::stringw& getArchivePath() const override;
    const core::stringw& getArchiveType() const override;
    u32 getFileCount() const override;
    IReadFile* openFile(const core::stringw& name) override;
    IReadFile* openFileByIndex(u32 index) override;
    s32 findFile(const core::stringw& name) const override;
    const SArchiveEntry* getFileInfo(u32 index) const override;
    void setBasePath(const core::stringw& path) override;

protected:
    core::refptr<IReadFile> File;
    core::array<SZipEntry> FileList;
    core::stringw Type;
    core::stringw Path;
    core::stringw BasePath;

private:
    // Where the central directory lies and how many entries it records.
    struct SZipDirectory {
        u64 Count = 0;
        u64 Size = 0;
        u64 Offset = 0;
        // Where the records that end the archive begin: the zip64 end
        // record, else the end record.
        s64 RecordsStart = 0;
        // The classic end record's count, which may be saturated or wrapped.
        bool CountIs16Bit = true;
    };

    // Lists the entries of the central directory; false when the directory
    // cannot be found or read in full.
    bool readCentralDirectory();
    bool locateDirectory(SZipDirectory& directory) const;
    // Takes the directory from the zip64 end record; false when there is none.
    bool readZip64EndRecord(SZipDirectory& directory) const;
    static bool countAgrees(const SZipDirectory& directory, u64 walked);
    void readCentralEntry(const u8* record, u16 nameLength, u16 extraLength, s64 dataLimit);
    void walkLocalHeaders();
    // Finds where the entry's data begin from its local header; false, with
    // the entry's fault set, when the header is missing or damaged.
    bool locateData(SZipEntry& entry, u32 headerOffset, s64 dataLimit);
    void checkBounds(SZipEntry& entry, s64 dataLimit) const;
    void addEntry(SZipEntry& entry, const c8* name, u16 nameLength);

    IReadFile* openStored(SZipEntry& entry);
    IReadFile* openDeflated(SZipEntry& entry);
    bool verifyStored(SZipEntry& entry);
    void logFault(const SZipEntry& entry, const c8* fault) const;
};

} // namespace qen
