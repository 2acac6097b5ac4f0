/*
 * Turns a table of creator functions, shared by all managers, into a list of live processors, then
 * serves lookups and driver events from that list. The constructor reads the table once, so a
 * creator registered later reaches only managers made afterwards. Registration uses the type
 * lookup to keep one processor per type code. The driver handlers only replace the stored
 * pointers; processors get the event itself through the forwarding step.
 */
#include "content/CContentProcessorsManager.h"

#include "core/io/IFileSystem.h"

namespace qen {

namespace {

CContentProcessorsManager::ProcessorCreator ProcessorCreators[CContentProcessorsManager::EPS_COUNT] = {};

} // namespace

bool CContentProcessorsManager::registerProcessorCreator(EProcessorSlot slot, ProcessorCreator creator) {
    if (slot >= EPS_COUNT || !creator)
        return false;
    if (ProcessorCreators[slot] && ProcessorCreators[slot] != creator)
        return false;
    ProcessorCreators[slot] = creator;
    return true;
}

CContentProcessorsManager::CContentProcessorsManager(IVideoDriver* videoDriver,
                                                     IAudioDriver* audioDriver,
                                                     IFileSystem* fileSystem,
                                                     CNodeFactory* nodeFactory)
    : VideoDriver(videoDriver), AudioDriver(audioDriver), FileSystem(fileSystem), NodeFactory(nodeFactory) {
    if (FileSystem)
        FileSystem->grab();
    addCategories(EEC_DRIVER);
    // The services are already set by the initializer list, so a creator can read them from the
    // manager. It can also find processors of lower slots, but not of higher ones.
    for (ProcessorCreator creator : ProcessorCreators) {
        IContentProcessor* processor = creator ? creator(*this) : nullptr;
        if (!processor)
            continue;
        registerProcessor(processor);
        // The list took its own reference, so this drops the creator's. A processor refused for a
        // type code already taken has no list reference and loses its only one here.
        processor->releaseRef();
    }
}

CContentProcessorsManager::~CContentProcessorsManager() {
    for (IContentProcessor* processor : Processors)
        processor->releaseRef();
    Processors.clear();
    if (FileSystem)
        FileSystem->releaseRef();
}

const EventMap& CContentProcessorsManager::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&CContentProcessorsManager::onVideoDriverDestroyed>(),
                                  EventMap::row<&CContentProcessorsManager::onVideoDriverCreated>(),
                                  EventMap::row<&CContentProcessorsManager::onAudioDriverDestroyed>(),
                                  EventMap::row<&CContentProcessorsManager::onAudioDriverCreated>(),
                              });
    return map;
}

bool CContentProcessorsManager::forwardToChildren(u32, CEvent* event) {
    if (!event)
        return false;
    // By index, re-reading the size: a processor may register another.
    for (u32 i = 0; i < Processors.size(); ++i) {
        // The result of onEvent is ignored, so one processor cannot keep the event from those
        // after it.
        if (Processors[i]->wantsEvent(*event))
            Processors[i]->onEvent(event);
    }
    return false;
}

IContentProcessor* CContentProcessorsManager::findProcessor(u32 type) const {
    for (IContentProcessor* processor : Processors) {
        if (processor->getContentType() == type)
            return processor;
    }
    return nullptr;
}

void CContentProcessorsManager::registerProcessor(IContentProcessor* processor) {
    // The first processor of a type code wins; a later one is ignored without a grab, and the
    // caller gets no sign of it.
    if (!processor || findProcessor(processor->getContentType()))
        return;
    processor->grab();
    Processors.push_back(processor);
}

bool CContentProcessorsManager::onVideoDriverDestroyed(CEventSystemDriverVideoRemoving*) {
    // Stays null until a created event arrives, so users of the getter must expect null in
    // between.
    VideoDriver = nullptr;
    return false;
}

bool CContentProcessorsManager::onVideoDriverCreated(CEventSystemDriverVideoCreated* event) {
    VideoDriver = event->driver;
    return false;
}

bool CContentProcessorsManager::onAudioDriverDestroyed(CEventSystemDriverAudioRemoving*) {
    AudioDriver = nullptr;
    return false;
}

bool CContentProcessorsManager::onAudioDriverCreated(CEventSystemDriverAudioCreated* event) {
    AudioDriver = event->driver;
    return false;
}

} // namespace qen
