// A players' file and a global file of any content, read as the profile
// service reads them: with or without the scrambling key, stored as given
// or scrambled here with a checksum that holds (the fuzzer could never
// forge one), the two files apart or one and the same. Whatever the bytes,
// the profiles that come out have names, no two alike, the active one is
// one of them, and every set has its defaults.
//
// The first byte chooses: bit 0 the key, bit 1 scrambling with a good
// checksum, bit 2 one folder for both files. The rest is the file.

#include "FuzzSupport.h"

#include "core/io/ByteOrder.h"
#include "core/io/CFileSystem.h"
#include "device/profiles/CProfile.h"
#include "device/profiles/CProfileService.h"

#include <vector>
#include <zlib.h>

using namespace qen;

namespace {

const char* const Key = "fuzz-profile-key";

// Every profile file reads as the fuzzer's bytes; nothing is on a disk.
class CFuzzFileSystem : public CFileSystem {
public:
    CFuzzFileSystem(const u8* data, size_t size, bool oneFolder) : Data(data), Size(size) {
        setUserFolder(L"/fuzz/user");
        setCommonFolder(oneFolder ? L"/fuzz/user" : L"/fuzz/common");
    }

    IReadFile* openRead(const core::stringw& path) override {
        return new CMemoryFile(const_cast<u8*>(Data), static_cast<s64>(Size), path, false);
    }

private:
    const u8* Data;
    size_t Size;
};

std::vector<u8> scrambled(const u8* data, size_t size) {
    std::vector<u8> stored(data, data + size);
    const size_t keyLength = std::char_traits<char>::length(Key);
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] ^= static_cast<u8>(Key[i % keyLength]);
    u8 checksum[CProfileService::ChecksumSize];
    core::writeLE32(checksum, static_cast<u32>(crc32(0, data, static_cast<uInt>(size))));
    stored.insert(stored.end(), checksum, checksum + sizeof(checksum));
    return stored;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const u8 mode = data[0];
    const bool keyed = mode & 1;
    const bool scramble = keyed && (mode & 2);
    const bool oneFolder = mode & 4;
    std::vector<u8> file(data + 1, data + size);
    if (scramble)
        file = scrambled(file.data(), file.size());

    const core::refptr<CFuzzFileSystem> fileSystem(new CFuzzFileSystem(file.data(), file.size(), oneFolder));
    const core::refptr<CProfileService> service(new CProfileService(fileSystem.get(), nullptr));
    if (keyed)
        service->setKey(Key);
    service->ProfileDefaults->setInt("FuzzDefault", 1);
    service->CommonDefaults->setInt("FuzzCommon", 2);
    fuzz::require(service->loadProfiles(), "loading always succeeds");

    if (scramble)
        fuzz::require(service->isChecksumValid(), "a good checksum is accepted");
    bool activeFound = service->getActiveProfile() == nullptr;
    for (u32 i = 0; i < service->getProfileCount(); ++i) {
        const CProfile* profile = service->getProfile(i);
        fuzz::require(!profile->getProfileName().empty(), "profiles have names");
        fuzz::require(service->findProfile(profile->getProfileName()) == profile, "no two profiles share a name");
        fuzz::require(profile->indexOf("FuzzDefault") >= 0, "profiles have their defaults");
        activeFound = activeFound || profile == service->getActiveProfile();
    }
    fuzz::require(activeFound, "the active profile is one of the profiles");
    fuzz::require(service->CommonSet->indexOf("FuzzCommon") >= 0, "the common set has its defaults");
    return 0;
}
