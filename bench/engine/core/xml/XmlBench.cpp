// The engine's XML reader against expat (a streaming parser) and pugixml (an
// in-place tree parser) on the same generated scene-like document of about
// 10 MB, UTF-8 with a byte-order mark, held in memory. Every parser visits
// every node, element name, attribute name and value and text, and counts
// elements, attributes, texts (text that is not only layout whitespace),
// comments and the characters of all of them; the counts must agree.
//
// A second pair reads a corpus of real XML files found on the machine (the
// MIME database, the ISO code lists, keyboard and protocol descriptions),
// each given a byte-order mark, or, on a machine without them, documents
// generated in their likeness.
//
// Each case times our reader and the other parser in every iteration and
// reports both median times and their ratio (ours / theirs) as counters. Our
// half includes building the reader, which copies and converts the whole
// text; pugixml's half includes copying the buffer it parses in place.

#include "core/io/CMemoryFile.h"
#include "core/refptr.h"
#include "core/xml/CXMLReader.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// What every parser's half answers about the document.
struct SXmlCounts {
    size_t Elements = 0;
    size_t Attributes = 0;
    size_t Texts = 0;
    size_t Comments = 0;
    // Characters (not bytes) of names, values, texts and comments.
    size_t Characters = 0;

    SXmlCounts& operator+=(const SXmlCounts& other) {
        Elements += other.Elements;
        Attributes += other.Attributes;
        Texts += other.Texts;
        Comments += other.Comments;
        Characters += other.Characters;
        return *this;
    }

    bool operator==(const SXmlCounts& other) const {
        return Elements == other.Elements && Attributes == other.Attributes && Texts == other.Texts &&
               Comments == other.Comments && Characters == other.Characters;
    }
};

template <typename Char>
bool isLayout(const Char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
            return false;
    }
    return true;
}

// Characters of UTF-8 text: every byte that does not continue a sequence.
size_t utf8Characters(const char* text, size_t length) {
    size_t count = 0;
    for (size_t i = 0; i < length; ++i)
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return count;
}

size_t utf8Characters(const char* text) { return utf8Characters(text, std::strlen(text)); }

// What a caller of our reader does: walk every node and look at everything.
SXmlCounts readOurs(const std::string& document) {
    qen::core::refptr<qen::CMemoryFile> file(new qen::CMemoryFile(
        const_cast<char*>(document.data()), static_cast<s64>(document.size()), L"scene.xml", false));
    qen::core::refptr<qen::CXMLReader> reader(new qen::CXMLReader(file.get()));
    SXmlCounts counts;
    while (reader->read()) {
        const qen::core::stringw& name = reader->getNodeName();
        switch (reader->getNodeType()) {
        case qen::EXNT_ELEMENT:
            ++counts.Elements;
            counts.Characters += name.size();
            for (const qen::SXMLAttribute& attribute : reader->getAttributes()) {
                ++counts.Attributes;
                counts.Characters += attribute.Name.size() + attribute.Value.size();
            }
            break;
        case qen::EXNT_TEXT:
        case qen::EXNT_CDATA:
            if (!isLayout(name.c_str(), name.size())) {
                ++counts.Texts;
                counts.Characters += name.size();
            }
            break;
        case qen::EXNT_COMMENT:
            ++counts.Comments;
            counts.Characters += name.size();
            break;
        default:
            break;
        }
    }
    return counts;
}

#if defined(QEN_BENCH_HAVE_EXPAT)
// Expat reports a text in pieces: they are gathered until the next tag.
struct SExpatCount {
    SXmlCounts counts;
    size_t pendingCharacters = 0;
    bool pendingLayout = true;

    void endText() {
        if (pendingCharacters > 0 && !pendingLayout) {
            ++counts.Texts;
            counts.Characters += pendingCharacters;
        }
        pendingCharacters = 0;
        pendingLayout = true;
    }
};

void XMLCALL expatStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    SExpatCount& count = *static_cast<SExpatCount*>(data);
    count.endText();
    ++count.counts.Elements;
    count.counts.Characters += utf8Characters(name);
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2) {
        ++count.counts.Attributes;
        count.counts.Characters += utf8Characters(a[0]) + utf8Characters(a[1]);
    }
}

void XMLCALL expatEnd(void* data, const XML_Char*) { static_cast<SExpatCount*>(data)->endText(); }

void XMLCALL expatText(void* data, const XML_Char* text, int length) {
    SExpatCount& count = *static_cast<SExpatCount*>(data);
    count.pendingCharacters += utf8Characters(text, static_cast<size_t>(length));
    count.pendingLayout = count.pendingLayout && isLayout(text, static_cast<size_t>(length));
}

void XMLCALL expatComment(void* data, const XML_Char* text) {
    SExpatCount& count = *static_cast<SExpatCount*>(data);
    count.endText();
    ++count.counts.Comments;
    count.counts.Characters += utf8Characters(text);
}

SXmlCounts readExpat(const std::string& document) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    SExpatCount count;
    XML_SetUserData(parser, &count);
    XML_SetElementHandler(parser, expatStart, expatEnd);
    XML_SetCharacterDataHandler(parser, expatText);
    XML_SetCommentHandler(parser, expatComment);
    if (XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_ERROR)
        count.counts = SXmlCounts();
    XML_ParserFree(parser);
    return count.counts;
}
#endif

#if defined(QEN_BENCH_HAVE_PUGIXML)
void visitPugi(const pugi::xml_node& node, SXmlCounts& counts) {
    switch (node.type()) {
    case pugi::node_element:
        ++counts.Elements;
        counts.Characters += utf8Characters(node.name());
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            ++counts.Attributes;
            counts.Characters += utf8Characters(attribute.name()) + utf8Characters(attribute.value());
        }
        break;
    case pugi::node_pcdata:
    case pugi::node_cdata: {
        const char* text = node.value();
        const size_t length = std::strlen(text);
        if (!isLayout(text, length)) {
            ++counts.Texts;
            counts.Characters += utf8Characters(text, length);
        }
        break;
    }
    case pugi::node_comment:
        ++counts.Comments;
        counts.Characters += utf8Characters(node.value());
        break;
    default:
        break;
    }
    for (const pugi::xml_node& child : node.children())
        visitPugi(child, counts);
}

SXmlCounts readPugixml(const std::string& document) {
    pugi::xml_document tree;
    SXmlCounts counts;
    if (tree.load_buffer(document.data(), document.size(), pugi::parse_default | pugi::parse_comments))
        visitPugi(tree, counts);
    return counts;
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

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Registry files in the likeness of the MIME database and an ISO code list,
// for machines that have neither.
std::vector<std::string> makeLikeRealDocuments() {
    std::string mime = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mime-info xmlns=\"http://example.org/mime\">\n";
    std::string codes = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!-- codes \xC2\xA9 2026 -->\n<iso_codes>\n";
    char line[512];
    for (u32 i = 0; i < 4000; ++i) {
        std::snprintf(line,
                      sizeof(line),
                      "  <mime-type type=\"application/x-kind-%u\">\n"
                      "    <comment>Kind %u document</comment>\n"
                      "    <comment xml:lang=\"fr\">Document de type %u \xC3\xA0 lire</comment>\n"
                      "    <glob pattern=\"*.k%u\"/>\n"
                      "    <magic priority=\"50\"><match type=\"string\" offset=\"0\" value=\"K%u&amp;\"/></magic>\n"
                      "  </mime-type>\n",
                      i,
                      i,
                      i,
                      i,
                      i);
        mime += line;
        std::snprintf(line,
                      sizeof(line),
                      "  <iso_code alpha_3=\"k%03u\" name=\"Land %u\" official_name=\"R\xC3\xA9publique %u\" />\n",
                      i % 1000,
                      i,
                      i);
        codes += line;
    }
    mime += "</mime-info>\n";
    codes += "</iso_codes>\n";
    return {kByteOrderMark + mime, kByteOrderMark + codes};
}

// The document without its document type declaration, internal subset
// included: our reader reports one as a comment, pugixml skips it.
std::string withoutDoctype(std::string text) {
    const size_t start = text.find("<!DOCTYPE");
    if (start == std::string::npos)
        return text;
    const size_t bracket = text.find('[', start);
    const size_t close = text.find('>', start);
    const size_t end = bracket < close ? text.find("]>", bracket) + 1 : close;
    if (end == std::string::npos || end < start)
        return text;
    text.erase(start, end + 1 - start);
    return text;
}

// The real corpus: every regular XML file in the folders below, in name
// order, without its document type declaration and with a byte-order mark
// in front (without one our reader takes the bytes for 8-bit characters,
// where pugixml reads UTF-8).
std::vector<std::string> readRealDocuments() {
    namespace fs = std::filesystem;
    const char* const folders[] = {
        "/usr/share/mime/packages", "/usr/share/xml/iso-codes", "/usr/share/X11/xkb/rules", "/usr/share/wayland"};
    std::vector<fs::path> paths;
    for (const char* folder : folders) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.is_regular_file(error) && !entry.is_symlink(error) && entry.path().extension() == ".xml" &&
                entry.file_size(error) > 0)
                paths.push_back(entry.path());
        }
    }
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> documents;
    for (const fs::path& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        documents.push_back(kByteOrderMark + withoutDoctype(text.str()));
    }
    return documents;
}

const std::vector<std::string>& realDocuments() {
    static const std::vector<std::string> documents = [] {
        std::vector<std::string> found = readRealDocuments();
        return found.empty() ? makeLikeRealDocuments() : found;
    }();
    return documents;
}

template <typename Read>
SXmlCounts readAll(const std::vector<std::string>& documents, Read& read) {
    SXmlCounts counts;
    for (const std::string& document : documents)
        counts += read(document);
    return counts;
}

void XmlReaderAlone(benchmark::State& state) {
    const std::string& document = sceneDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(readOurs(document).Characters);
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

// The whole real corpus per iteration.
void XmlReaderVsPugixmlRealFiles(benchmark::State& state) {
    const std::vector<std::string>& documents = realDocuments();
    size_t bytes = 0;
    for (const std::string& document : documents)
        bytes += document.size();
    PairTimer timer(PairTimer::ETimeSource::ThreadCpu);
    for (auto _ : state)
        timer.run(
            state, [&] { return readAll(documents, readOurs); }, [&] { return readAll(documents, readPugixml); });
    timer.report(state, kAgainstParser);
    state.counters["files"] = static_cast<double>(documents.size());
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(XmlReaderVsPugixmlRealFiles)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

} // namespace
