/*
 * These tests feed known inputs to the generator's shared helpers and to its copy command, and
 * compare what comes back with fixed results. The digest, random number and XML cases work in
 * memory. The copy case needs a folder on disk: it writes a source and a copy.list that names it,
 * runs the command and reads the shipped file back. The cases share no state.
 */
#include "tools/assetgen/AgCommon.h"
#include "tools/assetgen/Commands.h"
#include "tools/assetgen/Sha256.h"
#include "tools/assetgen/XmlDom.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qen {
namespace assetgen {
namespace {

TEST(AssetgenSha256, KnownDigests) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The empty input leaves the padding alone to be hashed. The 1000 bytes are 15 full blocks of
    // 64 and a rest of 40, so they also test that state carries from block to block.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
}

TEST(AssetgenSeededRandom, SameNameSameNumbersOtherNameOthers) {
    CSeededRandom first("sfx/ButtonClick.wav"), again("sfx/ButtonClick.wav"), other("sfx/ButtonOver.wav");
    bool differs = false;
    for (int i = 0; i < 16; ++i) {
        const uint64_t value = first.next();
        EXPECT_EQ(value, again.next());
        // Once one value differs, the short circuit stops drawing from other, because a single
        // difference is enough.
        differs = differs || value != other.next();
    }
    EXPECT_TRUE(differs);
}

TEST(AssetgenXmlDom, KeepsSelfClosingLinesAndUnknownEntities) {
    const std::string text =
        std::string(Utf8Bom) + "<?xml version=\"1.0\"?>\n<a x=\"1 &amp; 2\">\n  <b/>\n  <c>t&#xA;&nbsp;</c>\n</a>\n";
    SXmlDocument document;
    std::string error;
    ASSERT_TRUE(parseXml(text, document, error)) << error;
    EXPECT_TRUE(document.HadBom);
    EXPECT_EQ(document.Root.attributeOr("x", ""), "1 & 2");
    ASSERT_EQ(document.Root.Children.size(), 2u);
    EXPECT_TRUE(document.Root.Children[0].SelfClosed);
    EXPECT_EQ(document.Root.Children[0].Line, 3);
    EXPECT_FALSE(document.Root.Children[1].SelfClosed);
    // The numeric reference becomes a real line feed, while the entity the parser does not know
    // stays in the text as written and is also listed.
    EXPECT_EQ(document.Root.Children[1].Text, "t\n&nbsp;");
    ASSERT_EQ(document.UnknownEntities.size(), 1u);
    EXPECT_EQ(document.UnknownEntities[0].second, "&nbsp;");
}

TEST(AssetgenXmlDom, RefusesBrokenXmlWithItsLine) {
    const char* broken[] = {"<a><b></a>", "<a x=1/>", "<a>", "", "<a/><b/>", "<a x=\"1\" x=\"2\"/>"};
    for (const char* text : broken) {
        SXmlDocument document;
        std::string error;
        EXPECT_FALSE(parseXml(text, document, error)) << text;
        EXPECT_NE(error.find("line "), std::string::npos) << text;
    }
}

TEST(AssetgenCopy, ShipsXmlWithOneMarkAndRefusesBrokenSources) {
    namespace fs = std::filesystem;
    SGenContext context;
    const std::string root = (fs::temp_directory_path() / ("qen-assetgen-copy-" + std::to_string(getpid()))).string();
    context.ContentDir = root + "/content";
    context.OutDir = root + "/out";
    struct Case {
        const char* source;
        std::string text;
        bool copied;
    };
    // In latin1.xml the byte E9 opens a three-byte UTF-8 sequence, but a plain '<' follows it, so
    // the text is not valid UTF-8.
    const Case cases[] = {
        {"plain.xml", "<a>caf\xC3\xA9</a>", true},
        {"marked.xml", std::string(Utf8Bom) + "<a/>", true},
        {"latin1.xml", "<a>caf\xE9</a>", false},
        {"broken.xml", "<a><b></a>", false},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        ASSERT_TRUE(writeFile(context.content(c.source), c.text));
        ASSERT_TRUE(writeFile(context.content("copy.list"), std::string(c.source) + " assets/" + c.source + "\n"));
        EXPECT_EQ(runCopy(context), c.copied) << c.source;
        std::string shipped;
        if (c.copied) {
            ASSERT_TRUE(readFile(context.assets(c.source), shipped));
            EXPECT_TRUE(hasUtf8Bom(shipped)) << c.source;
            // The mark is three bytes long, so a second one would sit at bytes 3 to 5. marked.xml
            // would show it if the copy added a mark without looking for one.
            EXPECT_NE(shipped.compare(3, 3, Utf8Bom), 0) << c.source << " has one mark only";
        }
    }
    fs::remove_all(root);
}

} // namespace
} // namespace assetgen
} // namespace qen
