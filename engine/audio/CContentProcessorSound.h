#pragma once

#include "audio/IAudioDriver.h"
#include "content/IContentProcessor.h"
#include "core/refptr.h"

namespace qen {

// Loads sound files as content of type 'isnd' through the audio driver it
// holds (one reference), and keeps up with driver changes: it takes the new
// driver from the creation event and, when a driver goes, releases every
// cached sound, since sounds belong to the driver that made them. Handed its
// cached sounds after the other processors (event order 1).
class CContentProcessorSound : public IContentProcessor {
public:
    explicit CContentProcessorSound(IAudioDriver* driver);
    ~CContentProcessorSound() override;

    CContentProcessorSound(const CContentProcessorSound&) = delete;
    CContentProcessorSound& operator=(const CContentProcessorSound&) = delete;

    s32 getEventOrder() const override { return 1; }
    u32 getContentType() const override;
    // Null without a driver.
    IContent* load(IContentManager* manager, IReadFile* file, const SContentKey& key) override;
    // Sounds are not written.
    bool save(IContentManager*, IContent*, IWriteFile*, void*) override { return false; }
    void onContentsEvent(CEvent* event, core::map<s32, IContent*>& contents) override;

    bool onAudioDriverDestroyed(CEventSystemDriverAudioRemoving* event) override;
    bool onAudioDriverCreated(CEventSystemDriverAudioCreated* event) override;

    IAudioDriver* getAudioDriver() const { return Driver.get(); }

    // The driver of the sound processor behind a content manager; null when
    // there is none. Sound cues read their streaming rules against it.
    static IAudioDriver* findDriver(IContentManager* manager);

private:
    core::refptr<IAudioDriver> Driver;
};

} // namespace qen
