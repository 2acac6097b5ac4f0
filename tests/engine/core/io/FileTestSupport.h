/*
 * Gives tests archive bytes built in memory and a real folder on disk to work in. Entries are
 * collected through add, and build lays them out without changing them, so one writer can give
 * both a plain and a scrambled copy of the same archive. A scratch folder gets its unique name on
 * construction, and whatever write puts below it can be reached through file or wide until the
 * object is destroyed.
 */
#pragma once

// Fixtures shared by the file system and archive tests: a small ".qca"
// writer and a scratch folder removed afterwards.

#include "core/Types.h"
#include "core/containers/String.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace qen {
namespace test {

using Bytes = std::vector<u8>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Builds ".qca" archives: header, every entry's data back to back from
// offset 16 in the order added, then the table; scrambled when a password
// is given.
class QcaWriter {
public:
    void add(const std::string& name, const Bytes& data) { Entries.push_back({name, data}); }
    void add(const std::string& name, const std::string& data) { add(name, bytesOf(data)); }

    // One entry "a" holding "abc" puts the data at 16, the table at 19 and the end at 30, as its
    // record takes 2 + 1 + 4 + 4 bytes.
    Bytes build(const std::string& password = std::string()) const {
        Bytes out(HeaderSize, 0);
        out[0] = 'Q';
        out[1] = 'C';
        out[2] = 'A';
        out[3] = 0;
        std::vector<u32> offsets;
        for (const Entry& entry : Entries) {
            offsets.push_back(static_cast<u32>(out.size()));
            out.insert(out.end(), entry.Data.begin(), entry.Data.end());
        }
        const u32 tableOffset = static_cast<u32>(out.size());
        for (size_t i = 0; i < Entries.size(); ++i) {
            const std::string& name = Entries[i].Name;
            put16(out, static_cast<u16>(name.size()));
            out.insert(out.end(), name.begin(), name.end());
            put32(out, offsets[i]);
            put32(out, static_cast<u32>(Entries[i].Data.size()));
        }
        // The table's place is known once the data is laid out, so these header fields are filled
        // in afterwards, over the zeros.
        set32(out, 4, tableOffset);
        set32(out, 8, static_cast<u32>(Entries.size()));
        if (!password.empty()) {
            // Runs on the finished table, so names, offsets and sizes are scrambled along with the
            // data. The key position counts from the end of the header, not from the start of each
            // entry.
            for (size_t at = HeaderSize; at < out.size(); ++at)
                out[at] ^= static_cast<u8>(password[(at - HeaderSize) % password.size()]);
        }
        return out;
    }

    static constexpr u32 HeaderSize = 16;

    // Overwrites four existing bytes, lowest first, so 19 is stored as 13 00 00 00 in hex. The
    // caller keeps at + 3 inside the buffer.
    static void set32(Bytes& out, size_t at, u32 value) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<u8>(value >> (8 * i));
    }

private:
    struct Entry {
        std::string Name;
        Bytes Data;
    };

    static void put16(Bytes& out, u16 value) {
        out.push_back(static_cast<u8>(value));
        out.push_back(static_cast<u8>(value >> 8));
    }
    static void put32(Bytes& out, u32 value) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<u8>(value >> (8 * i)));
    }

    std::vector<Entry> Entries;
};

// A fresh folder below the system's temporary folder, removed with its
// contents when the object goes.
class ScratchFolder {
public:
    ScratchFolder() {
        // mkdtemp writes the unique name over the six X characters, so it needs a buffer it may
        // change.
        std::string pattern = (std::filesystem::temp_directory_path() / "qen-fs-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data()))
            Path = made;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        // Path stays empty when no folder could be made, and then there is nothing to remove.
        if (!Path.empty())
            std::filesystem::remove_all(Path, ignored);
    }
    // A copy would remove the folder while the other object still refers to it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return Path; }
    std::string file(const std::string& name) const { return Path + "/" + name; }
    core::stringw wide(const std::string& name = std::string()) const {
        return core::stringw((name.empty() ? Path : file(name)).c_str());
    }

    void write(const std::string& name, const Bytes& data) const {
        const std::filesystem::path target = file(name);
        std::filesystem::create_directories(target.parent_path());
        std::FILE* out = std::fopen(target.c_str(), "wb");
        if (!out)
            return;
        if (!data.empty())
            std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
    }
    void write(const std::string& name, const std::string& text) const { write(name, bytesOf(text)); }

private:
    std::string Path;
};

} // namespace test
} // namespace qen
