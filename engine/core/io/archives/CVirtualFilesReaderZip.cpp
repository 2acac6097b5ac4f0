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

constexpr s64 LocalHeaderSize = 30;
constexpr s64 CentralHeaderSize = 46;
constexpr s64 EndRecordSize = 22;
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

// Bytes read at a time while a stored entry's CRC-32 is checked.
constexpr u32 VerifyChunkSize = 64 * 1024;

// Why an entry cannot be opened; logged when it is asked for.
const c8* const FaultLocalHeader = "its local header is missing or damaged";
const c8* const FaultOutside = "its data reach past the end of the archive";
const c8* const FaultEncrypted = "it is encrypted, which is not supported";
const c8* const FaultStoredSizes = "it is stored but records two different sizes";
const c8* const FaultTooLarge = "it unpacks to more than 512 MiB";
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
    const u16 entryCount = core::readLE16(end + 10);
    const u32 directorySize = core::readLE32(end + 12);
    const u32 directoryOffset = core::readLE32(end + 16);
    // Archives split over several volumes are not read.
    if (disk != 0 || directoryDisk != 0 || entriesOnDisk != entryCount)
        return false;
    const s64 endRecordOffset = tailStart + found;
    if (static_cast<s64>(directoryOffset) + directorySize > endRecordOffset ||
        static_cast<s64>(entryCount) * CentralHeaderSize > directorySize)
        return false;

    std::unique_ptr<u8[]> directory(new (std::nothrow) u8[directorySize ? directorySize : 1]);
    if (!directory || !readAt(File.get(), directoryOffset, directory.get(), directorySize))
        return false;

    FileList.setCapacity(entryCount);
    s64 position = 0;
    for (u32 i = 0; i < entryCount; ++i) {
        const u8* p = directory.get() + position;
        if (position + CentralHeaderSize > directorySize || core::readLE32(p) != CentralHeaderSignature)
            return false;
        const u16 nameLength = core::readLE16(p + 28);
        const s64 recordSize = CentralHeaderSize + nameLength + core::readLE16(p + 30) + core::readLE16(p + 32);
        if (position + recordSize > directorySize)
            return false;

        SZipEntry entry;
        entry.Header = parseCentralHeader(p);
        addEntry(entry, reinterpret_cast<const c8*>(p + CentralHeaderSize), nameLength);
        // Entry data lie before the central directory.
        if (locateData(entry, core::readLE32(p + 42), directoryOffset))
            checkBounds(entry, directoryOffset);
        FileList.push_back(entry);
        position += recordSize;
    }
    return true;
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
}

void CVirtualFilesReaderZip::walkLocalHeaders() {
    const s64 fileSize = File->getSize();
    std::unique_ptr<c8[]> name(new (std::nothrow) c8[0xFFFF]);
    if (!name)
        return;
    s64 position = 0;
    for (;;) {
        u8 raw[LocalHeaderSize];
        if (!readAt(File.get(), position, raw, sizeof(raw)) || core::readLE32(raw) != LocalHeaderSignature)
            return;
        SZipEntry entry;
        entry.Header = parseLocalHeader(raw);
        const SZipLocalHeader& header = entry.Header;
        // Without the directory the size of an entry written with a data
        // descriptor is unknown, and with it where the next entry begins.
        if ((header.Flags & FlagDataDescriptor) && header.CompressedSize == 0)
            return;
        if (!readAt(File.get(), position + LocalHeaderSize, name.get(), header.NameLength))
            return;
        addEntry(entry, name.get(), header.NameLength);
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
