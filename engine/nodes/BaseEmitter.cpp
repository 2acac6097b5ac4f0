#include "nodes/BaseEmitter.h"

#include "core/properties/CProperties.h"
#include "core/properties/IPropertyData.h"
#include "core/refptr.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"

namespace qen {

const wchar_t* const BaseEmitter::kEmitterElement = L"ParticleEmitter";
const wchar_t* const BaseEmitter::kTypeAttribute = L"Type";

namespace {

const wchar_t* const kPropertiesElement = L"Properties";

} // namespace

BaseEmitter::BaseEmitter(const SContentKey& key) : IContent(key) { setInterval(kEmitIntervalMs); }

BaseEmitter::~BaseEmitter() = default;

IContent* BaseEmitter::clone() {
    BaseEmitter* copy = new BaseEmitter(getContentKey());
    copy->copyBaseValuesFrom(this);
    return copy;
}

bool BaseEmitter::emit(u32) { return true; }

void BaseEmitter::copyBaseValuesFrom(const BaseEmitter* other) {
    if (!other)
        return;
    Name = other->Name;
}

void BaseEmitter::setNameFromValue(const IPropertyData* value) { Name = propertyValueToString(value); }

void BaseEmitter::writeProperties(CProperties& out) const {
    if (!Name.empty())
        out.setString("Name", Name);
}

void BaseEmitter::readProperties(const CProperties& in) {
    const s32 index = in.indexOf("Name");
    if (index >= 0)
        setNameFromValue(in.getValue(static_cast<u32>(index)));
}

void BaseEmitter::writeXml(IXMLWriter* writer) const {
    if (!writer)
        return;
    writer->writeElement(kEmitterElement, false, kTypeAttribute, getTypeName().c_str());
    writer->writeLineBreak();
    core::refptr<CProperties> saved(new CProperties(getContentKey().manager));
    writeProperties(*saved);
    if (saved->getCount() > 0)
        saved->writeXml(writer);
    writer->writeClosingTag(kEmitterElement);
    writer->writeLineBreak();
}

void BaseEmitter::readXml(IXMLReader* reader) {
    if (!reader)
        return;
    // An element written as <ParticleEmitter ... /> has nothing inside.
    if (reader->getNodeType() == EXNT_ELEMENT && reader->isEmptyElement() && reader->getNodeName() == kEmitterElement)
        return;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        if (type == EXNT_ELEMENT_END && reader->getNodeName() == kEmitterElement)
            return;
        if (type == EXNT_ELEMENT && reader->getNodeName() == kPropertiesElement) {
            core::refptr<CProperties> loaded(new CProperties(getContentKey().manager));
            if (loaded->readXml(reader))
                readProperties(*loaded);
        }
    }
}

} // namespace qen
