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
    fuzz::readEveryEntry(*archive, 1);
    return 0;
}
