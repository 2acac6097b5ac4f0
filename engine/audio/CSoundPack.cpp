/*
 * Builds cues from the pack's XML and later offers them to a sound manager. Each cue's id comes
 * from its name through the shared name registry, so equal names in different packs give the same
 * id. The pack keeps the creating reference of each cue until it is destroyed.
 */
#include "audio/CSoundPack.h"

#include "audio/CSoundCue.h"
#include "audio/CSoundManager.h"
#include "core/Log.h"
#include "core/containers/CNameRegistry.h"
#include "core/xml/IXMLReader.h"

namespace qen {

CSoundPack::CSoundPack(const SContentKey& key) : IContent(key) { setContentFlags(ECF_SHARED); }

CSoundPack::~CSoundPack() {
    for (CSoundCue* cue : Cues)
        cue->releaseRef();
}

u32 CSoundPack::getContentType() const { return ECT_SOUND_PACK; }

void CSoundPack::readXml(IXMLReader* reader, IContentManager* contentManager) {
    if (!reader)
        return;
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        if (type == EXNT_ELEMENT_END && reader->getNodeName() == L"SoundPack")
            break;
        if (type != EXNT_ELEMENT || reader->getNodeName() != L"SoundCue")
            continue;
        // Names are narrow: each wide character keeps its low byte.
        const core::stringc name(reader->getAttributeValue(L"Name"));
        if (name.empty())
            core::log(ELL_WARNING, "Sound pack cue without a Name");
        auto* cue = new CSoundCue(CNameRegistry::instance().getId(name));
        cue->readXml(reader, contentManager);
        Cues.push_back(cue);
    }
}

void CSoundPack::registerCues(CSoundManager* manager) const {
    if (!manager)
        return;
    // A refused cue is passed over and the rest still register. If two packs both define "Click",
    // the one registered first stays in use.
    for (CSoundCue* cue : Cues)
        manager->registerCue(cue);
}

} // namespace qen
