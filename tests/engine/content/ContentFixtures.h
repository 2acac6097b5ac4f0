#pragma once

// Test doubles for the content system: a content that counts its instances,
// a processor whose type, flags and event order the test chooses, and a test
// fixture wiring a content manager over them and an in-memory file system.

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/IContentManager.h"
#include "content/IContentProcessor.h"

#include "MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace qen {
namespace test {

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
