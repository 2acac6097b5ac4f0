// The XML reader over any bytes: every encoding its byte-order marks select,
// every node type, and every attribute accessor on each element.

#include "FuzzSupport.h"

#include "core/xml/CXMLReader.h"

using namespace qen;

namespace {

void touchAttributes(const IXMLReader& reader) {
    const s32 count = static_cast<s32>(reader.getAttributeCount());
    // One index past each end as well: out of range gives empty answers.
    for (s32 i = -1; i <= count; ++i) {
        const core::stringw& name = reader.getAttributeName(i);
        reader.getAttributeValue(i);
        reader.getAttributeValueAsInt(i);
        reader.getAttributeValueAsInt64(i);
        reader.getAttributeValueAsFloat(i);
        if (i < 0 || i >= count || name.empty())
            continue;
        // A name finds the first attribute that carries it.
        s32 first = 0;
        while (reader.getAttributeName(first) != name)
            ++first;
        fuzz::require(reader.getAttributeValue(name.c_str()) == reader.getAttributeValue(first),
                      "an attribute found by its name");
        reader.getAttributeValueAsInt(name.c_str());
        reader.getAttributeValueAsInt64(name.c_str());
        reader.getAttributeValueAsFloat(name.c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const core::refptr<IReadFile> file = fuzz::memoryFile(data, size, L"fuzz.xml");
    const core::refptr<CXMLReader> reader(new CXMLReader(file.get()));
    // Every read moves on by at least one character, and there are at most
    // as many characters as bytes.
    size_t reads = 0;
    while (reader->read()) {
        fuzz::require(++reads <= size + 1, "the reader makes progress");
        reader->getNodeName();
        reader->getNodeData();
        if (reader->getNodeType() == EXNT_ELEMENT)
            touchAttributes(*reader);
    }
    return 0;
}
