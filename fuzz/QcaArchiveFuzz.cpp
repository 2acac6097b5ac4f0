// ".qca" archives of any content, with and without a password: every entry
// listed is found by its name and opens (or fails) without harm, and what
// opens reads to its recorded size.

#include "FuzzSupport.h"

#include "core/io/archives/CArchiveLoaderQCA.h"

#include <string>

using namespace qen;

namespace {

constexpr u32 MaxPasswordLength = 8;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // First byte: no password (even) or a password of the next bytes.
    fuzz::ByteSource in(data, size);
    std::string password;
    const bool scrambled = in.choice(2) == 1;
    if (scrambled)
        password = in.narrowText(MaxPasswordLength);

    const core::refptr<IReadFile> file = fuzz::memoryFile(in.rest(), in.left(), L"fuzz.qca");
    CArchiveLoaderQCA loader(nullptr);
    loader.canLoadByContent(file.get());
    file->seek(0);
    const core::refptr<IFileArchive> archive(loader.createArchive(file.get(), scrambled ? password.c_str() : nullptr));
    if (!archive)
        return 0;
    for (u32 i = 0; i < archive->getFileCount(); ++i) {
        const SArchiveEntry* entry = archive->getFileInfo(i);
        fuzz::require(entry != nullptr, "every listed entry has its record");
        fuzz::require(archive->findFile(entry->Name) >= 0, "every listed name is found");
        const core::refptr<IReadFile> opened(archive->openFileByIndex(i));
        if (opened)
            fuzz::require(fuzz::drain(opened.get()) == entry->Size, "an entry reads to its size");
    }
    fuzz::require(archive->getFileInfo(archive->getFileCount()) == nullptr, "no record past the end");
    return 0;
}
