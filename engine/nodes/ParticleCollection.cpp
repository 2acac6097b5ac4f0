/*
 * Loads and saves a set of named emitters, each held in a sorted map by one hand-counted
 * reference. readXml empties the map, then lets readEmitter create, fill, cache and add one
 * emitter per matching element. addEmitter and clear are the two places where the map's references
 * are taken and given back, so changes to the map must go through them.
 */
#include "nodes/ParticleCollection.h"

#include "content/CContentManager.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "nodes/BaseEmitter.h"
#include "nodes/CEmitterFactory.h"
#include "nodes/ContentNodeServices.h"

namespace qen {

namespace {

const wchar_t* const kCollectionElement = L"ParticleCollection";

} // namespace

ParticleCollection::ParticleCollection(const SContentKey& key) : IContent(key) { setContentFlags(ECF_NOT_CACHED); }

ParticleCollection::~ParticleCollection() { clear(); }

void ParticleCollection::addEmitter(BaseEmitter* emitter) {
    if (!emitter)
        return;
    // The reference is taken only when the name was free, so clear releases exactly what was
    // grabbed.
    if (Emitters.insert(emitter->getName(), emitter).inserted)
        emitter->grab();
}

void ParticleCollection::clear() {
    for (auto it = Emitters.getIterator(); !it.atEnd(); ++it)
        it->getValue()->releaseRef();
    Emitters.clear();
}

BaseEmitter* ParticleCollection::getEmitter(const core::stringc& name) const {
    const auto* found = Emitters.find(name);
    return found ? found->getValue() : nullptr;
}

void ParticleCollection::readXml(IXMLReader* reader) {
    // Comes before the checks, so a call without a reader or manager still empties the collection.
    clear();
    if (!reader || !getContentKey().manager)
        return;
    // Ends at the closing tag or, if that never comes, when the reader has no more nodes.
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        if (type == EXNT_ELEMENT_END && reader->getNodeName() == kCollectionElement)
            return;
        if (type == EXNT_ELEMENT && reader->getNodeName() == BaseEmitter::kEmitterElement)
            readEmitter(reader);
    }
}

void ParticleCollection::readEmitter(IXMLReader* reader) {
    CEmitterFactory* factory = getEmitterFactory();
    CContentManager* manager = getContentKey().manager;
    BaseEmitter* emitter = factory ? factory->createEmitter(reader->getAttributeValue(BaseEmitter::kTypeAttribute),
                                                            SContentKey(manager, core::stringw()))
                                   : nullptr;
    // An unknown type is passed over; its inner elements are met by the
    // caller's loop and ignored there.
    if (!emitter)
        return;
    emitter->readXml(reader);
    if (!emitter->getName().empty()) {
        manager->addToCache(SContentKey(manager, core::stringw(emitter->getName())), emitter);
        addEmitter(emitter);
    }
    // Gives back the reference from creation; a named emitter lives on through the one addEmitter
    // took.
    emitter->releaseRef();
}

void ParticleCollection::writeXml(IXMLWriter* writer) const {
    if (!writer)
        return;
    writer->writeElement(kCollectionElement);
    writer->writeLineBreak();
    for (auto it = Emitters.getConstIterator(); !it.atEnd(); ++it)
        it->getValue()->writeXml(writer);
    writer->writeClosingTag(kCollectionElement);
    writer->writeLineBreak();
}

} // namespace qen
