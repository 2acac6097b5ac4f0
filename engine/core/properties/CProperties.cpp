/*
 * Keeps named values in insertion order and moves them to and from XML. Entries owns the entry
 * objects, and Index maps a name to a position in it; positions stay valid because entries are
 * appended or cleared together, not removed singly. Lookups by name go through indexOf, which also
 * marks the entry used. Reading and writing can recurse when a value itself holds a container, so
 * both share one nesting counter that bounds the recursion.
 */
#include "core/properties/CProperties.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/CPropertyDataFactory.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"

namespace qen {

const wchar_t* const CProperties::DefaultElementName = L"Properties";

namespace {

// How many containers are being read or written inside one another right
// now. A hostile file could nest "properties" values until the stack runs
// out; past the limit they are passed over. Main thread only, like the rest.
u32 NestingDepth = 0;

// Counts one level for as long as it lives, so each way out of readXml or writeXml brings the
// counter back down. tooDeep has to be asked before the guard is made, or the container would
// count itself.
class NestingGuard {
public:
    NestingGuard() { ++NestingDepth; }
    ~NestingGuard() { --NestingDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

    static bool tooDeep() { return NestingDepth >= CProperties::MaxNestingDepth; }
};

// Moves the reader to the end of the element it stands on.
void passOverElement(IXMLReader* reader) {
    // An empty element has no end tag to wait for; reading on would swallow the siblings after it.
    if (reader->isEmptyElement())
        return;
    // Counts the elements still open, the starting one included. For <a><b/><c></c></a> the count
    // goes 1, stays 1 at b, 2 at c, 1 at its end tag and 0 at the last one, where the reader is
    // left.
    u32 open = 1;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        if (type == EXNT_ELEMENT && !reader->isEmptyElement())
            ++open;
        else if (type == EXNT_ELEMENT_END && --open == 0)
            return;
    }
}

// The result may point into `elementName`, so that string must live, unchanged, as long as the
// name is used.
const wchar_t* chosenName(const core::stringw& elementName) {
    return elementName.empty() ? CProperties::DefaultElementName : elementName.c_str();
}

} // namespace

CProperties::CProperties(CContentManager* context) : Context(context) {}

CProperties::~CProperties() { clear(); }

void CProperties::add(const core::stringc& name, IPropertyData* value) { add(core::stringc(name), value); }

void CProperties::add(core::stringc&& name, IPropertyData* value) {
    auto* entry = new SPropertyEntry{std::move(name), nullptr};
    // share takes a reference of its own; the caller keeps the one it came with.
    entry->value.share(value);
    Entries.push_back(entry);
    // The key comes from the entry, as `name` was moved from above. A repeated name overwrites the
    // older position here, which makes the later entry the one found.
    Index[entry->name] = static_cast<s32>(Entries.size() - 1);
}

void CProperties::set(const core::stringc& name, IPropertyData* value) {
    const s32 index = indexOf(name);
    if (index < 0)
        add(name, value);
    else
        Entries[static_cast<u32>(index)]->value.share(value);
}

// Leaves Index alone, so it can also reach an earlier entry of a repeated name, which lookup by
// name no longer finds.
void CProperties::setAt(u32 index, IPropertyData* value) {
    if (index < Entries.size())
        Entries[index]->value.share(value);
}

core::refptr<IPropertyData> CProperties::get(const core::stringc& name) const {
    core::refptr<IPropertyData> value;
    const s32 index = indexOf(name);
    if (index >= 0)
        value = Entries[static_cast<u32>(index)]->value;
    return value;
}

s32 CProperties::indexOf(const core::stringc& name) const {
    const auto* node = Index.find(name);
    if (!node)
        return -1;
    const s32 index = node->getValue();
    Entries[static_cast<u32>(index)]->marks |= EPEM_USED;
    return index;
}

// Both containers are emptied together: a position left in Index would point past the end of
// Entries.
void CProperties::clear() {
    for (SPropertyEntry* entry : Entries)
        delete entry;
    Entries.clear();
    Index.clear();
}

CProperties* CProperties::clone() const {
    auto* copy = new CProperties(Context);
    // The positions can be copied as they are because the entries are cloned in the same order,
    // null values included. Reader marks are not carried over; the copies start with none.
    copy->Index = Index;
    copy->Entries.setCapacity(Entries.size());
    for (const SPropertyEntry* entry : Entries) {
        // The clone arrives with its one reference, which the entry adopts.
        IPropertyData* value = entry->value ? entry->value->clone() : nullptr;
        copy->Entries.push_back(new SPropertyEntry{entry->name, core::refptr<IPropertyData>(value)});
    }
    return copy;
}

// `value` must not be null and arrives with one reference: set raises the count to two and the
// release brings it back to one, held by the entry.
void CProperties::setNew(const core::stringc& name, IPropertyData* value) {
    set(name, value);
    value->releaseRef();
}

void CProperties::setStringW(const core::stringc& name, const core::stringw& value) {
    setNew(name, new CPropertyDataStringW(value));
}

void CProperties::setString(const core::stringc& name, const core::stringc& value) {
    setNew(name, new CPropertyDataString(value));
}

void CProperties::setInt(const core::stringc& name, s32 value) { setNew(name, new CPropertyDataInt(value)); }

void CProperties::setBool(const core::stringc& name, bool value) { setNew(name, new CPropertyDataBool(value)); }

void CProperties::setFloat(const core::stringc& name, f32 value) { setNew(name, new CPropertyDataFloat(value)); }

void CProperties::setVector2d(const core::stringc& name, const core::vector2df& value) {
    setNew(name, new CPropertyDataVector2d(value));
}

void CProperties::setVector3d(const core::stringc& name, const core::vector3df& value) {
    setNew(name, new CPropertyDataVector3d(value));
}

void CProperties::setColor(const core::stringc& name, core::color value) {
    setNew(name, new CPropertyDataColor(value));
}

bool CProperties::readXml(IXMLReader* reader, bool checkElementName, const core::stringw& elementName) {
    if (!reader)
        return false;
    // Comes before the name check, so a refused element still leaves the container empty; only a
    // missing reader leaves the old entries.
    clear();
    // Reading changes the reader's own node name: a name taken from it is
    // copied, any other is used as it stands.
    const bool nameIsTheReaders = &elementName == &reader->getNodeName();
    const core::stringw copiedName = nameIsTheReaders ? elementName : core::stringw();
    const wchar_t* name = chosenName(nameIsTheReaders ? copiedName : elementName);
    if (checkElementName && reader->getNodeName() != name)
        return false;
    // The outermost container sees a depth of 0 and the 32nd sees 31, so both are read; the 33rd
    // sees 32 and is passed over. The reader then stands at its end, and the container around it
    // can go on.
    if (NestingGuard::tooDeep()) {
        core::log(ELL_WARNING, L"Properties nested deeper than %u levels passed over", MaxNestingDepth);
        passOverElement(reader);
        return false;
    }
    // No end tag will follow, so the loop below would run on into the siblings.
    if (reader->isEmptyElement())
        return true;
    NestingGuard nested;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        if (type == EXNT_ELEMENT)
            readEntry(reader);
        else if (type == EXNT_ELEMENT_END && reader->getNodeName() == name)
            return true;
    }
    // The input ended before the end tag: what was read so far is kept and counts as success.
    return true;
}

void CProperties::readEntry(IXMLReader* reader) {
    // The name is taken first: reading the value moves the reader on. The
    // type name is only needed before that.
    core::stringc name(reader->getAttributeValue(L"Name"));
    CEngineServices* services = CEngineServices::instance();
    CPropertyDataFactory* factory = services ? services->getPropertyDataFactory() : nullptr;
    core::refptr<IPropertyData> value(factory ? factory->create(reader->getNodeName(), Context) : nullptr);
    // An unknown type reads nothing: whatever its element holds is met by
    // the container's own loop.
    if (value)
        value->readXml(reader);
    // A nameless element is dropped only here, after its value has read its own content and moved
    // the reader past it.
    if (!name.empty())
        add(std::move(name), value.get());
}

bool CProperties::writeXml(IXMLWriter* writer,
                           bool writeHeader,
                           const core::stringw& elementName,
                           bool writeEnclosingElement) const {
    if (!writer)
        return false;
    if (writeHeader)
        writer->writeXMLHeader();
    const wchar_t* name = chosenName(elementName);
    if (writeEnclosingElement) {
        writer->writeElement(name);
        writer->writeLineBreak();
    }
    // Taken before the guard below counts this container, so that writing stops at the same level
    // as reading.
    const bool tooDeep = NestingGuard::tooDeep();
    if (tooDeep)
        core::log(ELL_WARNING, L"Properties nested deeper than %u levels not written", MaxNestingDepth);
    NestingGuard nested;
    for (const SPropertyEntry* entry : Entries) {
        // Entries whose value is null are left out, so an element of unknown type that was read in
        // does not come back when the set is saved.
        if (tooDeep || !entry->value)
            continue;
        entry->value->writeXml(writer, entry->name);
        writer->writeLineBreak();
    }
    if (writeEnclosingElement) {
        writer->writeClosingTag(name);
        writer->writeLineBreak();
    }
    // Past the limit the enclosing element has still been written, if asked for, but holds no
    // entries.
    return !tooDeep;
}

} // namespace qen
