#pragma once

// Fixtures of the configuration tests: XML readers over texts written in the
// test, a file system that serves such texts by path, and a receiver that
// keeps the events it is given.

#include "core/events/IEventHandler.h"
#include "core/io/CFileSystem.h"
#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"
#include "game/app/GConfigText.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace qen {

// How failures show a range.
inline std::ostream& operator<<(std::ostream& out, const SIntRange& range) {
    return out << range.Min << ".." << range.Max;
}

namespace test {

// A reader over `text`; the reader copies the text, so it may be temporary.
inline core::refptr<IXMLReader> xmlReader(const std::string& text) {
    std::string bytes = text;
    core::refptr<CMemoryFile> file(new CMemoryFile(bytes.data(), static_cast<s64>(bytes.size()), L"test.xml", false));
    return core::refptr<IXMLReader>(new CXMLReader(file.get()));
}

// A file system whose XML documents are texts held by path; it notes every
// path asked for.
class MemoryFileSystem : public CFileSystem {
public:
    void add(const std::wstring& path, const std::string& text) { Documents[path] = text; }

    IXMLReader* createXMLReader(const core::stringw& path) override {
        Requested.push_back(path.c_str());
        auto found = Documents.find(path.c_str());
        return found == Documents.end() ? nullptr : xmlReader(found->second).detach();
    }
    using CFileSystem::createXMLReader;

    std::map<std::wstring, std::string> Documents;
    std::vector<std::wstring> Requested;
};

// Takes every event offered to it and keeps a reference to each.
class RecordingReceiver : public IEventHandler {
public:
    bool onEvent(CEvent* event) override {
        core::refptr<CEvent> kept;
        kept.share(event);
        Events.push_back(kept);
        return true;
    }

    std::vector<core::refptr<CEvent>> Events;
};

} // namespace test
} // namespace qen
