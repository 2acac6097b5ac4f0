#pragma once

#include "core/containers/Array.h"
#include "core/io/archives/IFileArchive.h"

namespace qen {

// Layout of a ".qca" archive (numbers little-endian): a 16-byte header
// {magic "QCA\0", u32 table offset, u32 entry count, u32 reserved}, then the
// entry data and the entry table at the offsets the header and the table
// give. A table entry is {u16 name length L, L name bytes, u32 data offset,
// u32 data size}. With a password of length P every byte from offset 16 on is
// XORed with password[(offset - 16) % P]; the header never is.
namespace qca {
constexpr u32 HeaderSize = 16;
constexpr u8 Magic[4] = {'Q', 'C', 'A', 0};
// Bytes of a table entry besides its name: length, offset and size.
constexpr u32 EntryFixedSize = 2 + 4 + 4;
} // namespace qca

// One entry of a ".qca" archive: a named byte range of the archive file.
struct SQCAEntry : SArchiveEntry {
    bool operator<(const SQCAEntry& other) const { return Name < other.Name; }
    bool operator==(const SQCAEntry& other) const { return Name == other.Name; }
};

// Reads a ".qca" archive. The table is read once at creation and kept sorted
// by name; the archive file stays open (one reference) for the reader's life.
// Every opened entry is an independent memory copy of its bytes, so it
// outlives the reader. An archive whose header or table cannot be read has no
// entries; an entry whose bytes lie outside the file fails to open.
class CVirtualFilesReaderQCA : public IFileArchive {
public:
    // Reads the header from the file's current position.
    CVirtualFilesReaderQCA(IReadFile* file, const c8* password);
    ~CVirtualFilesReaderQCA() override;

    CVirtualFilesReaderQCA(const CVirtualFilesReaderQCA&) = delete;
    CVirtualFilesReaderQCA& operator=(const CVirtualFilesReaderQCA&) = delete;

    const core::stringw& getArchivePath() const override;
    const core::stringw& getArchiveType() const override;
    u32 getFileCount() const override;
    IReadFile* openFile(const core::stringw& name) override;
    // Null for an entry of size 0.
    IReadFile* openFileByIndex(u32 index) override;
    s32 findFile(const core::stringw& name) const override;
    const SArchiveEntry* getFileInfo(u32 index) const override;
    void setBasePath(const core::stringw& path) override;

private:
    void readTable();
    // False, with no entry kept, when the table does not fit the file.
    bool readEntries(u32 tableOffset, u32 count);
    // Reads exactly `count` bytes; false on a short read.
    bool readExactly(void* buffer, u32 count);
    // XORs the bytes with the password from the cipher position on and
    // advances it; nothing without a password.
    void unscramble(u8* bytes, u32 count);
    // The cipher position of the byte at a file offset of the scrambled area.
    u32 cipherPositionAt(u32 fileOffset) const;

    core::array<SQCAEntry> Entries;
    core::stringc Password;
    u32 CipherPosition = 0;
    IReadFile* File;
    core::stringw Type;
    core::stringw Path;
};

} // namespace qen
