// Zip archives of any content: the central directory, zip64 records and
// extra fields, or the local headers of an archive cut short. Every entry
// listed is found by its name and opens (or fails) without harm, and what
// opens reads to its recorded size.

#include "FuzzSupport.h"

#include "core/io/archives/CArchiveLoaderZip.h"

using namespace qen;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<IReadFile> file = fuzz::memoryFile(data, size, L"fuzz.zip");
    const CArchiveLoaderZip loader(nullptr);
    loader.canLoadByContent(file.get());
    file->seek(0);
    const core::refptr<IFileArchive> archive(loader.createArchive(file.get(), nullptr));
    if (!archive)
        return 0;
    // Twice: a stored entry's CRC-32 is checked on its first opening only.
    fuzz::readEveryEntry(*archive, 2);
    return 0;
}
