#include "core/io/archives/CVirtualFilesReaderZip.h"

#include "core/Log.h"
#include "core/io/ByteOrder.h"
#include "core/io/CLimitReadFile.h"
#include "core/io/CMemoryFile.h"
#include "core/io/FileTransfer.h"

#include <zlib.h>

#include <algorithm>
#include <cwchar>
#include <limits>
#include <memory>
#include <new>

namespace qen {

namespace {

constexpr u32 LocalHeaderSignature = 0x04034b50;
constexpr u32 CentralHeaderSignature = 0x02014b50;
constexpr u32 EndRecordSignature = 0x06054b50;
constexpr u32 DataDescriptorSignature = 0x08074b50;
constexpr u32 Zip64EndRecordSignature = 0x06064b50;
constexpr u32 Zip64LocatorSignature = 0x07064b50;

constexpr s64 LocalHeaderSize = 30;
constexpr s64 CentralHeaderSize = 46;
constexpr s64 EndRecordSize = 22;
constexpr s64 Zip64EndRecordSize = 56;
// The zip64 locator lies right before the end record.
constexpr s64 Zip64LocatorSize = 20;
// The extra field block that holds an entry's 64-bit sizes and offset.
constexpr u16 Zip64ExtraId = 0x0001;
// A field of the classic records at its largest value means that the true
// value is in the zip64 records; writers also let the 16-bit entry count
// saturate or wrap once an archive holds more than 65,535 entries.
constexpr u16 Saturated16 = 0xFFFF;
constexpr u32 Saturated32 = 0xFFFFFFFF;
// The archive comment after the end record is at most this long, which
// bounds the backward search for that record.
constexpr s64 MaxCommentLength = 0xFFFF;
// A data descriptor is 12 bytes (CRC-32 and both sizes), 16 when it opens
// with its optional signature.
constexpr s64 DataDescriptorSize = 12;

constexpr u16 FlagEncrypted = 1;
constexpr u16 FlagDataDescriptor = 8;
constexpr u16 MethodStored = 0;
constexpr u16 MethodDeflated = 8;

// No entry is inflated beyond this, whatever its header claims: a damaged or
// hostile size must not make the engine allocate gigabytes.
constexpr u32 MaxInflatedEntrySize = 512u * 1024u * 1024u;
// Deflate cannot expand its input more than this (a 258-byte match coded in
// two bits), so a recorded size beyond it is false and is refused before a
// buffer of that size is allocated.
constexpr u64 MaxDeflateRatio = 1032;

// Bytes read at a time while a stored entry's CRC-32 is checked.
constexpr u32 VerifyChunkSize = 64 * 1024;

// Why an entry cannot be opened; logged when it is asked for.
const c8* const FaultLocalHeader = "its local header is missing or damaged";
const c8* const FaultOutside = "its data reach past the end of the archive";
const c8* const FaultEncrypted = "it is encrypted, which is not supported";
const c8* const FaultStoredSizes = "it is stored but records two different sizes";
const c8* const FaultTooLarge = "it unpacks to more than 512 MiB";
const c8* const FaultZip64TooLarge = "it is a zip64 entry beyond 4 GiB, which is not supported";
const c8* const FaultImpossibleSize = "it records more unpacked bytes than its compressed data can hold";
const c8* const FaultShortRead = "its data could not be read in full";
const c8* const FaultInflate = "its compressed data are damaged";
const c8* const FaultUnpackedSize = "it unpacks to another size than recorded";
const c8* const FaultCrc = "its CRC-32 does not match its data";

SZipLocalHeader parseLocalHeader(const u8* p) {
    SZipLocalHeader header;
    header.Signature = core::readLE32(p);
    header.VersionNeeded = core::readLE16(p + 4);
    header.Flags = core::readLE16(p + 6);
    header.Method = core::readLE16(p + 8);
    header.ModifiedTime = core::readLE16(p + 10);
    header.ModifiedDate = core::readLE16(p + 12);
    header.Crc32 = core::readLE32(p + 14);
    header.CompressedSize = core::readLE32(p + 18);
    header.UncompressedSize = core::readLE32(p + 22);
    header.NameLength = core::readLE16(p + 26);
    header.ExtraLength = core::readLE16(p + 28);
    return header;
}

// The central directory's copy of what the local header records; the name
// and extra lengths stay the local header's business.
SZipLocalHeader parseCentralHeader(const u8* p) {
    SZipLocalHeader header;
    header.VersionNeeded = core::readLE16(p + 6);
    header.Flags = core::readLE16(p + 8);
    header.Method = core::readLE16(p + 10);
    header.ModifiedTime = core::readLE16(p + 12);
    header.ModifiedDate = core::readLE16(p + 14);
    header.Crc32 = core::readLE32(p + 16);
    header.CompressedSize = core::readLE32(p + 20);
    header.UncompressedSize = core::readLE32(p + 24);
    return header;
}

// Reads exactly `count` bytes at `offset`; false when the file gives fewer.
bool readAt(IReadFile* file, s64 offset, void* buffer, u64 count) {
    return offset >= 0 && file->seek(offset, false) && core::readFully(file, buffer, count);
}

// An entry's sizes and local header offset, 64 bits wide.
struct SZip64Values {
    u64 Size = 0;
    u64 PackedSize = 0;
    u64 HeaderOffset = 0;

    bool fitIn32Bits() const {
        constexpr u64 Largest = std::numeric_limits<u32>::max();
        return Size <= Largest && PackedSize <= Largest && HeaderOffset <= Largest;
    }
};

// Replaces each saturated value by the next 64-bit field of the zip64 block
// of an extra field, in the block's fixed order (size, packed size, header
// offset). Values the block does not hold keep their 32-bit form, for the
// bounds checks to judge.
void applyZip64Extra(const u8* extra, u32 length, SZip64Values& values) {
    u32 at = 0;
    while (at + 4 <= length) {
        const u16 id = core::readLE16(extra + at);
        const u32 blockLength = std::min<u32>(core::readLE16(extra + at + 2), length - at - 4);
        const u8* block = extra + at + 4;
        at += 4 + blockLength;
        if (id != Zip64ExtraId)
            continue;
        u32 used = 0;
        for (u64* value : {&values.Size, &values.PackedSize, &values.HeaderOffset}) {
            if (*value != Saturated32)
                continue;
            if (used + 8 > blockLength)
                return;
            *value = core::readLE64(block + used);
            used += 8;
        }
        return;
    }
}

} // namespace

CVirtualFilesReaderZip::CVirtualFilesReaderZip(IReadFile* file) : Type(L"zip") {
    if (!file)
        return;
    File.share(file);
    Path = file->getFileName();
    for (u32 i = 0; i < Path.size(); ++i) {
        if (Path[i] == L'\\')
            Path[i] = L'/';
    }

    // Only files that open with a local header are zip archives here; an
    // empty archive (nothing but its end record) has no entries either way.
    u8 signature[4];
    if (!readAt(file, 0, signature, sizeof(signature)) || core::readLE32(signature) != LocalHeaderSignature)
        return;

    if (!readCentralDirectory()) {
        // An archive cut short loses its directory first; the entries whose
        // local headers survive are still worth reading.
        core::log(ELL_WARNING,
                  L"Zip archive has no readable central directory, reading its local headers: %ls",
                  Path.c_str());
        FileList.clear();
        walkLocalHeaders();
    }
    FileList.sort();
}

bool CVirtualFilesReaderZip::readCentralDirectory() {
    SZipDirectory directory;
    if (!locateDirectory(directory))
        return false;
    // Entry data lie before the central directory, the directory before the
    // records that end the archive.
    if (directory.Offset > static_cast<u64>(directory.RecordsStart) ||
        directory.Size > static_cast<u64>(directory.RecordsStart) - directory.Offset)
        return false;
    const u64 size = directory.Size;
    std::unique_ptr<u8[]> bytes(new (std::nothrow) u8[size ? size : 1]);
    if (!bytes || !readAt(File.get(), static_cast<s64>(directory.Offset), bytes.get(), size))
        return false;

    FileList.setCapacity(static_cast<u32>(std::min<u64>(directory.Count, size / CentralHeaderSize)));
    const s64 dataLimit = static_cast<s64>(directory.Offset);
    u64 position = 0;
    while (position < size) {
        const u8* p = bytes.get() + position;
        if (position + CentralHeaderSize > size || core::readLE32(p) != CentralHeaderSignature)
            return false;
        const u16 nameLength = core::readLE16(p + 28);
        const u16 extraLength = core::readLE16(p + 30);
        const u64 recordSize = CentralHeaderSize + nameLength + extraLength + core::readLE16(p + 32);
        if (position + recordSize > size)
            return false;
        readCentralEntry(p, nameLength, extraLength, dataLimit);
        position += recordSize;
    }
    return countAgrees(directory, FileList.size());
}

bool CVirtualFilesReaderZip::locateDirectory(SZipDirectory& directory) const {
    const s64 fileSize = File->getSize();
    if (fileSize < EndRecordSize)
        return false;

    // The end record is the last thing in the file but for the comment.
    const s64 tailSize = std::min(fileSize, EndRecordSize + MaxCommentLength);
    const s64 tailStart = fileSize - tailSize;
    std::unique_ptr<u8[]> tail(new (std::nothrow) u8[tailSize]);
    if (!tail || !readAt(File.get(), tailStart, tail.get(), static_cast<u64>(tailSize)))
        return false;
    s64 found = -1;
    for (s64 i = tailSize - EndRecordSize; i >= 0 && found < 0; --i) {
        const u8* p = tail.get() + i;
        if (core::readLE32(p) == EndRecordSignature && i + EndRecordSize + core::readLE16(p + 20) <= tailSize)
            found = i;
    }
    if (found < 0)
        return false;

    const u8* end = tail.get() + found;
    const u16 disk = core::readLE16(end + 4);
    const u16 directoryDisk = core::readLE16(end + 6);
    const u16 entriesOnDisk = core::readLE16(end + 8);
    directory.Count = core::readLE16(end + 10);
    directory.Size = core::readLE32(end + 12);
    directory.Offset = core::readLE32(end + 16);
    directory.RecordsStart = tailStart + found;
    directory.CountIs16Bit = true;
    if (directory.Offset == Saturated32 || directory.Size == Saturated32 || directory.Count == Saturated16 ||
        disk == Saturated16 || directoryDisk == Saturated16) {
        if (readZip64EndRecord(directory))
            return true;
        // Without a zip64 record only a saturated count can be made good,
        // by walking the directory to its end.
        if (directory.Offset == Saturated32 || directory.Size == Saturated32)
            return false;
    }
    // Archives split over several volumes are not read.
    return disk == 0 && directoryDisk == 0 && entriesOnDisk == directory.Count;
}

bool CVirtualFilesReaderZip::readZip64EndRecord(SZipDirectory& directory) const {
    u8 locator[Zip64LocatorSize];
    const s64 locatorOffset = directory.RecordsStart - Zip64LocatorSize;
    if (!readAt(File.get(), locatorOffset, locator, sizeof(locator)) ||
        core::readLE32(locator) != Zip64LocatorSignature)
        return false;
    const u64 recordOffset = core::readLE64(locator + 8);
    u8 record[Zip64EndRecordSize];
    if (locatorOffset < Zip64EndRecordSize || recordOffset > static_cast<u64>(locatorOffset - Zip64EndRecordSize) ||
        !readAt(File.get(), static_cast<s64>(recordOffset), record, sizeof(record)) ||
        core::readLE32(record) != Zip64EndRecordSignature)
        return false;
    const u32 disk = core::readLE32(record + 16);
    const u32 directoryDisk = core::readLE32(record + 20);
    const u64 entriesOnDisk = core::readLE64(record + 24);
    const u64 count = core::readLE64(record + 32);
    if (disk != 0 || directoryDisk != 0 || entriesOnDisk != count)
        return false;
    directory.Count = count;
    directory.Size = core::readLE64(record + 40);
    directory.Offset = core::readLE64(record + 48);
    directory.RecordsStart = static_cast<s64>(recordOffset);
    directory.CountIs16Bit = false;
    return true;
}

bool CVirtualFilesReaderZip::countAgrees(const SZipDirectory& directory, u64 walked) {
    if (!directory.CountIs16Bit)
        return walked == directory.Count;
    if (directory.Count == Saturated16)
        return walked >= Saturated16;
    return (walked & Saturated16) == directory.Count;
}

void CVirtualFilesReaderZip::readCentralEntry(const u8* p, u16 nameLength, u16 extraLength, s64 dataLimit) {
    SZipEntry entry;
    entry.Header = parseCentralHeader(p);
    SZip64Values values;
    values.Size = entry.Header.UncompressedSize;
    values.PackedSize = entry.Header.CompressedSize;
    values.HeaderOffset = core::readLE32(p + 42);
    applyZip64Extra(p + CentralHeaderSize + nameLength, extraLength, values);
    if (values.fitIn32Bits()) {
        entry.Header.UncompressedSize = static_cast<u32>(values.Size);
        entry.Header.CompressedSize = static_cast<u32>(values.PackedSize);
    }
    addEntry(entry, reinterpret_cast<const c8*>(p + CentralHeaderSize), nameLength);
    if (!values.fitIn32Bits())
        entry.Fault = FaultZip64TooLarge;
    else if (locateData(entry, static_cast<u32>(values.HeaderOffset), dataLimit))
        checkBounds(entry, dataLimit);
    FileList.push_back(entry);
}

bool CVirtualFilesReaderZip::locateData(SZipEntry& entry, u32 headerOffset, s64 dataLimit) {
    u8 raw[LocalHeaderSize];
    if (headerOffset + LocalHeaderSize > dataLimit || !readAt(File.get(), headerOffset, raw, sizeof(raw)) ||
        core::readLE32(raw) != LocalHeaderSignature) {
        entry.Fault = FaultLocalHeader;
        return false;
    }
    const SZipLocalHeader central = entry.Header;
    entry.Header = parseLocalHeader(raw);
    entry.Header.Method = central.Method;
    entry.Header.Crc32 = central.Crc32;
    entry.Header.CompressedSize = central.CompressedSize;
    entry.Header.UncompressedSize = central.UncompressedSize;

    const s64 dataOffset = headerOffset + LocalHeaderSize + entry.Header.NameLength + entry.Header.ExtraLength;
    if (dataOffset > std::numeric_limits<u32>::max()) {
        entry.Fault = FaultOutside;
        return false;
    }
    entry.Offset = static_cast<u32>(dataOffset);
    return true;
}

void CVirtualFilesReaderZip::checkBounds(SZipEntry& entry, s64 dataLimit) const {
    const SZipLocalHeader& header = entry.Header;
    if (static_cast<s64>(entry.Offset) + header.CompressedSize > dataLimit)
        entry.Fault = FaultOutside;
    else if (header.Flags & FlagEncrypted)
        entry.Fault = FaultEncrypted;
    else if (header.Method == MethodStored && header.CompressedSize != header.UncompressedSize)
        entry.Fault = FaultStoredSizes;
    else if (header.Method == MethodDeflated && header.UncompressedSize > MaxInflatedEntrySize)
        entry.Fault = FaultTooLarge;
    else if (header.Method == MethodDeflated && header.UncompressedSize > header.CompressedSize * MaxDeflateRatio)
        entry.Fault = FaultImpossibleSize;
}

void CVirtualFilesReaderZip::walkLocalHeaders() {
    const s64 fileSize = File->getSize();
    // A local header's name and extra field, each at most 0xFFFF bytes.
    std::unique_ptr<u8[]> variable(new (std::nothrow) u8[2 * 0xFFFF]);
    if (!variable)
        return;
    s64 position = 0;
    for (;;) {
        u8 raw[LocalHeaderSize];
        if (!readAt(File.get(), position, raw, sizeof(raw)) || core::readLE32(raw) != LocalHeaderSignature)
            return;
        SZipEntry entry;
        entry.Header = parseLocalHeader(raw);
        SZipLocalHeader& header = entry.Header;
        if (!readAt(File.get(), position + LocalHeaderSize, variable.get(), header.NameLength + header.ExtraLength))
            return;
        SZip64Values values;
        values.Size = header.UncompressedSize;
        values.PackedSize = header.CompressedSize;
        applyZip64Extra(variable.get() + header.NameLength, header.ExtraLength, values);
        if (!values.fitIn32Bits())
            return;
        header.UncompressedSize = static_cast<u32>(values.Size);
        header.CompressedSize = static_cast<u32>(values.PackedSize);
        // Without the directory the size of an entry written with a data
        // descriptor is unknown, and with it where the next entry begins.
        if ((header.Flags & FlagDataDescriptor) && header.CompressedSize == 0)
            return;
        addEntry(entry, reinterpret_cast<const c8*>(variable.get()), header.NameLength);
        const s64 dataOffset = position + LocalHeaderSize + header.NameLength + header.ExtraLength;
        if (dataOffset > std::numeric_limits<u32>::max())
            return;
        entry.Offset = static_cast<u32>(dataOffset);
        checkBounds(entry, fileSize);
        FileList.push_back(entry);

        position = dataOffset + header.CompressedSize;
        if (header.Flags & FlagDataDescriptor) {
            u8 marker[4];
            const bool hasSignature = readAt(File.get(), position, marker, sizeof(marker)) &&
                                      core::readLE32(marker) == DataDescriptorSignature;
            position += DataDescriptorSize + (hasSignature ? 4 : 0);
        }
    }
}

void CVirtualFilesReaderZip::addEntry(SZipEntry& entry, const c8* name, u16 nameLength) {
    entry.StoredName = core::stringw(name, nameLength);
    entry.Name = entry.StoredName;
    const s32 slash = entry.Name.findLast(L'/');
    if (slash >= 0)
        entry.Folder = entry.Name.subString(0, slash + 1);
    entry.Size = entry.Header.UncompressedSize;
}

const core::stringw& CVirtualFilesReaderZip::getArchivePath() const { return Path; }

const core::stringw& CVirtualFilesReaderZip::getArchiveType() const { return Type; }

u32 CVirtualFilesReaderZip::getFileCount() const { return FileList.size(); }

IReadFile* CVirtualFilesReaderZip::openFile(const core::stringw& name) {
    const bool hasBase = !BasePath.empty() && name.size() >= BasePath.size() &&
                         std::wcsncmp(name.c_str(), BasePath.c_str(), BasePath.size()) == 0;
    const s32 index = findFile(hasBase ? name : BasePath + name);
    return index < 0 ? nullptr : openFileByIndex(static_cast<u32>(index));
}

IReadFile* CVirtualFilesReaderZip::openFileByIndex(u32 index) {
    if (index >= FileList.size())
        return nullptr;
    SZipEntry& entry = FileList[index];
    if (entry.Fault) {
        logFault(entry, entry.Fault);
        return nullptr;
    }
    switch (entry.Header.Method) {
    case MethodStored:
        return openStored(entry);
    case MethodDeflated:
        return openDeflated(entry);
    default:
        core::log(ELL_ERROR, L"File has unsupported compression method: %ls", entry.StoredName.c_str());
        return nullptr;
    }
}

IReadFile* CVirtualFilesReaderZip::openStored(SZipEntry& entry) {
    if (!entry.Verified) {
        if (!verifyStored(entry)) {
            logFault(entry, entry.Fault);
            return nullptr;
        }
        entry.Verified = true;
    }
    return new CLimitReadFile(File.get(), entry.Offset, entry.Header.CompressedSize, entry.Name);
}

bool CVirtualFilesReaderZip::verifyStored(SZipEntry& entry) {
    std::unique_ptr<u8[]> chunk(new (std::nothrow) u8[VerifyChunkSize]);
    if (!chunk) {
        entry.Fault = FaultShortRead;
        return false;
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    s64 offset = entry.Offset;
    u32 left = entry.Header.CompressedSize;
    while (left > 0) {
        const u32 n = std::min(left, VerifyChunkSize);
        if (!readAt(File.get(), offset, chunk.get(), n)) {
            entry.Fault = FaultShortRead;
            return false;
        }
        crc = crc32(crc, chunk.get(), n);
        offset += n;
        left -= n;
    }
    if (crc != entry.Header.Crc32) {
        entry.Fault = FaultCrc;
        return false;
    }
    return true;
}

IReadFile* CVirtualFilesReaderZip::openDeflated(SZipEntry& entry) {
    const u32 packedSize = entry.Header.CompressedSize;
    const u32 unpackedSize = entry.Header.UncompressedSize;
    std::unique_ptr<u8[]> packed(new (std::nothrow) u8[packedSize ? packedSize : 1]);
    std::unique_ptr<u8[]> unpacked(new (std::nothrow) u8[unpackedSize ? unpackedSize : 1]);
    if (!packed || !unpacked) {
        core::log(ELL_ERROR, L"Not enough memory to unpack zip entry %ls of %ls", entry.Name.c_str(), Path.c_str());
        return nullptr;
    }
    if (!readAt(File.get(), entry.Offset, packed.get(), packedSize)) {
        logFault(entry, FaultShortRead);
        return nullptr;
    }

    z_stream stream{};
    stream.next_in = packed.get();
    stream.avail_in = packedSize;
    stream.next_out = unpacked.get();
    stream.avail_out = unpackedSize;
    // Negative window bits: a raw deflate stream, as zip entries hold.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        core::log(ELL_ERROR, L"Could not start inflating zip entry %ls of %ls", entry.Name.c_str(), Path.c_str());
        return nullptr;
    }
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    packed.reset();

    // A stream that has not ended when the buffer is full would unpack to
    // more than the directory records; it is refused rather than cut.
    if (result == Z_BUF_ERROR && stream.avail_out == 0) {
        logFault(entry, FaultUnpackedSize);
        return nullptr;
    }
    if (result != Z_STREAM_END) {
        logFault(entry, FaultInflate);
        return nullptr;
    }
    if (produced != unpackedSize) {
        logFault(entry, FaultUnpackedSize);
        return nullptr;
    }
    if (crc32(0L, unpacked.get(), unpackedSize) != entry.Header.Crc32) {
        logFault(entry, FaultCrc);
        return nullptr;
    }
    return new CMemoryFile(unpacked.release(), unpackedSize, entry.StoredName, true);
}

void CVirtualFilesReaderZip::logFault(const SZipEntry& entry, const c8* fault) const {
    core::log(ELL_ERROR, L"Cannot open zip entry %ls of %ls: %s", entry.Name.c_str(), Path.c_str(), fault);
}

s32 CVirtualFilesReaderZip::findFile(const core::stringw& name) const {
    SZipEntry key;
    key.Name = name;
    return FileList.binarySearch(key, 0, static_cast<s32>(FileList.size()) - 1);
}

const SArchiveEntry* CVirtualFilesReaderZip::getFileInfo(u32 index) const {
    return index < FileList.size() ? &FileList[index] : nullptr;
}

void CVirtualFilesReaderZip::setBasePath(const core::stringw& path) { BasePath = path; }

} // namespace qen
