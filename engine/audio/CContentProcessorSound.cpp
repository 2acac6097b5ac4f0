/*
 * Turns sound files into content through the current audio driver and follows that driver's coming
 * and going by events. While no driver is held, load returns null; the creation event makes
 * loading work again.
 */
#include "audio/CContentProcessorSound.h"

#include "audio/IAudioDriver.h"
#include "audio/ISound.h"
#include "content/CContentManager.h"

namespace qen {

CContentProcessorSound::CContentProcessorSound(IAudioDriver* driver) {
    Driver.share(driver);
    addCategories(EEC_DRIVER);
}

CContentProcessorSound::~CContentProcessorSound() = default;

u32 CContentProcessorSound::getContentType() const { return ECT_SOUND; }

IContent* CContentProcessorSound::load(IContentManager*, IReadFile* file, const SContentKey& key) {
    return Driver ? Driver->createSound(file, key) : nullptr;
}

// Acts on the audio removing event alone. Each cached pointer stands for one reference, which is
// given up here, so a sound held elsewhere outlives the cache entry.
void CContentProcessorSound::onContentsEvent(CEvent* event, core::map<s32, IContent*>& contents) {
    if (!event || event->getTypeId() != EET_SYSTEM_DRIVER_AUDIO_REMOVING)
        return;
    // Emptied before the releases: a sound's destruction may reach the cache.
    core::map<s32, IContent*> dropped;
    dropped.swap(contents);
    for (auto it = dropped.getIterator(); !it.atEnd(); ++it)
        it->getValue()->releaseRef();
}

bool CContentProcessorSound::onAudioDriverDestroyed(CEventSystemDriverAudioRemoving*) {
    Driver = nullptr;
    return false;
}

bool CContentProcessorSound::onAudioDriverCreated(CEventSystemDriverAudioCreated* event) {
    Driver.share(event->driver);
    return false;
}

// The checked casts turn a missing or different manager or processor into null. The returned
// pointer carries no reference for the caller.
IAudioDriver* CContentProcessorSound::findDriver(IContentManager* manager) {
    auto* contents = dynamic_cast<CContentManager*>(manager);
    IContentProcessorsManager* processors = contents ? contents->getProcessorsManager() : nullptr;
    auto* sounds = processors ? dynamic_cast<CContentProcessorSound*>(processors->findProcessor(ECT_SOUND)) : nullptr;
    return sounds ? sounds->getAudioDriver() : nullptr;
}

} // namespace qen
