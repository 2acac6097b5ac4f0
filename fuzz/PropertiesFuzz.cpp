// Property sets read from any XML: every value class the factory knows,
// nested sets, unknown types and stray nodes. A set written and read back
// keeps its names and value classes in order, and a clone writes exactly
// what its original writes.

#include "FuzzSupport.h"

#include "core/properties/CProperties.h"

#include "engine/core/properties/PropertyXmlHelpers.h"

#include <cstring>
#include <vector>

using namespace qen;

namespace {

std::vector<u8> written(const CProperties& properties) {
    proptest::XmlOutput output;
    properties.writeXml(output.writer(), true);
    return output.bytes();
}

// Reads a set from the first element of the bytes.
core::refptr<CProperties> readSet(std::vector<u8> bytes, bool checkElementName) {
    core::refptr<CProperties> properties(new CProperties());
    proptest::XmlInput input(std::move(bytes));
    if (input.toElement())
        properties->readXml(input.reader(), checkElementName);
    return properties;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte says whether the element's name is checked.
    fuzz::ByteSource in(data, size);
    const bool checkElementName = in.choice(2) == 0;
    const core::refptr<CProperties> first =
        readSet(std::vector<u8>(in.rest(), in.rest() + in.left()), checkElementName);

    // Entries without a value are not written, nor read back without a
    // name; the others come back with their names and classes (float values
    // may round on the way). Names are 8-bit: a character such as U+6500
    // leaves a zero in one, and the name is written up to that zero.
    const std::vector<u8> once = written(*first);
    const core::refptr<CProperties> second = readSet(once, true);
    u32 read = 0;
    for (u32 i = 0; i < first->getCount(); ++i) {
        const IPropertyData* value = first->getValue(i);
        if (!value || first->getName(i).c_str()[0] == 0)
            continue;
        fuzz::require(read < second->getCount(), "every valued entry reads back");
        fuzz::require(std::strcmp(second->getName(read).c_str(), first->getName(i).c_str()) == 0,
                      "names read back in order");
        const IPropertyData* back = second->getValue(read);
        fuzz::require(back && back->getTypeId() == value->getTypeId(), "values read back with their class");
        ++read;
    }
    fuzz::require(read == second->getCount(), "no entry appears on the way");

    const core::refptr<CProperties> copy(first->clone());
    fuzz::require(written(*copy) == once, "a clone writes what its original writes");
    for (u32 i = 0; i < first->getCount(); ++i)
        first->get(first->getName(i));
    return 0;
}
