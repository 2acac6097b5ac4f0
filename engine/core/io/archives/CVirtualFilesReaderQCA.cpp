/*
 * Loads the entry table of an archive at creation and copies single entries into memory on demand,
 * undoing the password XOR on the way. The constructor runs readTable, which checks the header and
 * has readEntries decode the records, then sorts them for the binary search in findFile. openFile
 * turns a name into an index for openFileByIndex. The file's position and CipherPosition are
 * shared by all reads, so both must be set to the same offset before bytes are decoded, and two
 * openings through one reader must not overlap.
 */
#include "core/io/archives/CVirtualFilesReaderQCA.h"

#include "core/Log.h"
#include "core/io/ByteOrder.h"
#include "core/io/CMemoryFile.h"
#include "core/io/FileTransfer.h"

#include <cstring>
#include <new>

namespace qen {

namespace {

// Each byte becomes the character of the same number, with no UTF-8 decoding; 0xE9 stays 0xE9.
core::stringw nameFromBytes(const u8* bytes, u32 length) {
    core::stringw name;
    name.setCapacity(length + 1);
    for (u32 i = 0; i < length; ++i)
        name.append(static_cast<wchar_t>(bytes[i]));
    return name;
}

core::stringw withForwardSlashes(const core::stringw& path) {
    core::stringw result;
    result.setCapacity(path.size() + 1);
    for (u32 i = 0; i < path.size(); ++i)
        result.append(path[i] == L'\\' ? L'/' : path[i]);
    return result;
}

} // namespace

CVirtualFilesReaderQCA::CVirtualFilesReaderQCA(IReadFile* file, const c8* password)
    : Password(password ? password : ""), File(file), Type(L"qca") {
    File->grab();
    Path = withForwardSlashes(File->getFileName());
    readTable();
    CipherPosition = 0;
    // Indices refer to this sorted order, not to the order of the table in the file.
    Entries.sort();
}

CVirtualFilesReaderQCA::~CVirtualFilesReaderQCA() { File->releaseRef(); }

void CVirtualFilesReaderQCA::readTable() {
    u8 header[qca::HeaderSize];
    // A short or foreign file is simply an archive without entries.
    if (!readExactly(header, sizeof(header)) || std::memcmp(header, qca::Magic, sizeof(qca::Magic)) != 0)
        return;

    const u32 tableOffset = core::readLE32(header + 4);
    const u32 count = core::readLE32(header + 8);
    // With a file of 100 bytes and a table at 80, the remaining 20 bytes hold at most 2 entries of
    // 10 bytes, so a count of 3 is refused. The offset is compared with the size first, so the
    // subtraction cannot go below zero.
    const s64 fileSize = File->getSize();
    // The table must lie in the scrambled area of the file, and the count can
    // be no larger than the smallest entries the rest of the file could hold.
    if (tableOffset < qca::HeaderSize || static_cast<s64>(tableOffset) > fileSize ||
        static_cast<u64>(count) > static_cast<u64>(fileSize - tableOffset) / qca::EntryFixedSize) {
        core::log(ELL_WARNING, L"Archive table does not fit the file: %ls", Path.c_str());
        return;
    }
    if (!File->seek(tableOffset) || !readEntries(tableOffset, count)) {
        // Entries decoded before the damage are dropped too: the table counts as a whole or not at
        // all.
        Entries.clear();
        core::log(ELL_WARNING, L"Archive table is damaged: %ls", Path.c_str());
    }
}

bool CVirtualFilesReaderQCA::readEntries(u32 tableOffset, u32 count) {
    CipherPosition = cipherPositionAt(tableOffset);
    // Name, offset and size of one entry; a u16 length bounds its size.
    core::array<u8> record;
    for (u32 i = 0; i < count; ++i) {
        u8 lengthBytes[2];
        if (!readExactly(lengthBytes, sizeof(lengthBytes)))
            return false;
        // The cipher runs on from one call to the next, so bytes must be unscrambled in the order
        // they lie in the file, with none skipped.
        unscramble(lengthBytes, sizeof(lengthBytes));
        const u32 nameLength = core::readLE16(lengthBytes);

        // The 8 bytes after the name are the offset and the size. A name of 5 bytes makes a record
        // of 13.
        record.set_used(nameLength + 8);
        if (!readExactly(record.pointer(), record.size()))
            return false;
        unscramble(record.pointer(), record.size());

        SQCAEntry entry;
        entry.Name = nameFromBytes(record.pointer(), nameLength);
        entry.Offset = core::readLE32(record.pointer() + nameLength);
        entry.Size = core::readLE32(record.pointer() + nameLength + 4);
        Entries.push_back(entry);
    }
    return true;
}

bool CVirtualFilesReaderQCA::readExactly(void* buffer, u32 count) { return core::readFully(File, buffer, count); }

void CVirtualFilesReaderQCA::unscramble(u8* bytes, u32 count) {
    const u32 length = Password.size();
    if (length == 0)
        return;
    for (u32 i = 0; i < count; ++i) {
        // XOR undoes itself, so the same step would also scramble.
        bytes[i] ^= static_cast<u8>(Password[CipherPosition]);
        if (++CipherPosition == length)
            CipherPosition = 0;
    }
}

// With a password of 5 characters, offset 28 gives (28 - 16) % 5 = 2. The offset must be at least
// HeaderSize or the subtraction wraps; both callers check that first. An empty password is handled
// apart because a remainder by 0 is undefined.
u32 CVirtualFilesReaderQCA::cipherPositionAt(u32 fileOffset) const {
    return Password.empty() ? 0 : (fileOffset - qca::HeaderSize) % Password.size();
}

const core::stringw& CVirtualFilesReaderQCA::getArchivePath() const { return Path; }

const core::stringw& CVirtualFilesReaderQCA::getArchiveType() const { return Type; }

u32 CVirtualFilesReaderQCA::getFileCount() const { return Entries.size(); }

IReadFile* CVirtualFilesReaderQCA::openFile(const core::stringw& name) {
    const s32 index = findFile(name);
    return index < 0 ? nullptr : openFileByIndex(static_cast<u32>(index));
}

IReadFile* CVirtualFilesReaderQCA::openFileByIndex(u32 index) {
    if (index >= Entries.size() || Entries[index].Size == 0)
        return nullptr;
    const SQCAEntry& entry = Entries[index];

    // Offsets and sizes come from the file: an entry must lie in the data
    // area, checked in 64 bits so that no sum wraps.
    const u64 end = static_cast<u64>(entry.Offset) + entry.Size;
    if (entry.Offset < qca::HeaderSize || end > static_cast<u64>(File->getSize())) {
        core::log(ELL_ERROR, L"Archive entry %ls lies outside %ls", entry.Name.c_str(), Path.c_str());
        return nullptr;
    }

    // The size was held against the file's length above, so a false one cannot ask for more than
    // the archive holds.
    u8* buffer = new (std::nothrow) u8[entry.Size];
    if (!buffer)
        return nullptr;
    if (!File->seek(entry.Offset) || !readExactly(buffer, entry.Size)) {
        delete[] buffer;
        core::log(ELL_ERROR, L"Could not read archive entry %ls from %ls", entry.Name.c_str(), Path.c_str());
        return nullptr;
    }
    // An entry seldom starts where the password does, so the position is worked out from its
    // offset.
    CipherPosition = cipherPositionAt(entry.Offset);
    unscramble(buffer, entry.Size);
    CipherPosition = 0;
    return new CMemoryFile(buffer, entry.Size, entry.Name, true);
}

s32 CVirtualFilesReaderQCA::findFile(const core::stringw& name) const {
    // Comparison looks at Name alone, so the key needs no other field. An empty list gives the
    // range 0 to -1, which holds nothing.
    SQCAEntry key;
    key.Name = name;
    return Entries.binarySearch(key, 0, static_cast<s32>(Entries.size()) - 1);
}

const SArchiveEntry* CVirtualFilesReaderQCA::getFileInfo(u32 index) const {
    // The pointer leads into the reader's own list and is valid only while the reader lives.
    return index < Entries.size() ? &Entries[index] : nullptr;
}

// A base path has no effect here; names are looked up as the table stores them.
void CVirtualFilesReaderQCA::setBasePath(const core::stringw&) {}

} // namespace qen
