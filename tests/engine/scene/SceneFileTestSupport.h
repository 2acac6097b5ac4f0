#pragma once

// Scene files in memory: a file system whose XML readers and writers are
// real and whose written files can be read back, a content manager with the
// scene processor over it, and node classes the tests register by name.

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/io/CMemoryReadWriteFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"
#include "core/xml/CXMLWriter.h"
#include "scene/BaseNode.h"
#include "scene/CContentProcessorSceneNode.h"
#include "scene/CNodeFactory.h"
#include "scene/TemplateCollectionNode.h"

#include "engine/content/ContentFixtures.h"

#include <map>
#include <string>
#include <vector>

namespace qen {
namespace test {

// Little-endian UTF-32 bytes (what the XML writer writes) as narrow
// characters, without the byte-order mark.
inline std::string narrowUtf32(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        const u32 c = static_cast<u8>(bytes[i]) | static_cast<u8>(bytes[i + 1]) << 8 |
                      static_cast<u8>(bytes[i + 2]) << 16 | u32(static_cast<u8>(bytes[i + 3])) << 24;
        if (c != 0xFEFF)
            text += static_cast<char>(c);
    }
    return text;
}

class CSceneMemoryFileSystem : public CMemoryFileSystem {
public:
    ~CSceneMemoryFileSystem() override {
        for (auto& entry : writes)
            entry.second->releaseRef();
    }

    IWriteFile* openWrite(const core::stringw& path, bool append) override {
        IWriteFile* base = CMemoryFileSystem::openWrite(path, append);
        if (base)
            base->releaseRef();
        if (refuseWrites)
            return nullptr;
        auto* file = new CMemoryReadWriteFile(path, 0);
        file->grab();
        auto found = writes.find(wide(path));
        if (found != writes.end())
            found->second->releaseRef();
        writes[wide(path)] = file;
        return file;
    }

    IXMLReader* createXMLReader(IReadFile* file) override { return file ? new CXMLReader(file) : nullptr; }
    IXMLWriter* createXMLWriter(IWriteFile* file) override { return new CXMLWriter(file); }

    // The bytes written to `path`, or empty.
    std::string written(const std::wstring& path) const {
        const auto found = writes.find(path);
        if (found == writes.end())
            return std::string();
        CMemoryReadWriteFile* file = found->second;
        std::string bytes(static_cast<size_t>(file->getSize()), '\0');
        const s64 position = file->getPos();
        file->seek(0);
        file->read(&bytes[0], static_cast<u32>(bytes.size()));
        file->seek(position);
        return bytes;
    }

    // The written UTF-32 text as narrow characters, without the byte-order mark.
    std::string writtenText(const std::wstring& path) const { return narrowUtf32(written(path)); }

    std::map<std::wstring, CMemoryReadWriteFile*> writes;
};

// A node class of the tests, registered under "TestPanel".
class TestPanelNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(TestPanelNode, BaseNode, 2001, L"TestPanel")
    QEN_NODE_CLONE(TestPanelNode)

public:
    explicit TestPanelNode(const SContentKey& key = SContentKey(),
                           BaseNode* parent = nullptr,
                           SceneManager* manager = nullptr)
        : BaseNode(key, parent, manager) {}

    void onLoaded() override { ++loadedCalls; }

    static BaseNode* create(const SContentKey& key) { return new TestPanelNode(key); }

    int loadedCalls = 0;
};

// A game's own class for panels, registered under "TestGamePanel".
class TestGamePanelNode : public TestPanelNode {
    QEN_REFLECTIVE_CLASS(TestGamePanelNode, TestPanelNode, 2002, L"TestGamePanel")
    QEN_NODE_CLONE(TestGamePanelNode)

public:
    explicit TestGamePanelNode(const SContentKey& key = SContentKey(),
                               BaseNode* parent = nullptr,
                               SceneManager* manager = nullptr)
        : TestPanelNode(key, parent, manager) {}

    static BaseNode* create(const SContentKey& key) { return new TestGamePanelNode(key); }
};

// A content manager over scene files in memory, with the scene processor,
// a factory that knows the test classes, and a counting processor for
// atlas collections.
class SceneFileFixture {
public:
    SceneFileFixture() {
        Files = new CSceneMemoryFileSystem();
        Factory = new CNodeFactory();
        Factory->registerNode(L"BaseNode", &core::createInstance<BaseNode, BaseNode, const SContentKey&>);
        Factory->registerNode(L"TemplateCollectionNode",
                              &core::createInstance<TemplateCollectionNode, BaseNode, const SContentKey&>);
        Factory->registerNode(L"TestPanel", &TestPanelNode::create);
        Factory->registerNode(L"TestGamePanel", &TestGamePanelNode::create);
        Processors = new CContentProcessorsManager(nullptr, nullptr, Files, Factory);
        SceneProcessor = new CContentProcessorSceneNode(Files, nullptr, Factory);
        Processors->registerProcessor(SceneProcessor);
        Atlases = new CTextProcessor(ECT_ATLAS_COLLECTION, ECF_NOT_CACHED);
        Processors->registerProcessor(Atlases);
        Manager = new CContentManager(nullptr, Files, Processors);
    }

    ~SceneFileFixture() {
        Manager->releaseRef();
        Atlases->releaseRef();
        SceneProcessor->releaseRef();
        Processors->releaseRef();
        Factory->releaseRef();
        Files->releaseRef();
    }

    SceneFileFixture(const SceneFileFixture&) = delete;
    SceneFileFixture& operator=(const SceneFileFixture&) = delete;

    // The scene at `path` as the manager hands it out, or null.
    core::refptr<BaseNode> load(const wchar_t* path) {
        return core::refptr<BaseNode>(dynamic_cast<BaseNode*>(Manager->getContent(ECT_SCENE_NODE, path, false)));
    }

    CSceneMemoryFileSystem* Files;
    CNodeFactory* Factory;
    CContentProcessorsManager* Processors;
    CContentProcessorSceneNode* SceneProcessor;
    CTextProcessor* Atlases;
    CContentManager* Manager;
};

} // namespace test
} // namespace qen
