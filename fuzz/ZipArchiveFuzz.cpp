// Zip archives of any content: the central directory, zip64 records and
// extra fields, or the local headers of an archive cut short. Every entry
// listed is found by its name and opens (or fails) without harm, and what
// opens reads to its recorded size.

#include "FuzzSupport.h"

#include "core/io/archives/CArchiveLoaderZip.h"

using namespace qen;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<IReadFile> file = fuzz::memoryFile(data, size, L"fuzz.zip");
    const CArchiveLoaderZip loader(nullptr);
    loader.canLoadByContent(file.get());
    file->seek(0);
    const core::refptr<IFileArchive> archive(loader.createArchive(file.get(), nullptr));
    if (!archive)
        return 0;
    for (u32 i = 0; i < archive->getFileCount(); ++i) {
        const SArchiveEntry* entry = archive->getFileInfo(i);
        fuzz::require(entry != nullptr, "every listed entry has its record");
        fuzz::require(archive->findFile(entry->Name) >= 0, "every listed name is found");
        // Twice: a stored entry's CRC-32 is checked on its first opening only.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const core::refptr<IReadFile> opened(archive->openFileByIndex(i));
            if (opened)
                fuzz::require(fuzz::drain(opened.get()) == entry->Size, "an entry reads to its size");
        }
    }
    fuzz::require(archive->getFileInfo(archive->getFileCount()) == nullptr, "no record past the end");
    return 0;
}
