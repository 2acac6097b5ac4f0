// Scene files loaded through the content manager over memory files: nodes
// of every engine class, properties, states with their animators and key
// frames, templates and sub-scenes. The input holds several files: the text
// up to the first line "=== <name>" is "main.qscn", and each such line
// starts the file of that name. A scene that loads is cloned (states and
// animators included) and written out.

#include "FuzzSupport.h"

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/xml/CXMLReader.h"
#include "core/xml/CXMLWriter.h"
#include "device/DeviceServices.h"
#include "scene/BaseNode.h"
#include "scene/CContentProcessorSceneNode.h"
#include "scene/SceneFile.h"
#include "setup/EngineNodeServices.h"
#include "video/VideoServices.h"

#include "engine/content/MemoryFileSystem.h"
#include "engine/core/properties/PropertyXmlHelpers.h"

#include <string>
#include <utility>

using namespace qen;

namespace {

// Memory files read through the engine's own XML reader.
class CSceneFiles : public test::CMemoryFileSystem {
public:
    IXMLReader* createXMLReader(IReadFile* file) override { return file ? new CXMLReader(file) : nullptr; }
    IXMLWriter* createXMLWriter(IWriteFile* file) override { return file ? new CXMLWriter(file) : nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerDeviceServices();
    registerVideoServices();
    registerEngineNodeServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<CSceneFiles> files(new CSceneFiles());
    for (auto& file : fuzz::splitFiles(std::string(reinterpret_cast<const char*>(data), size), L"main.qscn"))
        files->files[file.first] = std::move(file.second);
    CNodeFactory* factory = getNodeFactory();
    const core::refptr<CContentProcessorsManager> processors(
        new CContentProcessorsManager(nullptr, nullptr, files.get(), factory));
    const core::refptr<CContentProcessorSceneNode> scenes(
        new CContentProcessorSceneNode(files.get(), nullptr, factory));
    processors->registerProcessor(scenes.get());
    const core::refptr<CContentManager> manager(new CContentManager(nullptr, files.get(), processors.get()));

    const core::refptr<BaseNode> root(
        dynamic_cast<BaseNode*>(manager->getContent(ECT_SCENE_NODE, L"main.qscn", false)));
    if (root) {
        const core::refptr<BaseNode> copy(root->cloneNode());
        proptest::XmlOutput output;
        SceneFile::writeNode(copy.get(), output.writer());
    }
    // The cache holds what was loaded until the manager goes.
    manager->clearCache();
    return 0;
}
