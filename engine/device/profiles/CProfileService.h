#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"

namespace qen {

class CProfile;
class CProperties;
class IFileSystem;
class IReadFile;
class IXMLReader;
class IXMLWriter;

// The settings that outlive a run: one profile per player (progress and
// options), a common set shared by the players of this user account and a
// global set meant for every user of the machine, with defaults for what a
// file lacks. The players' file ("profile.dat" in the user folder) holds the
// common set and the profiles; the global file ("profile.dat" in the common
// folder) the global set. Both are XML, scrambled with the key and followed
// by the CRC-32 of the plain text, so a damaged or edited file shows.
//
// Saving never puts a file at risk: a file is replaced whole or not at all,
// a file whose checksum failed or that was there but could not be read is
// kept aside under a name of its own before it is overwritten (and not
// overwritten when that cannot be done), what earlier saves cut short left
// beside a file is removed when it is next loaded or saved, and where both folders are one (as on Linux) the
// global set is not saved, since its file would be the players' file.
//
// Made by the device over its file system; the application registers its
// defaults, loads, and saves when it changes something. The sets are public
// for the application to read and change. Owns its sets and profiles; the
// file system must outlive it. Main thread only.
class CProfileService : public CRefCounted {
public:
    // Name of both files.
    static constexpr const wchar_t* FileName = L"profile.dat";
    // Reads and writes go through buffers of this size.
    static constexpr u32 ChunkSize = 4096;
    // Bytes of the checksum behind the scrambled text.
    static constexpr u32 ChecksumSize = 4;
    // Block size of the memory files the text is built in.
    static constexpr u32 MemoryBlockSize = 65536;

    // The property store is kept for the application; the service does not
    // use it. Neither is grabbed.
    CProfileService(IFileSystem* fileSystem, CProperties* propertyStore);
    ~CProfileService() override;

    CProfileService(const CProfileService&) = delete;
    CProfileService& operator=(const CProfileService&) = delete;

    // The scrambling key. It only keeps the files from being read or edited
    // at a glance: it is obfuscation, not protection, since the key ships
    // with the program. The application passes it from its settings. An
    // empty key writes and reads the files as plain text, without checksum.
    void setKey(const core::stringc& key) { Key = key; }
    const core::stringc& getKey() const { return Key; }

    // Reads both files (a missing one is no error), then gives the common
    // set the common defaults it lacks. Always true.
    bool loadProfiles();
    bool loadUserFile();
    bool loadCommonFile();

    // False when a profile of that exact name exists; otherwise appends a
    // new profile with every profile default. Empty names are not refused.
    bool addProfile(const core::stringw& name);
    CProfile* findProfile(const core::stringw& name) const;
    CProfile* getProfile(u32 index) const;
    u32 getProfileCount() const { return Profiles.size(); }
    // False for an index out of range.
    bool setActiveProfile(u32 index);
    CProfile* getActiveProfile() const { return ActiveProfile; }
    // Ignored out of range; afterwards no profile is active.
    void deleteProfile(u32 index);

    // Save the players' file and the global file; false, with a log line,
    // when the file is left as it was.
    bool saveUserFile();
    bool saveCommonFile();
    // Saves the file that holds the set: the players' file for the common
    // set and the profiles, the global file for the global set; false for
    // any other set.
    bool saveSet(CProfile* set);

    // The outcome of the last scrambled read: false when a file's checksum
    // did not match. The application warns the player that profiles were
    // damaged.
    bool isChecksumValid() const { return ChecksumValid; }

    core::stringw getUserFilePath() const;
    core::stringw getCommonFilePath() const;
    // Where a damaged file is kept before it is overwritten: its path with
    // ".damaged", then ".damaged-2", ... for the first name that is free.
    core::stringw findDamagedFileName(const core::stringw& path) const;

    // Defaults of the common set and of every player profile.
    CProfile* CommonDefaults;
    CProfile* ProfileDefaults;
    CProfile* GlobalSet;
    CProfile* CommonSet;

private:
    // The file's plain text in a memory file at position 0 (one reference),
    // unscrambled and checked unless `plain`; null when it cannot be read.
    IReadFile* openDecoded(const core::stringw& path, bool plain);
    // Scrambles the memory file's text, adds the checksum and replaces the
    // file at `path` with the result.
    bool saveEncoded(IReadFile* text, const core::stringw& path);
    // The file failed its checksum earlier: it gets a second name before
    // its bytes are replaced. False when that cannot be done.
    bool keepDamagedFile(const core::stringw& path);
    void markDamaged(const core::stringw& path);
    // The file is there but could not be read whole: it is kept aside like
    // a damaged one before it is next saved.
    void markUnreadable(const core::stringw& path, const char* reason);

    static void fillDefaults(CProfile* target, const CProfile* defaults);
    static void readParameters(CProfile* set, IXMLReader* reader);
    // One set's element, its attributes and its parameters.
    static void writeSet(IXMLWriter* writer,
                         const wchar_t* element,
                         const CProfile* set,
                         const wchar_t* name = nullptr,
                         bool active = false);
    // Reads the `Profiles` document of the file (whose reference it takes
    // over), handing each start tag to `readElement` (reader, tag name).
    template <class Elements>
    bool readFile(IReadFile* file, Elements readElement);
    // Writes the `Profiles` document with what `writeContent` (called with
    // the writer) puts inside, and replaces the file with it.
    template <class Content>
    bool saveFile(const core::stringw& path, Content writeContent);

    core::stringc Key;
    IFileSystem* FileSystem;
    CProperties* PropertyStore;
    CProfile* ActiveProfile = nullptr;
    core::array<CProfile*> Profiles;
    bool ChecksumValid = true;
    // Files read with a failed checksum and not yet kept aside.
    core::array<core::stringw> DamagedFiles;
};

} // namespace qen
