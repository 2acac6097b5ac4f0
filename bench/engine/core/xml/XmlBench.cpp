// The engine's XML reader against expat (a streaming parser) and pugixml (an
// in-place tree parser) on the same generated scene-like document of about
// 10 MB, UTF-8 with a byte-order mark, held in memory. Every parser visits
// every node, element name, attribute name and value and text; the sum of
// their lengths is checked to agree across parsers.
//
// Each case times our reader and the other parser in every iteration and
// reports both times and their ratio (ours / theirs) as counters. Our half
// includes building the reader, which copies and converts the whole text;
// pugixml's half includes copying the buffer it parses in place.

#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#if defined(QEN_BENCH_HAVE_EXPAT)
#include <expat.h>
#endif
#if defined(QEN_BENCH_HAVE_PUGIXML)
#include <pugixml.hpp>
#endif

using qen::s64;
using qen::u32;
using qen::bench::PairTimer;

namespace {

constexpr size_t kDocumentBytes = 10 * 1024 * 1024;

// A scene file as the engine writes them: nested nodes with property lists,
// states with animators, some text, comments and entities.
std::string makeSceneDocument() {
    std::string text = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<Scene Type=\"SceneNode\" Name=\"Level\">\n";
    char line[1024];
    for (u32 i = 0; text.size() < kDocumentBytes; ++i) {
        std::snprintf(line,
                      sizeof(line),
                      "\t<Node Type=\"Sprite\" Name=\"sprite_%u\" ClassOverride=\"\" Z=\"%u\">\n"
                      "\t\t<!-- node %u -->\n"
                      "\t\t<Properties>\n"
                      "\t\t\t<Property Name=\"Position\" Type=\"vector2d\" Value=\"%u.5, %u\"/>\n"
                      "\t\t\t<Property Name=\"Color\" Type=\"color\" Value=\"0xFF%06X\"/>\n"
                      "\t\t\t<Property Name=\"Texture\" Type=\"fpth\" Value=\"atlas/ui_%u.atex\"/>\n"
                      "\t\t\t<Property Name=\"Caption\" Type=\"text\" Value=\"Caf\xC3\xA9 &amp; more\"/>\n"
                      "\t\t</Properties>\n"
                      "\t\t<States>\n"
                      "\t\t\t<State Name=\"NavTo\"><Animator Type=\"KeyFrame\" Duration=\"0.25\" "
                      "Loop=\"false\"/></State>\n"
                      "\t\t</States>\n"
                      "\t\t<Label>Score %u &lt; best</Label>\n"
                      "\t</Node>\n",
                      i,
                      i % 100,
                      i,
                      i % 1280,
                      i % 720,
                      (i * 2654435761u) & 0xFFFFFF,
                      i % 64,
                      i);
        text += line;
    }
    text += "</Scene>\n";
    return text;
}

const std::string& sceneDocument() {
    static const std::string document = makeSceneDocument();
    return document;
}

// What a caller of our reader does: walk every node and look at everything.
size_t readOurs(const std::string& document) {
    qen::core::refptr<qen::CMemoryFile> file(new qen::CMemoryFile(
        const_cast<char*>(document.data()), static_cast<s64>(document.size()), L"scene.xml", false));
    qen::core::refptr<qen::CXMLReader> reader(new qen::CXMLReader(file.get()));
    size_t total = 0;
    while (reader->read()) {
        switch (reader->getNodeType()) {
        case qen::EXNT_ELEMENT:
            total += reader->getNodeName().size();
            for (const qen::SXMLAttribute& attribute : reader->getAttributes())
                total += attribute.Name.size() + attribute.Value.size();
            break;
        case qen::EXNT_ELEMENT_END:
            break;
        case qen::EXNT_TEXT:
        case qen::EXNT_COMMENT:
        case qen::EXNT_CDATA:
            total += reader->getNodeName().size();
            break;
        default:
            break;
        }
    }
    return total;
}

#if defined(QEN_BENCH_HAVE_EXPAT)
// Expat reports text in pieces and keeps layout whitespace; both only add up.
struct SExpatCount {
    size_t total = 0;
};

void XMLCALL expatStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    SExpatCount& count = *static_cast<SExpatCount*>(data);
    count.total += std::strlen(name);
    for (const XML_Char** a = attributes; *a; ++a)
        count.total += std::strlen(*a);
}

void XMLCALL expatEnd(void*, const XML_Char*) {}

void XMLCALL expatText(void* data, const XML_Char*, int length) {
    static_cast<SExpatCount*>(data)->total += static_cast<size_t>(length);
}

void XMLCALL expatComment(void* data, const XML_Char* text) {
    static_cast<SExpatCount*>(data)->total += std::strlen(text);
}

size_t readExpat(const std::string& document) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    SExpatCount count;
    XML_SetUserData(parser, &count);
    XML_SetElementHandler(parser, expatStart, expatEnd);
    XML_SetCharacterDataHandler(parser, expatText);
    XML_SetCommentHandler(parser, expatComment);
    if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_ERROR)
        count.total = 0;
    XML_ParserFree(parser);
    return count.total;
}
#endif

#if defined(QEN_BENCH_HAVE_PUGIXML)
size_t visitPugi(const pugi::xml_node& node) {
    size_t total = std::strlen(node.name()) + std::strlen(node.value());
    for (const pugi::xml_attribute& attribute : node.attributes())
        total += std::strlen(attribute.name()) + std::strlen(attribute.value());
    for (const pugi::xml_node& child : node.children())
        total += visitPugi(child);
    return total;
}

size_t readPugixml(const std::string& document) {
    pugi::xml_document tree;
    if (!tree.load_buffer(document.data(), document.size(), pugi::parse_default | pugi::parse_comments))
        return 0;
    return visitPugi(tree);
}
#endif

// Milliseconds per document, in thread CPU time.
constexpr qen::bench::SPairCounters kAgainstParser{"ours_ms", "theirs_ms", 1e3};

template <typename Theirs>
void compareReaders(benchmark::State& state, Theirs& theirs) {
    const std::string& document = sceneDocument();
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state)
        timer.run(
            state, [&] { return readOurs(document); }, [&] { return theirs(document); });
    timer.report(state, kAgainstParser);
    state.SetBytesProcessed(static_cast<int64_t>(document.size()) * state.iterations());
}

void XmlReaderAlone(benchmark::State& state) {
    const std::string& document = sceneDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(readOurs(document));
    state.SetBytesProcessed(static_cast<int64_t>(document.size()) * state.iterations());
}
BENCHMARK(XmlReaderAlone)->Unit(benchmark::kMillisecond);

#if defined(QEN_BENCH_HAVE_EXPAT)
void XmlReaderVsExpat(benchmark::State& state) { compareReaders(state, readExpat); }
BENCHMARK(XmlReaderVsExpat)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

#if defined(QEN_BENCH_HAVE_PUGIXML)
void XmlReaderVsPugixml(benchmark::State& state) { compareReaders(state, readPugixml); }
BENCHMARK(XmlReaderVsPugixml)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace
