// Loading a scene file through the content manager (the scene processor
// creating every node with the node factory, reading its properties and
// states) against a pugixml tree parse of the same file: the limit of
// reading the text into something walkable. Both sides read the same file
// from disk (a temporary folder) in every run; the content manager does not
// cache, so each request loads the file anew. The file is UTF-8, as files
// written by hand or by tools are: nodes ten children deep, each with a
// name, a position and a tint, and every tenth with a state whose key-frame
// animator moves it. Each side answers how many nodes, states and name
// characters it found (ours walks the loaded tree, pugixml's walks the
// elements), which must agree. Files of 1,000, 10,000 and 100,000 nodes show
// how loading grows. Reports both median times per node and their ratio
// (ours / pugixml).

#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "core/CEngineServices.h"
#include "core/io/CFileSystem.h"
#include "core/io/IWriteFile.h"
#include "core/refptr.h"
#include "scene/BaseNode.h"
#include "scene/CContentProcessorSceneNode.h"
#include "scene/CNodeFactory.h"
#include "scene/KeyFrameAnimator.h"
#include "scene/NodeState.h"
#include "scene/SetPropsAnimator.h"
#include "scene/SetStatesAnimator.h"
#include "scene/TemplateCollectionNode.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#if defined(QEN_BENCH_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace qen;

namespace {

constexpr u32 kChildrenPerNode = 10;
constexpr u32 kNodesPerState = 10;

// Microseconds per node loaded.
constexpr bench::SPairCounters kAgainstTreeParse{"ours_us", "pugixml_us", 1e6};

// What both sides count in the file.
struct SSceneCounts {
    u64 Nodes = 0;
    u64 States = 0;
    u64 NameCharacters = 0;

    bool operator==(const SSceneCounts& other) const {
        return Nodes == other.Nodes && States == other.States && NameCharacters == other.NameCharacters;
    }
};

// The scene files live in a folder of their own, removed at exit.
class SceneFolder {
public:
    SceneFolder() {
        char pattern[] = "/tmp/qen-scene-bench-XXXXXX";
        if (mkdtemp(pattern))
            Path = pattern;
    }
    ~SceneFolder() {
        for (const std::string& file : Files)
            std::remove(file.c_str());
        if (!Path.empty())
            rmdir(Path.c_str());
    }

    // Writes the text as a new file of the folder; its path, empty on failure.
    std::string write(const std::string& name, const std::string& text) {
        if (Path.empty())
            return std::string();
        const std::string file = Path + "/" + name;
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out)
            return std::string();
        const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        std::fclose(out);
        Files.push_back(file);
        return written ? file : std::string();
    }

private:
    std::string Path;
    std::vector<std::string> Files;
};

SceneFolder& sceneFolder() {
    static SceneFolder folder;
    return folder;
}

void appendIndent(std::string& text, u32 depth) { text.append(depth, '\t'); }

// Node `index` of `count` and, depth first, its subtree: the children of
// node i are 10 i + 1 to 10 i + 10, as in a tree filled breadth first.
void appendNode(std::string& text, u32 index, u32 count, u32 depth) {
    char line[256];
    appendIndent(text, depth);
    text += "<SceneNode Type=\"BaseNode\">\n";
    appendIndent(text, depth + 1);
    text += "<Properties>\n";
    std::snprintf(line, sizeof(line), "<string Name=\"Name\" Value=\"node_%u\" />\n", index);
    appendIndent(text, depth + 2);
    text += line;
    std::snprintf(line, sizeof(line), "<vector3d Name=\"Position\" Value=\"%u;%u;0\" />\n", index % 1280, index % 720);
    appendIndent(text, depth + 2);
    text += line;
    std::snprintf(
        line, sizeof(line), "<color Name=\"TintColor\" Value=\"ff%06x\" />\n", (index * 2654435761u) & 0xFFFFFF);
    appendIndent(text, depth + 2);
    text += line;
    appendIndent(text, depth + 1);
    text += "</Properties>\n";
    if (index % kNodesPerState == 0) {
        appendIndent(text, depth + 1);
        text += "<States><State Name=\"NavTo\"><Animator Type=\"KeyFrame\"><Properties>"
                "<vector3d Name=\"Position\" Value=\"0;0;0\" /></Properties>"
                "<KeyFrame t=\"0\" Value0=\"0;0;0\" /><KeyFrame t=\"250\" i=\"0\" Value0=\"10;0;0\" />"
                "</Animator></State></States>\n";
    }
    for (u32 child = index * kChildrenPerNode + 1; child <= index * kChildrenPerNode + kChildrenPerNode; ++child) {
        if (child < count)
            appendNode(text, child, count, depth + 1);
    }
    appendIndent(text, depth);
    text += "</SceneNode>\n";
}

std::string makeSceneFile(u32 count) {
    std::string text = "<?xml version=\"1.0\"?>\n";
    appendNode(text, 0, count, 0);
    return text;
}

// The content manager over the disk, with the scene processor and a factory
// that knows the scene library's node classes and animators.
struct SLoader {
    CFileSystem* Files = new CFileSystem();
    CNodeFactory* Factory = new CNodeFactory();
    CContentProcessorsManager* Processors = nullptr;
    CContentProcessorSceneNode* SceneProcessor = nullptr;
    CContentManager* Manager = nullptr;

    SLoader() {
        Factory->registerNode(BaseNode::staticTypeName(),
                              &core::createInstance<BaseNode, BaseNode, const SContentKey&>);
        Factory->registerNode(TemplateCollectionNode::staticTypeName(), &TemplateCollectionNode::create);
        Factory->registerAnimator(KeyFrameAnimator::staticTypeName(), &KeyFrameAnimator::create);
        Factory->registerAnimator(SetPropsAnimator::staticTypeName(), &SetPropsAnimator::create);
        Factory->registerAnimator(SetStatesAnimator::staticTypeName(), &SetStatesAnimator::create);
        Processors = new CContentProcessorsManager(nullptr, nullptr, Files, Factory);
        SceneProcessor = new CContentProcessorSceneNode(Files, nullptr, Factory);
        Processors->registerProcessor(SceneProcessor);
        Manager = new CContentManager(nullptr, Files, Processors);
        Manager->setCaching(false);
    }

    ~SLoader() {
        Manager->releaseRef();
        SceneProcessor->releaseRef();
        Processors->releaseRef();
        Factory->releaseRef();
        Files->releaseRef();
    }
};

void countTree(const BaseNode* node, SSceneCounts& counts) {
    ++counts.Nodes;
    counts.States += node->getStates().size();
    counts.NameCharacters += node->getName().getName().size();
    for (const BaseNode* child : node->getChildren())
        countTree(child, counts);
}

SSceneCounts loadOurs(SLoader& loader, const core::stringw& path) {
    SSceneCounts counts;
    IContent* content = loader.Manager->getContent(ECT_SCENE_NODE, path, false);
    if (const BaseNode* root = dynamic_cast<BaseNode*>(content))
        countTree(root, counts);
    if (content)
        content->releaseRef();
    return counts;
}

#if defined(QEN_BENCH_HAVE_PUGIXML)
void countElements(const pugi::xml_node& node, SSceneCounts& counts) {
    ++counts.Nodes;
    for (const pugi::xml_node& child : node.children()) {
        if (std::strcmp(child.name(), "SceneNode") == 0) {
            countElements(child, counts);
        } else if (std::strcmp(child.name(), "Properties") == 0) {
            const pugi::xml_node name = child.find_child_by_attribute("string", "Name", "Name");
            counts.NameCharacters += std::strlen(name.attribute("Value").value());
        } else if (std::strcmp(child.name(), "States") == 0) {
            for (const pugi::xml_node& state : child.children("State")) {
                (void)state;
                ++counts.States;
            }
        }
    }
}

SSceneCounts loadPugixml(const std::string& path) {
    SSceneCounts counts;
    pugi::xml_document document;
    if (document.load_file(path.c_str()))
        countElements(document.child("SceneNode"), counts);
    return counts;
}

void LoadSceneVsPugixml(benchmark::State& state) {
    const u32 count = static_cast<u32>(state.range(0));
    const std::string path = sceneFolder().write("scene" + std::to_string(count) + ".qscn", makeSceneFile(count));
    if (path.empty()) {
        bench::failCase(state, "the scene file could not be written");
        return;
    }
    SLoader loader;
    const core::stringw widePath(path.c_str());
    bench::PairTimer timer(bench::PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state) {
        timer.run(
            state, [&] { return loadOurs(loader, widePath); }, [&] { return loadPugixml(path); });
    }
    timer.report(state, kAgainstTreeParse, count);
}

BENCHMARK(LoadSceneVsPugixml)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace
