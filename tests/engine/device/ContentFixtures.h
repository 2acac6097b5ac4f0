#pragma once

// Test doubles for the content system: an in-memory file system that counts
// what was opened, a content that counts its instances, a processor whose
// type, flags and event order the test chooses, and a test fixture wiring a
// content manager over them.

#include "core/io/CMemoryFile.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/io/IFileSystem.h"
#include "device/CContentManager.h"
#include "device/CContentProcessorsManager.h"
#include "device/IContentManager.h"
#include "device/IContentProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qen {
namespace test {

inline std::wstring wide(const core::stringw& text) { return std::wstring(text.c_str()); }

// Files are texts by name; every opening is recorded, found or not.
class CMemoryFileSystem : public IFileSystem {
public:
    std::map<std::wstring, std::string> files;
    std::vector<std::wstring> opened;
    std::vector<std::wstring> written;
    bool refuseWrites = false;

    IReadFile* openRead(const core::stringw& path) override {
        opened.push_back(wide(path));
        const auto found = files.find(wide(path));
        if (found == files.end())
            return nullptr;
        const std::string& text = found->second;
        u8* data = new u8[text.size() + 1];
        std::memcpy(data, text.c_str(), text.size() + 1);
        return new CMemoryFile(data, static_cast<s64>(text.size()), path, true);
    }
    IWriteFile* openWrite(const core::stringw& path, bool) override {
        written.push_back(wide(path));
        return refuseWrites ? nullptr : new CMemoryReadWriteFile(path, 0);
    }

    // The rest is not used by the content manager.
    bool fileExists(const core::stringw&, bool) const override { return false; }
    bool removeFile(const core::stringw&) const override { return false; }
    bool moveFile(const core::stringw&, const core::stringw&) const override { return false; }
    core::stringw makeUniqueFileName(const core::stringw&, const core::stringw&) const override { return {}; }
    IReadFile* openMemoryRead(void*, s64, const core::stringw&, bool) override { return nullptr; }
    IWriteFile* openMemoryWrite(void*, s64, const core::stringw&, bool) override { return nullptr; }
    IWriteFile* createMemoryFile(const core::stringw&, u32) override { return nullptr; }
    IFileArchive* addArchive(const core::stringw&, const c8*) override { return nullptr; }
    IFileArchive* addArchive(IReadFile*, const c8*) override { return nullptr; }
    void removeArchive(IFileArchive*) override {}
    u32 getArchiveCount() const override { return 0; }
    IFileArchive* getArchive(u32) const override { return nullptr; }
    void addArchiveLoader(IArchiveLoader* loader) override {
        if (loader)
            loader->releaseRef();
    }
    IXMLReader* createXMLReader(const core::stringw&) override { return nullptr; }
    IXMLReader* createXMLReader(IReadFile*) override { return nullptr; }
    IXMLWriter* createXMLWriter(const core::stringw&) override { return nullptr; }
    IXMLWriter* createXMLWriter(IWriteFile*) override { return nullptr; }
    void setUserFolder(const core::stringw&) override {}
    core::stringw getUserFolder() const override { return {}; }
    void setCommonFolder(const core::stringw&) override {}
    core::stringw getCommonFolder() const override { return {}; }
    void setTempFolder(const core::stringw&) override {}
    core::stringw getTempFolder() const override { return {}; }
};

// A content holding the text of its file; counts the instances alive.
class CTextContent : public IContent {
public:
    static int& alive() {
        static int count = 0;
        return count;
    }

    CTextContent(const SContentKey& key, u32 type, u32 flags, const std::string& text, bool cloneable)
        : IContent(key), Type(type), Text(text), Cloneable(cloneable) {
        setContentFlags(flags);
        ++alive();
    }
    ~CTextContent() override { --alive(); }

    IContent* clone() override {
        return Cloneable ? new CTextContent(getContentKey(), Type, getContentFlags(), Text, true) : nullptr;
    }
    u32 getContentType() const override { return Type; }

    u32 Type;
    std::string Text;
    bool Cloneable;
};

// Loads a CTextContent of its type from any file. A file whose text starts
// with "ref:" also requests the named file (relative to itself) through the
// manager while it is on the folder stack, as scene files request sub-scenes.
class CTextProcessor : public IContentProcessor {
public:
    CTextProcessor(u32 type, u32 flags, std::vector<std::string>* journal = nullptr, s32 order = 0)
        : Type(type), Flags(flags), Order(order), Journal(journal) {}

    s32 getEventOrder() const override { return Order; }
    u32 getContentType() const override { return Type; }

    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override {
        ++loads;
        if (failLoads)
            return nullptr;
        std::string text(static_cast<size_t>(file->getSize()), '\0');
        file->read(&text[0], static_cast<u32>(text.size()));
        if (text.compare(0, 4, "ref:") == 0) {
            manager->pushFolder(file->getFileName());
            IContent* child = manager->getContent(Type, core::stringw(text.c_str() + 4), true);
            if (child) {
                requested.push_back(wide(child->getContentKey().getName()));
                child->releaseRef();
            }
            manager->popFolder();
        }
        return new CTextContent(key, Type, Flags, text, cloneable);
    }

    bool save(IContentManager*, IContent* content, IWriteFile* file, void* userData) override {
        lastUserData = userData;
        const auto* text = dynamic_cast<CTextContent*>(content);
        if (!text || failSaves)
            return false;
        return file->write(text->Text.c_str(), static_cast<u32>(text->Text.size())) ==
               static_cast<s32>(text->Text.size());
    }

    void onContentsEvent(CEvent* event, core::map<s32, IContent*>& contents) override {
        note("contents " + std::to_string(event->getTypeId()) + " " + std::to_string(contents.size()));
        if (dropContentsOnEvent) {
            for (auto it = contents.getIterator(); !it.atEnd(); ++it)
                it->getValue()->releaseRef();
            contents.clear();
        }
    }

    bool onVideoDriverDestroyed(CEventSystemDriverVideoRemoving*) override {
        note("video removing");
        return false;
    }
    bool onVideoDriverCreated(CEventSystemDriverVideoCreated*) override {
        note("video created");
        return false;
    }
    bool onAudioDriverDestroyed(CEventSystemDriverAudioRemoving*) override {
        note("audio removing");
        return false;
    }

    void note(const std::string& what) {
        if (Journal)
            Journal->push_back(name + ": " + what);
    }

    std::string name = "processor";
    int loads = 0;
    bool failLoads = false;
    bool failSaves = false;
    bool cloneable = true;
    bool dropContentsOnEvent = false;
    void* lastUserData = nullptr;
    std::vector<std::wstring> requested;

private:
    u32 Type;
    u32 Flags;
    s32 Order;
    std::vector<std::string>* Journal;
};

// A content manager over an in-memory file system and a processors manager
// with no processors yet; made in SetUp, released in TearDown. Tests that
// rebuild everything mid-way call TearDown() then SetUp().
class MemoryContentTest : public testing::Test {
protected:
    void SetUp() override {
        Files = new CMemoryFileSystem();
        Processors = new CContentProcessorsManager(nullptr, nullptr, Files, nullptr);
        Manager = new CContentManager(nullptr, Files, Processors);
    }

    void TearDown() override {
        Manager->releaseRef();
        Processors->releaseRef();
        Files->releaseRef();
    }

    CMemoryFileSystem* Files = nullptr;
    CContentProcessorsManager* Processors = nullptr;
    CContentManager* Manager = nullptr;
};

} // namespace test
} // namespace qen
