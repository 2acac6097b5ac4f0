// Writes the seed corpus and the dictionary of every fuzz target:
//     qen_fuzz_seeds <folder>
// gives <folder>/<Target>/<seed> files and <folder>/<Target>.dict. Seeds are
// small valid inputs of each format, made here with the engine's own writers
// and the tests' fixtures, so that the fuzzer starts inside the formats
// instead of having to find them; the dictionaries hold each format's
// keywords.

#include "core/CEngineServices.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyDataFactory.h"
#include "core/properties/CPropertyDataProperties.h"

#include "engine/core/io/FileTestSupport.h"
#include "engine/core/io/archives/ZipFixtures.h"
#include "engine/core/properties/PropertyXmlHelpers.h"
#include "engine/video/ImageFixtures.h"
#include "support/VideoFixtures.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace qen;

namespace {

using Bytes = std::vector<u8>;

// The length comes from the string, not from a terminator, so zero bytes inside binary data such
// as WAV or Ogg files survive.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Puts a target's choice byte in front of the data. The target takes this byte off before it reads
// the format, so prefixed(0, {'a', 'b'}) gives the three bytes 0, 'a', 'b'.
Bytes prefixed(u8 first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// Writes the files of one target.
class TargetSeeds {
public:
    // Makes the missing parent folders as well, and a folder that exists already is no error. A
    // folder that cannot be made throws here, so it does not show in good().
    TargetSeeds(const std::filesystem::path& root, const char* target) : Root(root), Target(target) {
        std::filesystem::create_directories(Root / Target);
    }

    // Numbers start at seed-1 and follow the order of the calls. A second run writes over the same
    // names, and a seed inserted in the middle of a function renumbers those after it.
    void seed(const Bytes& bytes) { write(Root / Target / ("seed-" + std::to_string(++Count)), bytes); }
    void seed(const std::string& text) { seed(bytesOf(text)); }

    // The keywords in libFuzzer's dictionary form, one quoted entry a line.
    void dictionary(const std::vector<std::string>& words) {
        // The whole dictionary is gathered first and written in one go, so a target function calls
        // this once with all its words; a second call would replace the file.
        std::string text;
        for (const std::string& word : words) {
            text += '"';
            // Unsigned, so that bytes from 0x80 up compare as 128 to 255 and print as two hex
            // digits; as a negative char, 0xFF would be widened to FFFFFFFF.
            for (unsigned char c : word) {
                // The longest form is a backslash, an x, two digits and the terminator, five
                // characters in all. A carriage return becomes \x0D and a quote \x22, so neither
                // can end the entry or its line early.
                char escaped[8];
                if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
                    std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
                else
                    std::snprintf(escaped, sizeof(escaped), "%c", c);
                text += escaped;
            }
            text += "\"\n";
        }
        // Beside the target's folder and not inside it, so the fuzzer does not take the dictionary
        // for a seed.
        write(Root / (Target + ".dict"), bytesOf(text));
    }

    // False once any seed or the dictionary could not be written; main turns it into the exit code
    // after the target's function has returned.
    bool good() const { return Good; }

private:
    // Reports a failure and goes on, so that one bad path does not keep the remaining seeds from
    // being written. A short write counts as a failure too.
    void write(const std::filesystem::path& path, const Bytes& bytes) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // An empty seed is a valid, empty file: fwrite is passed over for it, since an empty
        // vector may have no data pointer and a write of nothing returns 0.
        if (!file || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())) {
            std::fprintf(stderr, "Cannot write %s\n", path.c_str());
            Good = false;
        }
        // Reached after a failed write as well, so the handle is closed on that path too.
        if (file)
            std::fclose(file);
    }

    std::filesystem::path Root;
    std::string Target;
    // The number of the last seed written, raised before each use.
    u32 Count = 0;
    // Goes from true to false and is not set back, so a later success cannot hide an earlier
    // failure.
    bool Good = true;
};

// --- Text encodings ------------------------------------------------------------------

enum class EEncoding { Bytes8, Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// Writes the low size bytes of the unit, one per step, picking the byte by its shift. For 0xFEFF
// in two bytes, little-endian shifts by 0 and then 8 and gives FF FE; big-endian shifts by 8 and
// then 0 and gives FE FF.
void putUnit(Bytes& out, u32 unit, u32 size, bool bigEndian) {
    for (u32 i = 0; i < size; ++i) {
        const u32 shift = 8 * (bigEndian ? size - 1 - i : i);
        out.push_back(static_cast<u8>(unit >> shift));
    }
}

// Encodes one code point in one to four bytes. The first byte's high bits tell the length, and
// each further byte carries six bits behind the marker 0x80. Surrogates and values past U+10FFFF
// are not refused, so the caller has to pass real code points.
void putUtf8(Bytes& out, u32 c) {
    if (c < 0x80) {
        out.push_back(static_cast<u8>(c));
    } else if (c < 0x800) {
        // Shifts bind tighter than the or, so this is 0xC0 | (c >> 6). For U+00E9 the shift gives
        // 3 and the two bytes are C3 A9.
        out.push_back(static_cast<u8>(0xC0 | c >> 6));
        out.push_back(static_cast<u8>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // The byte-order mark U+FEFF comes through here: its parts F, 3B and 3F give EF BB BF.
        out.push_back(static_cast<u8>(0xE0 | c >> 12));
        out.push_back(static_cast<u8>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<u8>(0x80 | (c & 0x3F)));
    } else {
        // U+1F600 splits into 0, 1F, 18 and 0, which gives F0 9F 98 80.
        out.push_back(static_cast<u8>(0xF0 | c >> 18));
        out.push_back(static_cast<u8>(0x80 | (c >> 12 & 0x3F)));
        out.push_back(static_cast<u8>(0x80 | (c >> 6 & 0x3F)));
        out.push_back(static_cast<u8>(0x80 | (c & 0x3F)));
    }
}

// The text with the byte-order mark of its encoding (none for 8-bit text,
// which keeps only the characters below 256).
Bytes encode(const std::wstring& text, EEncoding encoding) {
    Bytes out;
    // Matters for the two-byte and four-byte units alone; the 8-bit and UTF-8 branches do not look
    // at it.
    const bool big = encoding == EEncoding::Utf16BE || encoding == EEncoding::Utf32BE;
    // The mark goes in as an ordinary first character, so each branch below writes it in its own
    // byte form and none needs a special case.
    const std::wstring marked = encoding == EEncoding::Bytes8 ? text : L"\uFEFF" + text;
    for (wchar_t character : marked) {
        const u32 c = static_cast<u32>(character);
        switch (encoding) {
        case EEncoding::Bytes8:
            // Characters that do not fit are dropped, not replaced: of U+00E9, U+2713 and U+1F600
            // only the first is kept, as the single byte E9. The text gets shorter but stays well
            // formed, because the markup is ASCII.
            if (c < 0x100)
                out.push_back(static_cast<u8>(c));
            break;
        case EEncoding::Utf8:
            putUtf8(out, c);
            break;
        case EEncoding::Utf16LE:
        case EEncoding::Utf16BE:
            // Reached only where wchar_t holds whole code points. With a 16-bit wchar_t the text
            // already consists of surrogate halves, and each goes through the other branch as it
            // is.
            if (c >= 0x10000) {
                // The ten high bits of the offset from 0x10000 go into the first unit and the ten
                // low bits into the second. U+1F600 has the offset F600, which gives D83D and
                // DE00.
                putUnit(out, 0xD800 + ((c - 0x10000) >> 10), 2, big);
                putUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, big);
            } else {
                putUnit(out, c, 2, big);
            }
            break;
        case EEncoding::Utf32LE:
        case EEncoding::Utf32BE:
            // One unit per character, so in this form every character takes four bytes, the mark
            // included.
            putUnit(out, c, 4, big);
            break;
        }
    }
    return out;
}

// Has to name every value of EEncoding: xmlReaderSeeds loops over this list, so an encoding added
// to the enum gets no seeds until it stands here too.
const EEncoding AllEncodings[] = {
    EEncoding::Bytes8, EEncoding::Utf8, EEncoding::Utf16LE, EEncoding::Utf16BE, EEncoding::Utf32LE, EEncoding::Utf32BE};

// Keywords every XML format shares.
std::vector<std::string> xmlWords(std::vector<std::string> own = {}) {
    // Entries with zero bytes are built with an explicit length. From a plain literal, the string
    // would end at the first zero, and the four-byte UTF-32 marks would shrink to two bytes and to
    // none.
    const std::vector<std::string> shared = {"<",
                                             "</",
                                             "/>",
                                             ">",
                                             "=\"",
                                             "='",
                                             "\"",
                                             "<?xml version=\"1.0\"?>",
                                             "<!--",
                                             "-->",
                                             "<![CDATA[",
                                             "]]>",
                                             "<!DOCTYPE",
                                             "[<!ENTITY",
                                             "&amp;",
                                             "&lt;",
                                             "&gt;",
                                             "&quot;",
                                             "&apos;",
                                             "&#xD;",
                                             "&#xA;",
                                             "\r\n",
                                             "\xEF\xBB\xBF",
                                             "\xFF\xFE",
                                             "\xFE\xFF",
                                             std::string("\xFF\xFE\0\0", 4),
                                             std::string("\0\0\xFE\xFF", 4)};
    // The format's own words come first and the shared ones are added behind them. The result is
    // complete, so it goes to dictionary() as it is and is not passed through xmlWords again.
    own.insert(own.end(), shared.begin(), shared.end());
    return own;
}

// --- Targets ---------------------------------------------------------------------------

void xmlReaderSeeds(TargetSeeds& out) {
    // The first document packs many constructs together: a prolog, a DOCTYPE with an entity, the
    // named and numeric references, both quote styles, a comment with a lone '<', CDATA and a
    // processing instruction. The value -9000000000 lies outside the 32-bit range. The other two
    // are minimal, so that small changes to them stay close to valid XML.
    const std::wstring documents[] = {
        L"<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [<!ENTITY e 'v'>]>\r\n"
        L"<r a=\"&amp;&lt;&gt;&quot;&apos;&#xD;&#xA;\" b='x'>\r\n"
        L"\t<!-- hinting off (< 8 ppem) -->\r\n"
        L"\t<e k=\"12\" f=\"-2.5e3\" n=\"-9000000000\"/>\r\n"
        L"\ttext \u00e9 \u2713 \U0001F600 &amp; more\r\n"
        L"\t<![CDATA[raw <x> ]]>\r\n\t<?pi data?>\r\n</r>\r\n",
        L"<a x=\"1\" y='2'>t</a>",
        L"<a><b/><c></c></a>",
    };
    for (const std::wstring& document : documents) {
        // Three documents in six encodings make eighteen seeds. In the 8-bit form the first
        // document loses its check mark and its emoji.
        for (EEncoding encoding : AllEncodings)
            out.seed(encode(document, encoding));
    }
    out.dictionary(xmlWords());
}

// Gives seeds only. The input is a list of writing steps and not text, so no XML keywords are
// written for this target.
void xmlWriterSeeds(TargetSeeds& out) {
    // Writing steps are chosen byte by byte: open, empty, text, comment,
    // close, line break, each followed by the bytes of its names and texts.
    out.seed(Bytes{0, 3, 'a', 'b', 'c', 1, 1, 'k', 3, 'v', '&', '<', 2, 4, 'x', ' ', '>', 'y', 4});
    // The comment step (3) gets the three characters "-->", which would end a comment, and the
    // byte list also holds both kinds of quote, which matter inside attribute values.
    out.seed(Bytes{0, 1, 'r', 0, 5, 0, 2, 's', 1, 2, 'n', 2, '\'', '"', 3, 3, '-', '-', '>', 4, 5, 4});
    // Bytes beyond plain ASCII: C3 A9, a lone FF, a control character and a carriage return.
    out.seed(Bytes{0, 2, 'u', 0, 2, 6, 0xC3, 0xA9, 0xFF, 0x01, 0xF6, '\r', 4});
}

// Makes a value of the named class and fills it from its text form. Null when the factory gives no
// value for the type, so the caller has to check before using it.
core::refptr<IPropertyData> makeValue(const wchar_t* type, const char* text) {
    core::refptr<IPropertyData> value(CEngineServices::instance()->getPropertyDataFactory()->create(type, nullptr));
    if (value)
        value->fromString(core::stringc(text));
    return value;
}

// A set with a value of every class, a nested set among them.
core::refptr<CProperties> sampleProperties() {
    // The type's name serves as the property's name as well, which keeps the names in the set
    // distinct.
    const std::pair<const wchar_t*, const char*> samples[] = {
        {L"bool", "true"},
        {L"int", "-42"},
        {L"float", "2.5"},
        {L"color", "ff80ff00"},
        {L"colorf", "1;0.5;0.25;1"},
        {L"vector2d", "1;-2"},
        {L"vector3d", "1;2;3"},
        {L"rect", "0;0;10;20"},
        {L"string", "text"},
        {L"stringw", "wide"},
        {L"stringwArray", "one;two"},
    };
    core::refptr<CProperties> properties(new CProperties());
    for (const auto& sample : samples) {
        // A type the factory does not make is left out without a message, so a misspelt type name
        // here shows only as a property absent from the seeds.
        if (core::refptr<IPropertyData> value = makeValue(sample.first, sample.second))
            properties->add(core::stringc(sample.first), value.get());
    }
    // One level of nesting: the inner set is wrapped in a property value of its own and added like
    // the others, so the written text holds a Properties element inside a property.
    core::refptr<CProperties> inner(new CProperties());
    inner->setInt("Depth", 2);
    core::refptr<CPropertyDataProperties> nested(new CPropertyDataProperties(inner.get()));
    properties->add("Nested", nested.get());
    return properties;
}

// What the engine's writer makes of the set, and the same text as 8-bit
// characters (smaller, and easier for the fuzzer to change).
std::vector<Bytes> writtenForms(const CProperties& properties) {
    // The output object collects what the writer produces. It is then read twice, as the bytes the
    // engine would store and as wide text that encode() narrows to one byte a character.
    proptest::XmlOutput output;
    properties.writeXml(output.writer(), true);
    std::wstring text = output.text();
    return {output.bytes(), encode(text, EEncoding::Bytes8)};
}

// Words for the property formats, without the general XML ones: a caller whose input is XML adds
// those through xmlWords, while propertyValueSeeds uses the list as it is.
std::vector<std::string> propertyWords() {
    std::vector<std::string> words = {
        "<Properties>", "</Properties>", "Name=\"", "Value=\"", ";", "true", "false", "e+38", "-", ".", "ffffffff"};
    // Each type becomes an opened tag with a trailing space, such as "<int ", so that an attribute
    // word can follow it directly.
    for (const char* type : {"bool",
                             "int",
                             "float",
                             "color",
                             "colorf",
                             "vector2d",
                             "vector3d",
                             "rect",
                             "string",
                             "stringw",
                             "stringwArray",
                             "properties"})
        words.push_back(std::string("<") + type + " ");
    return words;
}

void propertiesSeeds(TargetSeeds& out) {
    // First byte: whether the element's name is checked.
    for (const Bytes& form : writtenForms(*sampleProperties())) {
        // Both forms go out behind 0 and behind 1, so the name check is covered both on and off
        // for the same content: four seeds from one set.
        out.seed(prefixed(0, form));
        out.seed(prefixed(1, form));
    }
    // Cases the engine's own writer would not give: an element of an unknown type, a value without
    // a name, and a nested set written by hand.
    out.seed(prefixed(0,
                      bytesOf("<Properties><unknown Name=\"U\" Value=\"1\"/><int Value=\"2\"/>"
                              "<properties Name=\"P\"><Properties><int Name=\"I\" Value=\"3\"/>"
                              "</Properties></properties></Properties>")));
    out.dictionary(xmlWords(propertyWords()));
}

void propertyValueSeeds(TargetSeeds& out) {
    // Class index, text form (0 wide, 1 narrow), text length, text; then the
    // other value's length and text, and four bytes of the interpolation's t.
    const char* texts[] = {
        "true", "-17", "2.5e-3", "80ff00ff", "1;0.5;0;1", "3;-4", "1;2;3", "0;0;8;8", "text", "wide", "a;b;c", ""};
    // The index in this table is the class index in the seed, so the order of the texts has to
    // match the order in which the target numbers its classes. The last entry is an empty text,
    // which gives seeds with both lengths 0.
    for (u8 index = 0; index < sizeof(texts) / sizeof(texts[0]); ++index) {
        const std::string text = texts[index];
        // Twelve texts in two forms make twenty-four seeds.
        for (u8 form : {0, 1}) {
            // The length takes one byte, so a text in the table must stay below 256 characters;
            // the longest now has nine.
            Bytes seed{index, form, static_cast<u8>(text.size())};
            seed.insert(seed.end(), text.begin(), text.end());
            // The second value is the first one's text backwards, so its length is the same.
            // "1;2;3" turns into "3;2;1", which still reads as a vector, while "true" turns into
            // "eurt", which is no bool.
            seed.push_back(static_cast<u8>(text.size()));
            seed.insert(seed.end(), text.rbegin(), text.rend());
            // The bytes of the float 0x3F000000 from the lowest up, so the value reads as one half
            // on a little-endian machine.
            for (u8 b : {0x00, 0x00, 0x00, 0x3F})
                seed.push_back(b); // 0.5
            out.seed(seed);
        }
    }
    out.dictionary(propertyWords());
}

void dictionarySeeds(TargetSeeds& out) {
    // The first file has a reference to another key, a doubled percent sign and both placeholders.
    // In the second, the text of T refers to T itself, and E has no text at all. In the third, A
    // holds a percent sign that is not closed and B refers back to A, across the two section
    // forms.
    const std::wstring files[] = {
        L"<Dictionary><s n=\"NAME\">Bob</s><s n=\"GREET\">Hello %NAME%, 100%% #P and #p</s></Dictionary>",
        L"<texts><phrase tag=\"T\" text=\"Title %T%\"/><phrase tag=\"E\"/></texts>",
        L"<?xml version=\"1.0\"?>\r\n<root>\r\n\t<!-- English -->\r\n\t<Dictionary>\r\n"
        L"\t\t<s n=\"A\">\u00e9t\u00e9 %B</s>\r\n\t</Dictionary>\r\n\t<texts>\r\n"
        L"\t\t<phrase tag=\"B\" text=\"%A% #P\" />\r\n\t</texts>\r\n</root>\r\n",
    };
    for (const std::wstring& file : files) {
        // The two encodings differ in the mark at the front and in the accented letters of the
        // third file: one byte each in the 8-bit form, two in UTF-8.
        out.seed(encode(file, EEncoding::Bytes8));
        out.seed(encode(file, EEncoding::Utf8));
    }
    // The percent and hash words let the fuzzer build references and placeholders inside a text
    // without having to find them byte by byte.
    out.dictionary(xmlWords({"<Dictionary>",
                             "</Dictionary>",
                             "<s n=\"",
                             "</s>",
                             "<texts>",
                             "</texts>",
                             "<phrase tag=\"",
                             " text=\"",
                             "%",
                             "%%",
                             "#P",
                             "#p"}));
}

// The players' file and the global file in their plain form; the first
// byte of each seed is the target's mode (see ProfileFuzz.cpp).
void profileSeeds(TargetSeeds& out) {
    // Lines end in a lone carriage return here, not in a line feed. The players' file has the
    // common section, an active profile and a second profile without the Active attribute, with an
    // int, a wide string and a bool among the values.
    const std::wstring players =
        L"<?xml version=\"1.0\"?>\r<Profiles>\r<CommonProfile>\r<Parameters>\r"
        L"<int Name=\"Volume\" Value=\"70\" />\r</Parameters>\r</CommonProfile>\r"
        L"<Profile Name=\"Ann\" Active=\"true\">\r<Parameters>\r<int Name=\"Level\" Value=\"3\" />\r"
        L"<stringw Name=\"Title\" Value=\"R\u00e9gent\" />\r</Parameters>\r</Profile>\r"
        L"<Profile Name=\"Bob\">\r<Parameters>\r<bool Name=\"Hard\" Value=\"true\" />\r</Parameters>\r"
        L"</Profile>\r</Profiles>\r";
    // The same outer element with the global section alone, so this file names no player.
    const std::wstring global = L"<?xml version=\"1.0\"?>\r<Profiles>\r<GlobalProfile>\r<Parameters>\r"
                                L"<int Name=\"Installs\" Value=\"1\" />\r</Parameters>\r</GlobalProfile>\r"
                                L"</Profiles>\r";
    // Two files, four modes and two encodings make sixteen seeds.
    for (const std::wstring& file : {players, global}) {
        for (const u8 mode : {0, 1, 3, 7}) {
            // The byte-order mark comes after the mode byte, so the file proper starts at the
            // seed's second byte. The accented letter in "Title" takes four bytes here and one in
            // the 8-bit form.
            out.seed(prefixed(mode, encode(file, EEncoding::Utf32LE)));
            out.seed(prefixed(mode, encode(file, EEncoding::Bytes8)));
        }
    }
    out.dictionary(xmlWords({"<Profiles>",
                             "</Profiles>",
                             "<CommonProfile>",
                             "</CommonProfile>",
                             "<GlobalProfile>",
                             "<Profile Name=\"",
                             "</Profile>",
                             " Active=\"true\"",
                             "<Parameters>",
                             "</Parameters>",
                             "<int Name=\"",
                             " Value=\""}));
}

void qcaSeeds(TargetSeeds& out) {
    // One writer serves both archives: the entries are added once and build() is called twice, so
    // the two seeds hold the same files and differ in the password alone.
    test::QcaWriter writer;
    writer.add("a.txt", "alpha");
    // The three entries are a short text, a longer run of one byte inside a folder, and a file of
    // no bytes.
    writer.add("dir/b.bin", std::string(40, 'b'));
    writer.add("empty", "");
    // First byte: no password (0), or a password (1) of the length and
    // characters that follow.
    out.seed(prefixed(0, writer.build()));
    // The mode byte, the password's length and its characters. They have to agree with the
    // password given to build() below, or the target would open the archive with a wrong one.
    Bytes scrambled = {1, 2, 'x', 'y'};
    const Bytes archive = writer.build("xy");
    scrambled.insert(scrambled.end(), archive.begin(), archive.end());
    out.seed(scrambled);
    // The explicit lengths keep the zero bytes, at which a plain literal would stop: the second
    // entry would come out empty.
    out.dictionary({std::string("QCA\0", 4), std::string("\0\0\0\0", 4), std::string("\xFF\xFF\xFF\xFF", 4)});
}

void zipSeeds(TargetSeeds& out) {
    // Each pass gives two seeds, the whole archive and the cut one, so the two passes make four.
    for (bool zip64 : {false, true}) {
        test::ZipWriter zip(zip64);
        // The entries cover both storage methods, a name with a folder, and, through the last
        // argument of the third, an entry written with a descriptor. The 200 equal letters
        // compress well, so the packed and the unpacked size differ widely.
        zip.add("stored.txt", "stored bytes", test::ZipStored);
        zip.add("dir/deflated.txt", std::string(200, 'z') + "tail", test::ZipDeflated);
        zip.add("descriptor.txt", "written with a descriptor", test::ZipDeflated, true);
        // Finished before directoryOffset() is used below, because the cut copy is a prefix of
        // these very bytes.
        const test::ZipBytes bytes = zip.finish("comment");
        out.seed(bytes);
        // Cut before the directory: only the local headers are left.
        out.seed(test::ZipBytes(bytes.begin(), bytes.begin() + zip.directoryOffset()));
    }
    // A writer of its own, since the form of the end record is set for the whole archive. A single
    // stored byte is enough: what counts in this seed is the end, not the entries.
    test::ZipWriter saturated;
    saturated.setEnd(test::ZipEnd::Saturated);
    saturated.add("one", "1", test::ZipStored);
    out.seed(saturated.finish());
    // Words with a zero byte are given with their length, so that "\x01\0" stays two bytes and
    // does not end after the first.
    out.dictionary({"PK\x03\x04",
                    "PK\x01\x02",
                    "PK\x05\x06",
                    "PK\x06\x06",
                    "PK\x06\x07",
                    "PK\x07\x08",
                    std::string("\x01\0", 2),
                    std::string("\xFF\xFF\xFF\xFF", 4),
                    std::string("\xFF\xFF", 2)});
}

void imageSeeds(TargetSeeds& out) {
    using namespace fixtures;
    // First byte: the file's extension, png, jpg, jpga, qimg or none.
    enum : u8 { PNG, JPEG, JPGA, QIMG, NONE };
    // Two by two pixels of three bytes, so the rows hold twelve: red and green above, blue and
    // white below. The list has pixel bytes only, with no filter byte at the start of a row.
    PngSource rgb;
    rgb.width = 2;
    rgb.height = 2;
    rgb.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    // Three pixels that use the indices 0, 1 and 2 of a palette with three colours. The
    // transparency list is one entry shorter than the palette, and in PNG an index past its end is
    // opaque, so the pixels come out clear, half clear and solid.
    PngSource palette;
    palette.width = 3;
    palette.colorType = 3; // palette
    palette.rows = {0, 1, 2};
    palette.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0};
    palette.transparency = {0, 128};
    // Sixteen-bit samples with the high byte first, as PNG stores them: 0x1234 and 0xFFFF. The
    // image is interlaced although it is only two pixels wide, so most of the interlacing passes
    // are empty.
    PngSource grey16;
    grey16.colorType = 0; // grey
    grey16.bitDepth = 16;
    grey16.width = 2;
    grey16.rows = {0x12, 0x34, 0xFF, 0xFF};
    grey16.interlaced = true;
    // Copied for the size of two by two; the colour type and the rows are then replaced, with four
    // bytes a pixel and so sixteen in all. The copy leaves rgb as it was for the images made
    // below.
    PngSource rgba = rgb;
    rgba.colorType = 6; // RGB with alpha
    rgba.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Kept under a name because it is used twice more, as the colour part of a qimg file and as a
    // file without an extension.
    const Bytes png = makePng(rgb);
    for (const PngSource* source : {&rgb, &palette, &grey16, &rgba})
        out.seed(prefixed(PNG, makePng(*source)));

    // Four pixels of three bytes. The same file also serves as the colour half of the jpga below.
    const Bytes jpeg = makeJpeg(2, 2, {0, 0, 0, 255, 255, 255, 9, 99, 199, 50, 60, 70});
    out.seed(prefixed(JPEG, jpeg));
    // Two samples for a picture of two by one, so a single channel: the grey counterpart of the
    // seed before.
    out.seed(prefixed(JPEG, makeJpeg(2, 1, {10, 200}, 1, 90, true)));

    // One channel of the same two by two size as the colour image, so the alpha has exactly one
    // sample for each pixel it is joined with.
    const Bytes alpha = makeJpeg(2, 2, {0, 85, 170, 255}, 1);
    const Bytes jpga = makeJpga(jpeg, alpha);
    out.seed(prefixed(JPGA, jpga));

    // The smallest qimg: a raw part of one pixel in four bytes, with no alpha part set.
    QimgSource raw;
    raw.colourCodec = 1; // raw
    raw.colourPart = makeRawPart(1, 1, {1, 2, 3, 4});
    // The two parts come from different codecs, a PNG for the colour and a JPEG for the alpha, and
    // both are two by two pixels.
    QimgSource fromPng;
    fromPng.colourCodec = 2; // PNG
    fromPng.colourPart = png;
    fromPng.alphaCodec = 3; // JPEG
    fromPng.alphaPart = alpha;
    const Bytes qimg = makeQimg(fromPng);
    out.seed(prefixed(QIMG, makeQimg(raw)));
    out.seed(prefixed(QIMG, qimg));
    // Without an extension the name says nothing about the format, so these two seeds have only
    // their content to be recognised by.
    out.seed(prefixed(NONE, png));
    out.seed(prefixed(NONE, jpga));

    // The last two words are cut from the files just made, the first four bytes of the jpga and
    // the last four of the qimg, so they follow the fixtures if those formats change.
    out.dictionary({"\x89PNG\r\n\x1A\n",
                    "IHDR",
                    "PLTE",
                    "tRNS",
                    "IDAT",
                    "IEND",
                    "\xFF\xD8",
                    "\xFF\xD9",
                    "\xFF\xC0",
                    "\xFF\xC4",
                    "\xFF\xDB",
                    "\xFF\xDA",
                    "\xFF\xE0",
                    "\xFF\xE1",
                    "JFIF",
                    "Exif",
                    std::string(jpga.begin(), jpga.begin() + 4),
                    std::string(qimg.end() - 4, qimg.end())});
}

// Several files in one text, split at the "=== " line. The parts refer to each other: the button's
// TemplateName is the name of a node in Templates.qscn, the end animator's Children are the Panel
// and Label nodes, and DefaultState is the first state. Value0 and Value1 of a key frame follow
// the order of the animator's properties, here Scale and then Rotation. The scene also includes
// main.qscn.
const char* const SceneSeed =
    "<?xml version=\"1.0\"?>\n"
    "<SceneNode Type=\"BaseNode\">\n"
    "  <Properties>\n"
    "    <string Name=\"Name\" Value=\"Main\" />\n"
    "    <vector3d Name=\"Position\" Value=\"10;20;0\" />\n"
    "    <string Name=\"DefaultState\" Value=\"Show\" />\n"
    "  </Properties>\n"
    "  <Uses><AtlasTextureCollection Value=\"Tiles.xml\" /></Uses>\n"
    "  <States>\n"
    "    <State Name=\"Show\" NextState=\"Idle\">\n"
    "      <StartAnimator Type=\"SetProps\"><float Name=\"Alpha\" Value=\"0.5\" /></StartAnimator>\n"
    "      <Animator Type=\"KeyFrame\" Period=\"50\"><Properties>"
    "<vector2d Name=\"Scale\" Value=\"0;0\" /><float Name=\"Rotation\" Value=\"0\" /></Properties>"
    "<KeyFrame t=\"0\" Value0=\"0;0\" Value1=\"0\" /><KeyFrame t=\"100\" i=\"2\" Value0=\"1;1\" Value1=\"90\" />"
    "</Animator>\n"
    "      <EndAnimator Type=\"SetStates\"><State Name=\"Open\" Children=\"Panel;Label\" /></EndAnimator>\n"
    "    </State>\n"
    "    <State Name=\"Idle\"></State>\n"
    "  </States>\n"
    "  <SceneNode Type=\"SpriteNode\"><Properties><string Name=\"Name\" Value=\"Panel\" />"
    "<color Name=\"TintColor\" Value=\"ff808080\" /></Properties></SceneNode>\n"
    "  <SceneNode Type=\"TextNode\"><Properties><string Name=\"Name\" Value=\"Label\" />"
    "<stringw Name=\"Text\" Value=\"Hello\" /></Properties></SceneNode>\n"
    "  <SceneNode Type=\"ButtonNode\" ClassOverride=\"GameButton\"><Properties>"
    "<string Name=\"TemplateName\" Value=\"Button\" /></Properties></SceneNode>\n"
    "  <SceneNode File=\"Templates.qscn\" />\n"
    "  <SceneNode File=\"main.qscn\" />\n"
    "</SceneNode>\n"
    "=== Templates.qscn\n"
    "<SceneNode Type=\"TemplateCollectionNode\">\n"
    "  <SceneNode Type=\"ButtonNode\"><Properties><string Name=\"Name\" Value=\"Button\" /></Properties>\n"
    "    <SceneNode Type=\"NineGridSpriteNode\" />\n"
    "  </SceneNode>\n"
    "</SceneNode>\n";

void sceneSeeds(TargetSeeds& out) {
    out.seed(std::string(SceneSeed));
    // Node types the first seed lacks, without properties, and an include in a subfolder. The
    // included part points back with "../main.qscn", so relative names and files that include each
    // other are both covered.
    out.seed(std::string("<SceneNode Type=\"ListNode\"><SceneNode Type=\"SliderNode\"/>"
                         "<SceneNode Type=\"ParticleSystemNode\"/><SceneNode Type=\"SoundNode\"/>"
                         "<SceneNode Type=\"SpawnerNode\"/><SceneNode File=\"sub/Part.qscn\"/></SceneNode>\n"
                         "=== sub/Part.qscn\n<SceneNode Type=\"PolygonNode\"><SceneNode File=\"../main.qscn\"/>"
                         "</SceneNode>"));
    // Tags that take attributes are left open, without the closing bracket, so that an attribute
    // word can follow. The last word starts a further file, and needs its line break to stand at
    // the start of a line.
    std::vector<std::string> words = {"<SceneNode",
                                      "</SceneNode>",
                                      "Type=\"",
                                      "ClassOverride=\"",
                                      "File=\"",
                                      "<Properties>",
                                      "<States>",
                                      "<State",
                                      "Name=\"",
                                      "NextState=\"",
                                      "<Animator",
                                      "<StartAnimator",
                                      "<EndAnimator",
                                      "<KeyFrame",
                                      " t=\"",
                                      " i=\"",
                                      "Value0=\"",
                                      "Period=\"",
                                      "Children=\"",
                                      "<Uses>",
                                      "<AtlasTextureCollection",
                                      "\n=== "};
    // Bare names of node and animator types, to land between the quotes after Type=". A type added
    // to the engine has to be listed here for the fuzzer to know it.
    for (const char* type : {"BaseNode",           "TemplateCollectionNode",
                             "SpriteNode",         "NineGridSpriteNode",
                             "PolygonNode",        "TextNode",
                             "ControlNode",        "ButtonNode",
                             "BackButtonNode",     "CheckBoxNode",
                             "EditNode",           "ListNode",
                             "SliderNode",         "ProgressBarNode",
                             "SceneNode",          "TabSceneNode",
                             "ParticleSystemNode", "SoundNode",
                             "SpawnerNode",        "KeyFrame",
                             "SetProps",           "SetStates"})
        words.push_back(type);
    // A scene holds property sets, so the property words join the scene's own, and xmlWords adds
    // the general ones last.
    std::vector<std::string> all = propertyWords();
    all.insert(all.end(), words.begin(), words.end());
    out.dictionary(xmlWords(all));
}

void particleSeeds(TargetSeeds& out) {
    // Two emitters share the name Smoke, one has a type that does not exist, and one has neither
    // properties nor a name.
    out.seed(std::string("<?xml version=\"1.0\"?><ParticleCollection>"
                         "<ParticleEmitter Type=\"BaseEmitter\"><Properties><string Name=\"Name\" Value=\"Smoke\"/>"
                         "</Properties></ParticleEmitter>"
                         "<ParticleEmitter Type=\"BaseEmitter\"><Properties><string Name=\"Name\" Value=\"Smoke\"/>"
                         "</Properties></ParticleEmitter>"
                         "<ParticleEmitter Type=\"Unknown\"/><ParticleEmitter Type=\"BaseEmitter\"/>"
                         "</ParticleCollection>"));
    // Emitters keep their values in property sets, so the list starts from the property words.
    std::vector<std::string> words = propertyWords();
    for (const char* word : {"<ParticleCollection>",
                             "</ParticleCollection>",
                             "<ParticleEmitter",
                             "</ParticleEmitter>",
                             "Type=\"",
                             "BaseEmitter"})
        words.push_back(word);
    out.dictionary(xmlWords(words));
}

// Font files: pages that load and one that does not, glyphs in each
// number form, kerning pairs and the global adjustments.
void fontSeeds(TargetSeeds& out) {
    // The target uses the whole input both as the font and as the text to lay out, so the line
    // after </Font> supplies words, a line break and hyphens made of the font's glyphs. The glyphs
    // write their numbers with commas, spaces and semicolons. The letter b has a negative left
    // edge and lies on page 1, the one that is missing; a is defined twice, and one kerning entry
    // names three characters instead of a pair.
    out.seed(std::string("<?xml version=\"1.0\"?><Font Type=\"Bitmap\"><Properties>"
                         "<vector2d Name=\"GlobalKerning\" Value=\"1;2\"/><float Name=\"GlobalBaseline\" Value=\"-3\"/>"
                         "</Properties><Texture Filename=\"page.png\"/><Texture Filename=\"missing.png\"/>"
                         "<c c=\"a\" r=\"0,0,8,12\" b=\"1,2\" a=\"1,0\" i=\"0\"/>"
                         "<c c=\" \" r=\"8 0 12 12\" a=\"2;0\"/><c c=\"b\" r=\"-2;0;10;12\" i=\"1\"/>"
                         "<c c=\"a\" r=\"0,0,30,30\"/><k c=\"ab\" k=\"-2\"/><k c=\"abc\" k=\"5\"/>"
                         "</Font>\nab ba\r\naab-bba, b"));
    // A font with a page and no glyphs, the case in which the target lets a measured width be
    // negative.
    out.seed(std::string("<Font Type=\"Bitmap\"><Texture Filename=\"page.png\"/></Font>"));
    // A font type other than Bitmap, with no page.
    out.seed(std::string("<Font Type=\"Vector\"><c c=\"a\" r=\"0,0,1,1\"/></Font>"));
    // "page.png" is offered as a whole attribute, since it is the one page the target can load;
    // the fuzzer would hardly spell it by chance.
    out.dictionary(xmlWords({"<Font",
                             "</Font>",
                             "Type=\"Bitmap\"",
                             "<Texture",
                             "Filename=\"page.png\"",
                             "<c",
                             "<k",
                             "c=\"",
                             "r=\"",
                             "b=\"",
                             "a=\"",
                             "i=\"",
                             "k=\"",
                             "<Properties>",
                             "</Properties>",
                             "GlobalKerning",
                             "GlobalBaseline",
                             "vector2d",
                             "float",
                             "\r\n"}));
}

// Short clips of every chroma layout, alone and beside a Vorbis stream
// (before and after it), each behind the byte that chooses the playing step.
void theoraSeeds(TargetSeeds& out) {
    // All clips share one small size: 32 by 16 is two of Theora's 16-pixel macroblocks, and six
    // frames keep each run short. The callers vary the pixel format and the sound only.
    const auto clip = [](th_pixel_fmt format, bool withSound, bool soundFirst) {
        test::SClipSpec spec;
        spec.width = 32;
        spec.height = 16;
        spec.frames = 6;
        spec.pixelFormat = format;
        spec.withSound = withSound;
        spec.soundFirst = soundFirst;
        spec.soundFrames = 2000;
        return bytesOf(test::makeTheoraClip(spec));
    };
    // The three chroma layouts come first without sound, each with a different playing step; the
    // two clips with sound then use one layout and one step, so they differ only in which stream
    // comes first.
    out.seed(prefixed(39, clip(TH_PF_420, false, false)));
    out.seed(prefixed(9, clip(TH_PF_422, false, false)));
    out.seed(prefixed(120, clip(TH_PF_444, false, false)));
    out.seed(prefixed(39, clip(TH_PF_420, true, true)));
    out.seed(prefixed(39, clip(TH_PF_420, true, false)));
    // The header packets of both codecs start with a type byte and the codec's name, so these
    // words let the fuzzer put together or reorder the headers.
    out.dictionary({"OggS", "\x80theora", "\x81theora", "\x82theora", "\x01vorbis", "\x03vorbis", "\x05vorbis"});
}

// WAV files of every layout the reader takes, and short Ogg Vorbis files,
// each behind the byte that chooses the name and the block size.
void soundSeeds(TargetSeeds& out) {
    // Gives back the description and not the file, so that a caller can change further fields
    // before makeWav turns it into bytes.
    const auto wav = [](u32 channels, u32 bits, u32 frames) {
        test::SWavSpec spec;
        spec.channels = channels;
        spec.bits = bits;
        spec.frames = frames;
        return spec;
    };
    // One channel of 8 bits and 101 frames is 101 bytes of samples, an odd length, which a RIFF
    // file rounds up with a padding byte.
    out.seed(prefixed(0, bytesOf(test::makeWav(wav(1, 8, 101)))));
    // The choice byte is written as 4 * n + k, since it holds two choices: k in the low two bits
    // and n above them. Here it is 28, so n is 7 and k is 0.
    out.seed(prefixed(4 * 7, bytesOf(test::makeWav(wav(2, 8, 50)))));
    out.seed(prefixed(2, bytesOf(test::makeWav(wav(1, 16, 300)))));
    // The longer form of the format chunk. The channel mask 3 has two bits set, one for each of
    // the two channels.
    test::SWavSpec extensible = wav(2, 16, 64);
    extensible.extensible = true;
    extensible.channelMask = 3;
    // The byte is 63: all six low bits set, so 15 above and 3 below.
    out.seed(prefixed(4 * 15 + 3, bytesOf(test::makeWav(extensible))));
    // Chunks the reader has to step over to reach the samples, and one more after them. The junk
    // chunk has three bytes, an odd size, so a reader that forgets RIFF's padding byte would look
    // for the next chunk one byte too early.
    test::SWavSpec chunks = wav(1, 16, 41);
    chunks.fmtSize = 18;
    chunks.between = {{"LIST", "INFOabcd"}, {"junk", "abc"}};
    chunks.trailingChunk = true;
    out.seed(prefixed(4 * 3, bytesOf(test::makeWav(chunks))));
    // One channel at 22050 Hz; the two seeds after it have two channels, at a higher and at a
    // lower rate.
    out.seed(prefixed(1, bytesOf(test::makeOgg(1, 22050, 3000))));
    out.seed(prefixed(4 * 31 + 1, bytesOf(test::makeOgg(2, 44100, 2000))));
    out.seed(prefixed(3, bytesOf(test::makeOgg(2, 8000, 500))));
    // Chains: of one layout, and of links that differ.
    out.seed(prefixed(1, bytesOf(test::makeOgg(1, 22050, 1000, 1) + test::makeOgg(1, 22050, 800, 2))));
    // Two complete Ogg files joined end to end. The second goes from one channel at 22050 Hz to
    // two at 44100 Hz, so the format changes in the middle of the stream.
    out.seed(prefixed(1, bytesOf(test::makeOgg(1, 22050, 1000, 1) + test::makeOgg(2, 44100, 800, 2))));
    out.dictionary({"RIFF", "WAVE", "fmt ", "data", "LIST", "OggS", "\x01vorbis", "\x03vorbis", "\x05vorbis"});
}

// Packs of cues over small WAV and Ogg files in the pack's folder and
// beside it, streamed by the threshold, always and never.
void soundPackSeeds(TargetSeeds& out) {
    // Only the length is set; the other fields keep the defaults of the description.
    test::SWavSpec click;
    click.frames = 400;
    test::SWavSpec stereo;
    stereo.channels = 2;
    stereo.bits = 8;
    stereo.frames = 300;
    // Further files in the form the target splits, each behind a line "=== <name>". The string
    // starts with a line break, so it can be added straight behind the pack's last tag, and the
    // sound bytes go in unescaped, zeros included.
    const std::string files = std::string("\n=== sounds/click.wav\n") + test::makeWav(click) +
                              "\n=== sounds/tune.ogg\n" + test::makeOgg(1, 22050, 2000) + "\n=== other/wide.wav\n" +
                              test::makeWav(stereo);
    // The names in the pack are relative to its own folder: click.wav is sounds/click.wav, and
    // ../other/wide.wav leaves the folder. The first cue has two sounds, and the two tune cues use
    // one file with different streaming types.
    out.seed(
        std::string("<SoundPack>\n"
                    "  <SoundCue Name=\"Click\" GroupID=\"2\" Vol=\"0.5\" Loop=\"true\" TrackPlayStates=\"true\">\n"
                    "    <Sound Filename=\"click.wav\"/><Sound Filename=\"../other/wide.wav\"/>\n"
                    "  </SoundCue>\n"
                    "  <SoundCue Name=\"Tune\" StreamingType=\"1\"><Sound Filename=\"tune.ogg\"/></SoundCue>\n"
                    "  <SoundCue Name=\"Whole\" StreamingType=\"2\"><Sound Filename=\"tune.ogg\"/></SoundCue>\n"
                    "</SoundPack>") +
        files);
    // Cues that cannot give a sound: one names a file that is not there, the other an XML file in
    // place of a sound.
    out.seed(std::string("<SoundPack><SoundCue Name=\"Missing\"><Sound Filename=\"none.wav\"/></SoundCue>"
                         "<SoundCue Name=\"Self\"><Sound Filename=\"Pack.xml\"/></SoundCue></SoundPack>"));
    // The words cover the pack's XML as well as the chunk names of the sound files, since one
    // input holds both.
    out.dictionary(xmlWords({"<SoundPack>",
                             "</SoundPack>",
                             "<SoundCue",
                             "</SoundCue>",
                             "<Sound",
                             "Filename=\"",
                             "Name=\"",
                             "GroupID=\"",
                             "Vol=\"",
                             "Loop=\"",
                             "TrackPlayStates=\"",
                             "StreamingType=\"",
                             "RIFF",
                             "WAVE",
                             "fmt ",
                             "data",
                             "OggS",
                             "\n=== "}));
}

// Atlas descriptions over the target's two pages: frames in each number
// form, ones off their page, before their atlas and beyond the integer range.
void atlasSeeds(TargetSeeds& out) {
    // All frames of this seed fit their pages of 64 by 32 and 16 by 16. The left one covers the
    // left half of the page, and the right one ends exactly at its right edge, 64, which is still
    // inside. The index is left out, 0 and 1 in turn, and the numbers are separated by commas,
    // spaces and semicolons.
    out.seed(std::string("<AtlasTextureCollection>\n"
                         "  <a f=\"page.png\"/>\n"
                         "  <a f=\"small.png\"/>\n"
                         "  <t n=\"left.png\" r=\"0,0,32,32\" b=\"1,2\" a=\"3,4\"/>\n"
                         "  <t n=\"right0003.png\" i=\"0\" r=\"32 8 64 24\"/>\n"
                         "  <Comment>passed over</Comment>\n"
                         "  <t n=\"dot.png\" i=\"1\" r=\"4;4;8;12\"/>\n"
                         "</AtlasTextureCollection>\n"));
    // One fault in most entries: a frame before any page is declared, edges in reverse order, two
    // numbers instead of four, and a right edge of 65 on a page 64 wide. 1e10 and 9999999999 both
    // exceed 2147483647. Index 1 is used twice: first with only one page declared, then for a page
    // whose image is missing.
    out.seed(std::string("<AtlasTextureCollection>\n"
                         "  <t n=\"early.png\" r=\"0,0,4,4\"/>\n"
                         "  <a f=\"page.png\"/>\n"
                         "  <t n=\"inverted.png\" r=\"30,40,10,20\"/>\n"
                         "  <t n=\"twoNumbers.png\" r=\"5,6\"/>\n"
                         "  <t n=\"outside.png\" r=\"0,0,65,32\"/>\n"
                         "  <t n=\"exponent.png\" r=\"0,0,1e10,4\"/>\n"
                         "  <t n=\"tenDigits.png\" r=\"0,0,4,9999999999\"/>\n"
                         "  <t n=\"beyond.png\" i=\"1\" r=\"0,0,4,4\"/>\n"
                         "  <a f=\"missing.png\"/>\n"
                         "  <t n=\"none.png\" i=\"1\" r=\"0,0,4,4\"/>\n"
                         "</AtlasTextureCollection>\n"));
    // The two page names are the images the target supplies, and "e10" turns a number already in
    // the input into one far beyond a page.
    out.dictionary(xmlWords({"<AtlasTextureCollection>",
                             "</AtlasTextureCollection>",
                             "<a",
                             "<t",
                             " f=\"",
                             " n=\"",
                             " i=\"",
                             " r=\"",
                             " b=\"",
                             " a=\"",
                             "page.png",
                             "small.png",
                             "e10",
                             "\n=== "}));
}

// Mixes plain values with awkward ones: a number with a unit (600ms), an element without a Value,
// and a known element inside an unknown one. Level 2 falls under two settings, 1 to 2 and 2 to 4,
// and setting 9 has no levels. Among the actions, 1e39 is beyond the largest float (about 3.4e38),
// one modifier does not exist, and one action is of another type. The sound list has blanks, a tab
// and an empty entry.
const char* const GlobalConfigSeed =
    "<GlobalConfig>"
    "<MaxLevelIndex Value='3'/>"
    "<LevelCompletedProgressBarTime Value='2500'/><DilizhansVelocity Value='275'/>"
    "<SpeechSoundStopDelay Value='600ms'/><DistanceImpendingPointPath Value='24.5'/>"
    "<QuestDialogueMusicThrottleValue Value='1.5'/><QuestDialogueSoundsThrottleValue Value='-0.5'/>"
    "<MicroTutorialMisclickLimit Value='4'/><AutoPickUpTime/>"
    "<Unknown Value='1'><CraftTime Value='1234'/></Unknown>"
    "<QuestHint RandomTimeRange='20000;30000' ShowTime='9000'/>"
    "<Settings><Setting Index='3' Name='Dusk'><Levels Start='1' End='2'/><Levels Start='5' End='5'/></Setting>"
    "<Setting Index='4' Name='Dawn'><Levels Start='2' End='4'/></Setting><Setting Index='9'/></Settings>"
    "<MusicSettings><Setting Index='1'><Levels Start='3' End='3'/></Setting></MusicSettings>"
    "<Hints><StageComplete Time='20000'><Text Value='%A%'/><Text Value='%B%'/></StageComplete>"
    "<NeedPersonage Name='Troll' Value='first'/><NeedPersonage Value='nameless'/></Hints>"
    "<EndStageComplete><Action Type='LevelModifierRequest' Modifier='WorkerDeliveryTimeM' Value='2.0'/>"
    "<Action Type='LevelModifierRequest' Modifier='BuildTimeM' Value='1e39'/>"
    "<Action Type='LevelModifierRequest' Modifier='NoSuchModifier' Value='2'/>"
    "<Action Type='PauseRequest' Modifier='GoldM' Value='5'/></EndStageComplete>"
    "<NoPlaySoundWithTutorial Value=' Chop ;; Hammer\t'/>"
    "</GlobalConfig>";

// Global configurations with level files to count the stages of.
void globalConfigSeeds(TargetSeeds& out) {
    // The highest level is 3, but only levels 1 and 3 have a file, so the gap at 2 is covered.
    // Level 1 has two plain stages; level 3 has an empty stage, a stage inside a stage, and one
    // behind the closing Level tag.
    out.seed(std::string(GlobalConfigSeed) +
             "\n=== levels/level1/LevelConfiguration.xml\n"
             "<Level><Objectives><Stage Name='S1'></Stage><Stage Name='S2'></Stage></Objectives></Level>"
             "\n=== levels/level3/LevelConfiguration.xml\n"
             "<Level><Stage/><Stage><Stage></Stage></Stage></Level><Stage/>");
    // A level count that does not fit 32 bits, with no level files beside it.
    out.seed(std::string("<GlobalConfig><MaxLevelIndex Value='99999999999'/></GlobalConfig>"));
    // The last word starts the file of level 2, the one the first seed leaves out, so the fuzzer
    // can fill that gap in one step.
    out.dictionary(xmlWords({"<GlobalConfig>",
                             "</GlobalConfig>",
                             "<MaxLevelIndex",
                             "<Settings>",
                             "<MusicSettings>",
                             "<Setting",
                             "<Levels",
                             "Start='",
                             "End='",
                             "Index='",
                             "<Hints>",
                             "<StageComplete",
                             "<Text",
                             "<NeedPersonage",
                             "<EndStageComplete>",
                             "<Action",
                             "Type='LevelModifierRequest'",
                             "Modifier='",
                             "<QuestHint",
                             "RandomTimeRange='",
                             "ShowTime='",
                             "<Stage",
                             "<Level>",
                             "<QuestDialogueMusicThrottleValue",
                             "<NoPlaySoundWithTutorial",
                             "Value='",
                             "\n=== levels/level2/LevelConfiguration.xml\n"}));
}

void logosSeeds(TargetSeeds& out) {
    // The smallest useful file: one logo with an image and no other attribute, so the rest stays
    // at its defaults.
    out.seed(std::string("<Logos><Logo Image='logos/DemoLogo.png'/></Logos>"));
    // Truth values in three spellings of case, an empty time, and a logo one level deeper, inside
    // another element. The first colour has eight hex digits and fits 32 bits, the last has ten
    // and does not. The position has a sign, a fraction and an "x" between its numbers, and one
    // logo stands behind the end of the root element.
    out.seed(std::string("<Logos><Logo Image='a.png' Time='2500' Skippable='false' Stretched='true' "
                         "BgColor='FF1E1B24'/><Other><Logo Image='b.png' Skippable='True' Stretched='TRUE' "
                         "Time=''/></Other><MMLogo Image='link.png' Pos='-5.5 x 10' URL='local/page'/>"
                         "<Logo BgColor='FFFFFFFFFF'/></Logos><Logo Image='after'/>"));
    out.dictionary(xmlWords({"<Logos>",
                             "</Logos>",
                             "<Logo",
                             "<MMLogo",
                             "Image='",
                             "Time='",
                             "Skippable='",
                             "Stretched='",
                             "BgColor='",
                             "Pos='",
                             "URL='"}));
}

// One building with nearly every element, used alone and inside an objects configuration. It
// repeats a Gold entry and a sound state, leaves out or empties some values, and gives one range a
// single number and another fractions. The modifier -1e39 is beyond the float range, and the
// target requires the modifiers it reads to be finite.
const char* const BuildingSeed =
    "<Building>"
    "<Name Value='Garden2'/><Type Value='Produce'/><Level Value='2'/><AllowedFromLevel Value='3'/>"
    "<Upgrades><NextLevelName Value='GardenX'/><NextLevelName Value='Garden3'/></Upgrades>"
    "<DisplayName Value='%Bld_Garden%'/><Description Value='d'/><FullDescription Value='fd'/>"
    "<ButtonTemplate Value='Btn'/><OnClickSoundCueName Value='ClickWood'/>"
    "<BuildingSoundCueName Value='BuildSite'/><BuildWorkerName Value='CharacterTroll1'/>"
    "<Build><Time Value='7000'/><Workers Value='2'/><Food Value='2'/><Gold Value='1'/><Gold Value='4'/></Build>"
    "<Repair><Workers Value='3'/><Materials Value='2'/></Repair>"
    "<CaptureWork><Time Value='50'/><Workers Value='0'/></CaptureWork>"
    "<PutOutFire><Time/></PutOutFire>"
    "<Produce ContainerCount='' DropCount='4'><Time Value='6000'/></Produce>"
    "<RandomResource><TimeRange Value='4000'/><GoldRange Value='10.9;20.2'/><FoodRange Value='3;3'/>"
    "<Template Value='OnRoadFood'/></RandomResource>"
    "<WorkerWorkStates Value='Build'/><Workers Value='2'/>"
    "<HideAfterBuilt Value='no'/><AmountVisible Value='yes'/><FightCloud/>"
    "<CustomSounds><Sound State='Fire' SoundName='Burn'/><Sound State='Fire' SoundName='Later'/>"
    "<Sound State='Broken'/></CustomSounds>"
    "<LevelModifiers><Modifier Type='BuildTimeM' Value='0.5'/><Modifier Type='WorkersCostA' Value='-1e39'/>"
    "</LevelModifiers>"
    "</Building>";

// The directions for Chop are listed twice, the second time without a sound or any direction.
// Directions are switched off with both "false" and "no".
const char* const WorkerSeed =
    "<Worker><Name Value='Worker1'/><TemplateID Value='Worker1'/><MinimumVelocity Value='110'/>"
    "<AvailableDirections AnimationName='Build' SoundCueName='WorkHammer'><Up Value='false'/>"
    "<Sideways Value='false'/></AvailableDirections>"
    "<AvailableDirections AnimationName='Chop' SoundCueName='WorkChop'>"
    "<Right Value='true'/><RightUp Value='no'/></AvailableDirections>"
    "<AvailableDirections AnimationName='Chop'/>"
    "</Worker>";

// Shared by the building, worker and objects targets, whose elements overlap. The general XML
// words are in it already, so the callers pass it to dictionary() directly.
std::vector<std::string> objectWords() {
    return xmlWords({"<ObjectsConfiguration>",
                     "</ObjectsConfiguration>",
                     "<Building>",
                     "</Building>",
                     "<Worker>",
                     "</Worker>",
                     "<Name",
                     "<Type",
                     "<Level",
                     "<Build>",
                     "<Repair>",
                     "<PutOutFire>",
                     "<CaptureWork>",
                     "<Produce",
                     "<Time",
                     "<Workers",
                     "<Gold",
                     "<Food",
                     "<Stone",
                     "<Materials",
                     "<RandomResource>",
                     "<LevelModifiers>",
                     "</LevelModifiers>",
                     "<Modifier",
                     "Type='BuildTimeM'",
                     "<CustomSounds>",
                     "<Sound",
                     "<AvailableDirections",
                     "AnimationName='",
                     "<WorkerAction",
                     "<State",
                     "Postfix='",
                     "AnimTime='",
                     "ActionTime='",
                     "<WorkDescriptions>",
                     "<Upgrades>",
                     "<NextLevelName",
                     "Value='",
                     "Produce",
                     "OnRoad",
                     "MajorOffice"});
}

void buildingSeeds(TargetSeeds& out) {
    // The target moves to the first Building element it finds, so the outer element is stepped
    // over; the seed below starts with Building at once.
    out.seed(std::string("<ObjectsConfiguration>") + BuildingSeed + "</ObjectsConfiguration>");
    out.seed(std::string("<Building><Name Value='Garden1'/><Level Value='1'/></Building>"));
    out.dictionary(objectWords());
}

void workerSeeds(TargetSeeds& out) {
    // This worker gives a minimum velocity and no plain one; the second gives a plain velocity and
    // no minimum.
    out.seed(std::string(WorkerSeed));
    out.seed(std::string("<Worker><Name Value='Worker1'/><Velocity Value='150'/></Worker>"));
    out.dictionary(objectWords());
}

void objectsSeeds(TargetSeeds& out) {
    // Repeated names are the point here: Garden1 comes at level 1 and again at level 7,
    // BuildingSeed brings a second Garden2, and Worker1 is defined twice with different data. The
    // action states have no times, one range, a range with a duration, and finally a fraction with
    // a negative end next to a lone semicolon.
    out.seed(std::string("<ObjectsConfiguration>"
                         "<Building><Name Value='Garden1'/><Level Value='1'/></Building>"
                         "<Building><Name Value='Garden2'/><Level Value='2'/></Building>"
                         "<Building><Name Value='Garden1'/><Level Value='7'/></Building>"
                         "<WorkDescriptions><Build Value='Build it'/><Upgrade Value='Upgrade it'/>"
                         "<Repair Value='Mend it'/></WorkDescriptions>") +
             BuildingSeed + WorkerSeed +
             "<Worker><Name Value='Worker1'/><Velocity Value='999'/></Worker>"
             "<WorkerAction Name='Worker1'><State Postfix='Build'/><State Postfix='Chop' AnimTime='400;600'/>"
             "<State Postfix='Dig' AnimTime='400;600' ActionTime='1000'/>"
             "<State Postfix='Odd' AnimTime='250.9;-10' ActionTime=';'/></WorkerAction>"
             "</ObjectsConfiguration>");
    out.dictionary(objectWords());
}

void levelSeeds(TargetSeeds& out) {
    // Names that belong to the level come back in places where they do not: Workers and
    // InitResources inside a stage, DayLength inside an objectives group and again after the
    // closing Level tag. Their values differ from the level's own (9 against 3, 99 against 10, 1
    // and 2 against 90), so a reader that picks up the wrong one ends with a different number. Pie
    // is collected twice, the second time with a negative value.
    out.seed(std::string(
        "<Level>"
        "<Description Value='The Landing'/><DayLength Value='90'/><InitWorkersLimit Value='5'/>"
        "<Workers Name='Worker1' Value='3'/><Player Name='Player1'/>"
        "<IsClockOn Value='yes'/><AllowDestroy Value='false'/><NoBrokenBuildingsToCompleteLevel Value='true'/>"
        "<ForbiddenBuildings Value='Mill; Bakery;;'/><CommonBuildingGroup Value='Common'/>"
        "<InitPersonages><CharacterTroll1 Value='1'/><CharacterWizard1 Value='2'/></InitPersonages>"
        "<InitResources><Gold Value='10'/><Food Value='4'/></InitResources>"
        "<CollectedItem Name='Pie'><Item Name='Food' Value='2'/><Item Name='Gold' Value='0'/></CollectedItem>"
        "<CollectedItem Name='Rope' Time='4000' Value='3'><Item Name='Materials'/></CollectedItem>"
        "<CollectedItem Name='Pie' Time='1500' Value='-4'><Item Name='Stone' Value='5'/></CollectedItem>"
        "<RandomEvents><Event Type='OneTimeFireBuildingRequest' TimeRange='200;200'/></RandomEvents>"
        "<Objectives><Stage Name='S1'><Workers Name='Other' Value='9'/><Stage/><InitResources><Gold Value='99'/>"
        "</InitResources></Stage><ObjectivesGroup Name='G'><DayLength Value='1'/></ObjectivesGroup></Objectives>"
        "</Level><DayLength Value='2'/>"));
    // A level with no content, so a record read from it has nothing but its starting values.
    out.seed(std::string("<Level/>"));
    out.dictionary(xmlWords({"<Level>",
                             "</Level>",
                             "<Description",
                             "<DayLength",
                             "<InitWorkersLimit",
                             "<Workers",
                             "<Player",
                             "<IsClockOn",
                             "<IsRatingOn",
                             "<AllowDestroy",
                             "<ForbiddenBuildings",
                             "<InitPersonages>",
                             "<InitResources>",
                             "<CollectedItem",
                             "<Item",
                             "<RandomEvents>",
                             "<Event",
                             "<Objectives>",
                             "<Stage",
                             "<ObjectivesGroup",
                             "Name='",
                             "Value='",
                             "Time='"}));
}

// The objective trees of the objectives tests.
void objectiveTreeSeeds(TargetSeeds& out) {
    // The first objective names B and C in Show and Activate before either is declared, so such
    // links cannot be resolved while reading top to bottom. B exists in both groups of the stage.
    // The seed also has a repeated Gold entry, name lists with an empty part and a trailing blank,
    // a negative amount and an unknown objective type.
    out.seed(std::string(
        "<Level><Objectives><Stage Name='S1' Time='90' TimeHeroic='60' BuildingsGroup='North' "
        "NotUpgradePlaces='P1;;P2 ' ExpandingMajorOffice='False' CompressMajorOffice='false'>"
        "<InitResources><Gold Value='5'/><Stone Value='2'/><Gold Value='7'/></InitResources>"
        "<CraftGnome Name='Gnome'/><PreStartSetState OnRoadLocations='R1; R2' State='Frozen'/>"
        "<FirstPhantomObjectivesGroup Tutorial='Intro.xml'/><ObjectivesGroup Name='Build' Tutorial='T.xml'>"
        "<Objective Type='TypedHistoryActionsCount' Name='A' Action='Build' Value='1' Show='B' Activate='C'/>"
        "<Objective Type='TypedHistoryActionsCount' Name='B' Action='Build' Hidden='true' CanBeSkipped='true' "
        "Enabled='false'/><Objective Type='CraftItem' Name='C' CollectedName='Pie' Value='-3' Enabled='false'/>"
        "<HideGroup Value='Rocks'/><RandomEvents><Event Type='OneTimeFireBuildingRequest' TimeRange='200;200'/>"
        "</RandomEvents></ObjectivesGroup><ObjectivesGroup Name='Other'><Objective Type='Workers' Name='B' "
        "Value='0' Hidden='true'/><Objective Type='Unknown'/></ObjectivesGroup></Stage>"
        "<Stage Name='S2' WithoutTime='true'><ObjectivesGroup Name='Last'>"
        "<Objective Type='TypedHistoryActionsCountWithTutorial' Action='Repair' Amount='500' "
        "CompleteTutorial='Mill.xml' BuildingTypes='Mill'/></ObjectivesGroup></Stage></Objectives></Level>"));
    // Here Objectives is the root, without a Level around it. The stages have an empty group, no
    // name, a time beyond 32 bits and a negative time.
    out.seed(std::string("<Objectives><Stage Name='S1'><ObjectivesGroup Name='Empty'/></Stage><Stage/>"
                         "<Stage Name='Missing' Time='99999999999'/><Stage Time='-5'/></Objectives>"));
    // The type words hold the complete attribute, so the fuzzer can switch an objective from one
    // type to another in a single insertion.
    out.dictionary(xmlWords({"<Objectives>",
                             "</Objectives>",
                             "<Stage",
                             "</Stage>",
                             "<ObjectivesGroup",
                             "</ObjectivesGroup>",
                             "<FirstPhantomObjectivesGroup",
                             "<Objective",
                             "<InitResources>",
                             "<CraftGnome",
                             "<PreStartSetState",
                             "<HideGroup",
                             "<RandomEvents>",
                             "Type='Workers'",
                             "Type='CraftItem'",
                             "Type='TypedHistoryActionsCount'",
                             "Type='TypedHistoryActionsCountWithTutorial'",
                             "Type='LeaveDilizhansObjectiveName'",
                             "Name='",
                             "Time='",
                             "TimeHeroic='",
                             "WithoutTime='true'",
                             "Show='",
                             "Activate='",
                             "Hidden='true'",
                             "Enabled='false'",
                             "Value='"}));
}

void levelModifierSeeds(TargetSeeds& out) {
    // BuildTimeM and WorkersCostA each come twice. 1e39 is more than a float can hold, and it
    // appears with both signs, where two infinities would no longer cancel to a number. A factor
    // of zero, a name with the wrong case and an entry without a value complete the list.
    out.seed(std::string("<LevelModifiers>"
                         "<Modifier Type='BuildTimeM' Value='0.5'/><Modifier Type='BuildTimeM' Value='1e39'/>"
                         "<Modifier Type='WorkersCostA' Value='1e39'/><Modifier Type='WorkersCostA' Value='-1e39'/>"
                         "<Modifier Type='GoldM' Value='0'/><Modifier Type='CanBuildingsFire' Value='1'/>"
                         "<Modifier Type='buildTimeM' Value='2'/><Modifier Type='OnRoadTimeM'/>"
                         "</LevelModifiers>"));
    // Besides the markup, number texts a parser may turn into values that are not finite.
    std::vector<std::string> words = {
        "<LevelModifiers>", "</LevelModifiers>", "<Modifier", "Type='", "Value='", "1e39", "-1e39", "nan", "inf"};
    // Bare names, to land between the quotes after Type='. They are spelt with the exact case,
    // which the first seed shows can be missed by one letter.
    for (const char* type : {"MaterialDeliveryTimeM",
                             "WorkerDeliveryTimeM",
                             "GoldDeliveryTimeM",
                             "MaterialPriceM",
                             "WorkerPriceM",
                             "GoldM",
                             "WorkersCostA",
                             "BuildTimeM",
                             "OnRoadTimeM",
                             "CanReceiveMoneyLetters",
                             "CanBuildingsBroke",
                             "CanBuildingsFire",
                             "GuestsCountM",
                             "RandomResourceAppearTimeM",
                             "ActiveFeatureRechargingTimeM",
                             "CanAutoPickUpM"})
        words.push_back(type);
    out.dictionary(xmlWords(words));
}

void tutorialScriptSeeds(TargetSeeds& out) {
    // One hint with many of the child elements and a long list of actions, then a second one with
    // LockSkip alone. The positions come as "x10 y20", as "1 2 3" and as a single number. Among
    // the actions are an unknown type, a negative hover count, and list indices with a fraction
    // and with -1e30, which no integer type can hold.
    out.seed(std::string(
        "<?xml version='1.0'?><Tutorial><LockSkip/><Hint Tip='true' Tamsola='true' Darkening='true' "
        "ObjectiveName='Build' ObjectiveComplete='true'><Text Value='one'/><Text/><TextQuest Value='q'/>"
        "<TextBgType Value='2'/><TamsolaAlign Value='Left'/><CharacterRight Value='Smith'/><ShowMapButton/>"
        "<Hole MarkerNodeName='Mill' Position='x10 y20' Size='110,110' GuidelinePosition='5' IsBorder='true'/>"
        "<Arrows><Arrow Position='1 2 3' Rotation='-90' Shift='40'/><Arrow Rotation='1e30'/></Arrows>"
        "<Actions><Action Type='Timed' Time='50'/><Action Type='NoSuchKind'/><Action Type='MouseClick'/>"
        "<Action Type='GeneratePauseRequest'/><Action Type='LevelModifierRequest' Value='2.5' Modifier='Speed'/>"
        "<Action Type='GenerateBrokenBuildingRequest' BuildingTypes='Mill;;Well' PlaceNames='P1'/>"
        "<Action Type='ControlPress' Controls='Play; Menu' GoalIndex='2'/><Action Type='ControlHover' "
        "Controls='Play' HoverCount='-3'/><Action Type='ListItemPress' List='Items' Indices='0, 2, 1.9, -1e30'/>"
        "<Action Type='BuildingCompleted' Buildings='Mill1' WaitBuilt='true'/>"
        "</Actions></Hint><Hint><LockSkip/></Hint></Tutorial>"));
    // Ends in the middle of a tag, so the reader meets the end of the input with four elements
    // still open.
    out.seed(std::string("<Tutorial><Hint Tip='true'><Text Value='a'/><Actions><Action"));
    // The action types are given as complete attributes, and "='true'" can be put behind any
    // attribute name to switch it on.
    out.dictionary(xmlWords({"<Tutorial>",
                             "</Tutorial>",
                             "<Hint",
                             "</Hint>",
                             "<LockSkip/>",
                             "<Text",
                             "<TextQuest",
                             "<Hole",
                             "<Arrows>",
                             "</Arrows>",
                             "<Arrow",
                             "<Actions>",
                             "</Actions>",
                             "<Action",
                             "Type='Timed'",
                             "Type='MouseClick'",
                             "Type='GeneratePauseRequest'",
                             "Type='ControlPress'",
                             "Type='ListItemPress'",
                             "Indices='",
                             "Position='",
                             "Rotation='",
                             "Value='",
                             "='true'"}));
}

void randomEventSeeds(TargetSeeds& out) {
    // Both ends of each time range are equal, so chance has no part in the times and a run can be
    // repeated; only the material ranges, 1 to 2 and 4 to 8, leave a choice. One regular event has
    // a period below its last time (600 against 1200), another a period far above it (10000
    // against 1000), and a third has no last time. The final event has an unknown type.
    out.seed(std::string(
        "<RandomEvents>"
        "<Event Type='OneTimeBrokenBuildingRequest' TimeRange='5000;5000' BuildingTypes='Mill;;Bakery' "
        "PlaceNames='MillA'/>"
        "<Event Type='RegularFireBuildingRequest' FirstTimeRange='0;0' PeriodRange='2000;2000'/>"
        "<Event Type='RegularBrokenBuildingRequest' PeriodRange='600;600' LastTimeRange='1200;1200'/>"
        "<Event Type='RegularResourcesRequest' PeriodRange='10000;10000' LastTimeRange='1000;1000' "
        "MaterialsRange='1;2'/>"
        "<Event Type='OneTimeResourcesRequest' TimeRange='500;500' MaterialsRange='4;8' Template='OnRoadMaterials'/>"
        "<Event Type='Unknown'/>"
        "</RandomEvents>"));
    // The event types stand without quotes or attribute name, so they fit behind "Type='" and can
    // also replace one another inside an existing seed.
    out.dictionary(xmlWords({"<RandomEvents>",
                             "</RandomEvents>",
                             "<Event",
                             "Type='",
                             "OneTimeBrokenBuildingRequest",
                             "OneTimeFireBuildingRequest",
                             "OneTimeResourcesRequest",
                             "RegularBrokenBuildingRequest",
                             "RegularFireBuildingRequest",
                             "RegularResourcesRequest",
                             "TimeRange='",
                             "FirstTimeRange='",
                             "PeriodRange='",
                             "LastTimeRange='",
                             "MaterialsRange='",
                             "GoldRange='",
                             "StoneRange='",
                             "FoodRange='",
                             "Template='",
                             "BuildingTypes='",
                             "PlaceNames='"}));
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument is taken. Wrong usage ends with 2, a failed write with 1, so a build
    // script can tell them apart.
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // The name becomes both the seed folder and the dictionary's file name, so it has to be the
    // target's own name. A new target needs its function and an entry here; the order does not
    // matter, because each entry gets a TargetSeeds of its own.
    const std::pair<const char*, void (*)(TargetSeeds&)> targets[] = {
        {"XmlReaderFuzz", &xmlReaderSeeds},
        {"XmlWriterFuzz", &xmlWriterSeeds},
        {"PropertiesFuzz", &propertiesSeeds},
        {"PropertyValueFuzz", &propertyValueSeeds},
        {"DictionaryFuzz", &dictionarySeeds},
        {"ProfileFuzz", &profileSeeds},
        {"QcaArchiveFuzz", &qcaSeeds},
        {"ZipArchiveFuzz", &zipSeeds},
        {"ImageCodecFuzz", &imageSeeds},
        {"SceneFileFuzz", &sceneSeeds},
        {"ParticleCollectionFuzz", &particleSeeds},
        {"BitmapFontFuzz", &fontSeeds},
        {"TheoraVideoFuzz", &theoraSeeds},
        {"SoundDecoderFuzz", &soundSeeds},
        {"SoundPackFuzz", &soundPackSeeds},
        {"AtlasCollectionFuzz", &atlasSeeds},
        {"GlobalConfigFuzz", &globalConfigSeeds},
        {"LogosConfigFuzz", &logosSeeds},
        {"BuildingConfigurationFuzz", &buildingSeeds},
        {"WorkerDescriptionFuzz", &workerSeeds},
        {"ObjectsConfigurationFuzz", &objectsSeeds},
        {"LevelConfigurationFuzz", &levelSeeds},
        {"LevelModifiersFuzz", &levelModifierSeeds},
        {"RandomEventsFuzz", &randomEventSeeds},
        {"ObjectiveTreeFuzz", &objectiveTreeSeeds},
        {"TutorialScriptFuzz", &tutorialScriptSeeds},
    };
    bool good = true;
    for (const auto& target : targets) {
        // A fresh object for each target, so the numbering starts again at seed-1 and a failure is
        // counted for that target alone.
        TargetSeeds seeds(root, target.first);
        target.second(seeds);
        // The target's function has already run at this point, so the short-circuit skips only a
        // query: later targets are still written after an earlier one failed.
        good = good && seeds.good();
    }
    return good ? 0 : 1;
}
