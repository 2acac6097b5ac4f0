// A localisation file of any content, in both section forms (keyed entries
// and phrases), then key expansion, lookups and formatting with every key
// and text the file names. An unknown key reads back as it was written.

#include "FuzzSupport.h"

#include "content/CDictionary.h"
#include "core/xml/CXMLReader.h"

using namespace qen;

namespace {

core::refptr<CXMLReader> readerOver(const uint8_t* data, size_t size) {
    const core::refptr<IReadFile> file = fuzz::memoryFile(data, size, L"fuzz.xml");
    return core::refptr<CXMLReader>(new CXMLReader(file.get()));
}

void useText(CDictionary& dictionary, const core::stringw& text) {
    dictionary.expand(text);
    const core::stringc key(text);
    const core::stringw found = dictionary.lookup(key);
    dictionary.format(key, text, found, L"#P", core::stringw());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<CDictionary> dictionary(new CDictionary());
    dictionary->load(readerOver(data, size).get());

    // Every attribute and text of the file serves as a key and as text.
    const core::refptr<CXMLReader> names = readerOver(data, size);
    while (names->read()) {
        if (names->getNodeType() == EXNT_TEXT)
            useText(*dictionary, names->getNodeData());
        for (const SXMLAttribute& attribute : names->getAttributes())
            useText(*dictionary, attribute.Value);
    }
    dictionary->clear();
    fuzz::require(dictionary->size() == 0, "clear leaves no entry");
    fuzz::require(dictionary->lookup("NAME") == core::stringw(L"%NAME%"), "an unknown key reads back as written");
    return 0;
}
