/*
 * Holds the player profiles, the common and global sets and two sets of defaults, and keeps all
 * but the defaults in two XML files: one for the players and the common set, one for the global
 * set. saveSet picks the file, saveFile builds its XML in memory, and saveEncoded scrambles it
 * when there is a key and replaces the file whole. Loading goes back through openDecoded and
 * readFile. A save writes just what memory holds, so loadProfiles must come first or stored
 * profiles are lost. Paths that loading marks in DamagedFiles are copied aside before they are
 * overwritten.
 */
#include "device/profiles/CProfileService.h"

#include "core/Log.h"
#include "core/io/ByteOrder.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/io/FileReplace.h"
#include "core/io/IFileSystem.h"
#include "core/io/Path.h"
#include "device/profiles/CProfile.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace qen {

namespace {

// A scrambled file's last chunk is the one that reaches this close to its end.
constexpr u32 LastChunkMargin = CProfileService::ChunkSize + CProfileService::ChecksumSize;
// Names tried for a damaged file before giving up.
constexpr u32 MaxDamagedNames = 100;

// Loading matches these names exactly, so changing one cuts the program off from files already
// saved.
const wchar_t* const ProfilesElement = L"Profiles";
const wchar_t* const CommonProfileElement = L"CommonProfile";
const wchar_t* const GlobalProfileElement = L"GlobalProfile";
const wchar_t* const ProfileElement = L"Profile";
const wchar_t* const ParametersElement = L"Parameters";
const wchar_t* const NameAttribute = L"Name";
const wchar_t* const ActiveAttribute = L"Active";
// Compared as exact text when loading: an Active value such as "1" leaves the profile inactive.
const wchar_t* const ActiveValue = L"true";

// Both files bear the same name, so the folder alone tells them apart; saveCommonFile has to check
// for that.
core::stringw filePathIn(const core::stringw& folder) { return folder + L"/" + CProfileService::FileName; }

// The key byte for a position of the file; the key cycles from the start.
class CScrambler {
public:
    explicit CScrambler(const core::stringc& key) : Key(key) {}

    // XOR undoes itself, so one routine both scrambles and restores. The key must not be empty,
    // because its length is the divisor; both callers test that first.
    void apply(u8* bytes, u32 count) {
        const u32 length = Key.size();
        for (u32 i = 0; i < count; ++i) {
            bytes[i] ^= static_cast<u8>(Key[Index]);
            // The position carries over between calls, so chunk borders do not matter: with a
            // 3-byte key, a first chunk of 5 bytes leaves Index at 2 for the next one.
            Index = (Index + 1) % length;
        }
    }

private:
    // A reference, not a copy: the key must outlive the scrambler and stay unchanged while it
    // runs.
    const core::stringc& Key;
    u32 Index = 0;
};

// zlib's running CRC-32: each call takes the previous result, and a call with a null buffer gives
// the starting value.
u32 updateChecksum(u32 crc, const u8* bytes, u32 count) { return static_cast<u32>(crc32(crc, bytes, count)); }

// A folder name with its separators tidied: no doubled or trailing slash.
core::stringw tidyFolder(const core::stringw& folder) {
    core::stringw tidy;
    for (u32 i = 0; i < folder.size(); ++i) {
        const bool separator = core::isPathSeparator(folder[i]);
        if (separator && !tidy.empty() && tidy[tidy.size() - 1] == L'/')
            continue;
        tidy.append(separator ? L'/' : folder[i]);
    }
    // The size test keeps the root folder: "/a//b/" becomes "/a/b", but "/" stays "/".
    if (tidy.size() > 1 && tidy[tidy.size() - 1] == L'/')
        tidy = tidy.subString(0, static_cast<s32>(tidy.size()) - 1);
    return tidy;
}

// Two folder names for one folder: the same text once tidied, or the same
// folder on the disk (a link, a second mount).
bool isSameFolder(const core::stringw& a, const core::stringw& b) {
    if (tidyFolder(a) == tidyFolder(b))
        return true;
    struct stat one, other;
    // A folder that cannot be examined, for example one not made yet, counts as a different one.
    if (::stat(core::toSystemPath(a).c_str(), &one) != 0 || ::stat(core::toSystemPath(b).c_str(), &other) != 0)
        return false;
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace

CProfileService::CProfileService(IFileSystem* fileSystem, CProperties* propertyStore)
    : CommonDefaults(new CProfile(this, core::stringw())), ProfileDefaults(new CProfile(this, core::stringw())),
      GlobalSet(new CProfile(this, core::stringw())), CommonSet(new CProfile(this, core::stringw())),
      FileSystem(fileSystem), PropertyStore(propertyStore) {}

CProfileService::~CProfileService() {
    for (CProfile* profile : Profiles)
        profile->releaseRef();
    Profiles.clear();
    GlobalSet->releaseRef();
    CommonSet->releaseRef();
    CommonDefaults->releaseRef();
    ProfileDefaults->releaseRef();
}

// --- Profiles. ---

bool CProfileService::addProfile(const core::stringw& name) {
    if (findProfile(name))
        return false;
    // Appended at the end, where loadUserFile picks it up with getLast.
    auto* profile = new CProfile(this, name);
    fillDefaults(profile, ProfileDefaults);
    Profiles.push_back(profile);
    return true;
}

CProfile* CProfileService::findProfile(const core::stringw& name) const {
    for (CProfile* profile : Profiles) {
        if (profile->getProfileName() == name)
            return profile;
    }
    return nullptr;
}

CProfile* CProfileService::getProfile(u32 index) const { return index < Profiles.size() ? Profiles[index] : nullptr; }

bool CProfileService::setActiveProfile(u32 index) {
    if (index >= Profiles.size())
        return false;
    // A plain pointer without a reference of its own; the entry in Profiles keeps the object
    // alive.
    ActiveProfile = Profiles[index];
    return true;
}

void CProfileService::deleteProfile(u32 index) {
    if (index >= Profiles.size())
        return;
    Profiles[index]->releaseRef();
    Profiles.erase(index);
    // Cleared whichever profile was deleted, so the caller has to choose an active one again. The
    // file on the disk keeps the deleted profile until the players' file is next saved.
    ActiveProfile = nullptr;
}

// Goes by name alone, so a value already set wins: defaults of volume 5 and language "en" give a
// target with volume 9 the language and leave its volume at 9.
void CProfileService::fillDefaults(CProfile* target, const CProfile* defaults) {
    for (u32 i = 0; i < defaults->getCount(); ++i) {
        if (target->indexOf(defaults->getName(i)) < 0)
            target->add(defaults->getName(i), defaults->getValue(i));
    }
}

// --- Files. ---

core::stringw CProfileService::getUserFilePath() const {
    // An empty path stands for both no file system and no folder. Callers test the path before
    // they use FileSystem, which spares them a null check of their own.
    const core::stringw folder = FileSystem ? FileSystem->getUserFolder() : core::stringw();
    return folder.empty() ? core::stringw() : filePathIn(folder);
}

core::stringw CProfileService::getCommonFilePath() const {
    const core::stringw folder = FileSystem ? FileSystem->getCommonFolder() : core::stringw();
    return folder.empty() ? core::stringw() : filePathIn(folder);
}

// Returns the clear text in a memory file that the caller must release, or null when nothing could
// be opened. Text that is cut short or fails its checksum is still returned, with its path marked,
// so that whatever can be read from it is not lost.
IReadFile* CProfileService::openDecoded(const core::stringw& path, bool plain) {
    if (path.empty())
        return nullptr;
    // Cleared so that an error left by an earlier call is not reported as the reason for this one.
    errno = 0;
    IReadFile* file = FileSystem->openRead(path);
    if (!file) {
        // Missing is no error; there but closed to us (too many open files,
        // no permission, an I/O error) must not pass for missing, or the
        // next save would replace every profile in it.
        const int openError = errno;
        if (FileSystem->getFileState(path) != EFS_ABSENT)
            markUnreadable(path, openError ? std::strerror(openError) : "it could not be opened");
        return nullptr;
    }
    auto* text = new CMemoryReadWriteFile(FileName, MemoryBlockSize);
    const bool scrambled = !plain && !Key.empty();
    const s64 size = file->getSize();
    CScrambler scrambler(Key);
    u32 crc = updateChecksum(0, nullptr, 0);
    u8 chunk[ChunkSize];
    s64 copied = 0;
    for (;;) {
        s64 wanted = ChunkSize;
        bool last = false;
        // True once the rest fits in one chunk plus the checksum. If a chunk were 1000 bytes and
        // the checksum 4, a file of 2504 would be read as 1000, 1000 and then 2504 - 2000 - 4 =
        // 500.
        if (scrambled && copied + LastChunkMargin >= size) {
            // The checksum follows the text: leave it out of the last chunk.
            wanted = size - copied - ChecksumSize;
            last = true;
        }
        // Reached by a scrambled file that holds no more than a checksum; its text is empty.
        if (wanted <= 0)
            break;
        const s32 got = file->read(chunk, static_cast<u32>(wanted));
        if (got <= 0)
            break;
        if (scrambled) {
            scrambler.apply(chunk, static_cast<u32>(got));
            // Taken over the clear text, hence after unscrambling; saveEncoded does the two steps
            // in the opposite order. Swapping them on one side would fail each file's checksum.
            crc = updateChecksum(crc, chunk, static_cast<u32>(got));
        }
        text->write(chunk, static_cast<u32>(got));
        copied += got;
        if (last)
            break;
    }
    const s64 textSize = scrambled ? size - ChecksumSize : size;
    // Comes before the checksum test: a short read usually fails that too, and the first mark on a
    // path is the one that gets logged.
    if (copied < textSize)
        markUnreadable(path, "it could not be read to its end");
    if (scrambled) {
        u8 stored[ChecksumSize];
        // The stored checksum is not scrambled itself. ChecksumValid is set just for scrambled
        // reads and otherwise keeps its old value.
        ChecksumValid =
            file->read(stored, ChecksumSize) == static_cast<s32>(ChecksumSize) && core::readLE32(stored) == crc;
        if (!ChecksumValid)
            markDamaged(path);
    }
    file->releaseRef();
    text->seek(0);
    return text;
}

// Encodes the whole text in memory before the disk is touched. The caller keeps its reference on
// the text.
bool CProfileService::saveEncoded(IReadFile* text, const core::stringw& path) {
    std::vector<u8> stored;
    stored.reserve(static_cast<size_t>(text->getSize()) + ChecksumSize);
    CScrambler scrambler(Key);
    u32 crc = updateChecksum(0, nullptr, 0);
    u8 chunk[ChunkSize];
    text->seek(0);
    for (s32 got; (got = text->read(chunk, ChunkSize)) > 0;) {
        if (!Key.empty()) {
            crc = updateChecksum(crc, chunk, static_cast<u32>(got));
            scrambler.apply(chunk, static_cast<u32>(got));
        }
        stored.insert(stored.end(), chunk, chunk + got);
    }
    if (!Key.empty()) {
        u8 checksum[ChecksumSize];
        core::writeLE32(checksum, crc);
        stored.insert(stored.end(), checksum, checksum + ChecksumSize);
    }
    core::removeStaleReplacements(path);
    // Must precede the replacement, which would destroy the one copy of a damaged file. If that
    // copy cannot be kept, the save is given up.
    if (!keepDamagedFile(path))
        return false;
    return core::replaceFile(path, stored.data(), stored.size());
}

void CProfileService::markDamaged(const core::stringw& path) {
    // One entry and one message per path, however often it is loaded before the next save.
    if (DamagedFiles.linearSearch(path) >= 0)
        return;
    DamagedFiles.push_back(path);
    core::log(ELL_WARNING,
              L"The profile file %ls failed its checksum; it is kept aside before it is next saved",
              path.c_str());
}

void CProfileService::markUnreadable(const core::stringw& path, const char* reason) {
    if (DamagedFiles.linearSearch(path) >= 0)
        return;
    DamagedFiles.push_back(path);
    core::log(ELL_ERROR,
              L"The profile file %ls is there but could not be read (%s); it is kept aside before it is next saved",
              path.c_str(),
              reason);
}

// The first free name: with ".damaged" and ".damaged-2" taken it gives ".damaged-3". The last one
// tried is ".damaged-100"; empty when that is taken as well.
core::stringw CProfileService::findDamagedFileName(const core::stringw& path) const {
    // A name the disk cannot answer for is as good as taken.
    const auto taken = [this](const core::stringw& name) { return FileSystem->getFileState(name) != EFS_ABSENT; };
    core::stringw name = path + L".damaged";
    for (u32 number = 2; taken(name) && number <= MaxDamagedNames; ++number)
        name = path + L".damaged-" + core::stringw(number);
    return taken(name) ? core::stringw() : name;
}

// True means the path may be overwritten: it was never marked, has gone, or now has a copy aside.
// On failure the mark stays, so the next save tries again.
bool CProfileService::keepDamagedFile(const core::stringw& path) {
    const s32 index = DamagedFiles.linearSearch(path);
    if (index < 0)
        return true;
    const EFILE_STATE state = FileSystem->getFileState(path);
    if (state == EFS_ABSENT) {
        // Gone meanwhile: nothing left to keep.
        DamagedFiles.erase(static_cast<u32>(index));
        return true;
    }
    if (state != EFS_PRESENT) {
        core::log(ELL_ERROR,
                  L"Could not tell whether the damaged profile file %ls is still there (%s); it is not overwritten",
                  path.c_str(),
                  std::strerror(errno));
        return false;
    }
    const core::stringw aside = findDamagedFileName(path);
    if (aside.empty() || !core::keepFileCopy(path, aside)) {
        core::log(ELL_ERROR, L"Could not keep the damaged profile file %ls aside; it is not overwritten", path.c_str());
        return false;
    }
    core::log(ELL_WARNING, L"The damaged profile file %ls is kept as %ls", path.c_str(), aside.c_str());
    DamagedFiles.erase(static_cast<u32>(index));
    return true;
}

// --- Saving. ---

void CProfileService::writeSet(
    IXMLWriter* writer, const wchar_t* element, const CProfile* set, const wchar_t* name, bool active) {
    // The common and global sets are written without a name, since their element already tells
    // them apart; players' profiles share one element and need it.
    writer->writeElement(element,
                         false,
                         name ? NameAttribute : nullptr,
                         name,
                         active ? ActiveAttribute : nullptr,
                         active ? ActiveValue : nullptr);
    writer->writeLineBreak();
    set->writeXml(writer, false, ParametersElement, true);
    writer->writeClosingTag(element);
    writer->writeLineBreak();
}

// The path must not be empty. Both callers check this, which also ensures that there is a file
// system to make the writer.
template <class Content>
bool CProfileService::saveFile(const core::stringw& path, Content writeContent) {
    auto* text = new CMemoryReadWriteFile(FileName, MemoryBlockSize);
    IXMLWriter* writer = FileSystem->createXMLWriter(static_cast<IWriteFile*>(text));
    if (!writer) {
        text->releaseRef();
        return false;
    }
    writer->writeXMLHeader();
    writer->writeElement(ProfilesElement);
    writer->writeLineBreak();
    writeContent(writer);
    writer->writeClosingTag(ProfilesElement);
    writer->writeLineBreak();
    writer->releaseRef();

    const bool saved = saveEncoded(text, path);
    text->releaseRef();
    return saved;
}

bool CProfileService::saveUserFile() {
    const core::stringw path = getUserFilePath();
    if (path.empty()) {
        core::log(ELL_ERROR, "No user folder to save the profiles in");
        return false;
    }
    return saveFile(path, [this](IXMLWriter* writer) {
        writeSet(writer, CommonProfileElement, CommonSet);
        // All profiles go into the one file, so saving a single player saves the others' current
        // values too.
        for (const CProfile* profile : Profiles)
            writeSet(writer, ProfileElement, profile, profile->getProfileName().c_str(), profile == ActiveProfile);
    });
}

bool CProfileService::saveCommonFile() {
    const core::stringw path = getCommonFilePath();
    if (path.empty()) {
        core::log(ELL_ERROR, "No common folder to save the global profile in");
        return false;
    }
    // With CFileSystemLinux both are the same data folder unless an override separates them.
    if (isSameFolder(FileSystem->getCommonFolder(), FileSystem->getUserFolder())) {
        // One file would hold both, and the global set alone would replace
        // every player's progress.
        core::log(
            ELL_WARNING, L"The global profile is not saved: its file %ls is the players' profile file", path.c_str());
        return false;
    }
    return saveFile(path, [this](IXMLWriter* writer) { writeSet(writer, GlobalProfileElement, GlobalSet); });
}

// Goes by identity, not by name: the sets of defaults, or a profile already deleted from the list,
// give false and write nothing.
bool CProfileService::saveSet(CProfile* set) {
    if (!set)
        return false;
    if (set == CommonSet)
        return saveUserFile();
    if (set == GlobalSet)
        return saveCommonFile();
    for (const CProfile* profile : Profiles) {
        if (profile == set)
            return saveUserFile();
    }
    return false;
}

// --- Loading. ---

void CProfileService::readParameters(CProfile* set, IXMLReader* reader) {
    set->readXml(reader, false, ParametersElement);
}

bool CProfileService::loadProfiles() {
    loadUserFile();
    loadCommonFile();
    // Comes after the files so that loaded values win. Players' profiles get their defaults as
    // they are read.
    fillDefaults(CommonSet, CommonDefaults);
    // Missing or damaged files are no failure here: a first run simply starts with the defaults.
    return true;
}

bool CProfileService::loadUserFile() {
    const core::stringw path = getUserFilePath();
    core::removeStaleReplacements(path);
    IReadFile* file = openDecoded(path, false);
    if (!file)
        return false;
    // ChecksumValid is fresh here, because a non-empty key made the call above test it. That call
    // also marked the path, so a plain file read this way is copied aside before its first
    // scrambled save.
    if (!Key.empty() && !ChecksumValid) {
        // A file saved without a key reads as plain text; a damaged one then
        // yields whatever its bytes hold, usually nothing.
        file->releaseRef();
        file = openDecoded(path, true);
        if (!file)
            return false;
    }
    return readFile(file, [this](IXMLReader* reader, const core::stringw& name) {
        if (name == CommonProfileElement) {
            readParameters(CommonSet, reader);
            return;
        }
        if (name != ProfileElement)
            return;
        const core::stringw profileName = reader->getAttributeValue(NameAttribute);
        const bool active = reader->getAttributeValue(ActiveAttribute) == ActiveValue;
        // A second profile of a name already read is passed over.
        if (profileName.empty() || !addProfile(profileName))
            return;
        CProfile* profile = Profiles.getLast();
        readParameters(profile, reader);
        // Adds just the names still absent after reading, so the player's stored values stay.
        fillDefaults(profile, ProfileDefaults);
        if (active)
            ActiveProfile = profile;
    });
}

bool CProfileService::loadCommonFile() {
    const core::stringw path = getCommonFilePath();
    core::removeStaleReplacements(path);
    IReadFile* file = openDecoded(path, false);
    if (!file)
        return false;
    // A failed checksum does not stop this: whatever the decoded text still yields goes into
    // GlobalSet.
    return readFile(file, [this](IXMLReader* reader, const core::stringw& name) {
        if (name == GlobalProfileElement)
            readParameters(GlobalSet, reader);
    });
}

// Takes over the caller's reference on the file, even when no reader can be made. True means the
// text was gone through, not that a known element was found.
template <class Elements>
bool CProfileService::readFile(IReadFile* file, Elements readElement) {
    IXMLReader* reader = FileSystem->createXMLReader(file);
    file->releaseRef();
    if (!reader)
        return false;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        // Whatever follows the closing root element is ignored.
        if (type == EXNT_ELEMENT_END && reader->getNodeName() == ProfilesElement)
            break;
        if (type == EXNT_ELEMENT) {
            // A copy: reading the element moves the reader on.
            const core::stringw name = reader->getNodeName();
            readElement(reader, name);
        }
    }
    reader->releaseRef();
    return true;
}

} // namespace qen
