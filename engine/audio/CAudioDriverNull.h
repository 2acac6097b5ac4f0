#pragma once

#include "audio/CAudioDriver.h"
#include "device/SQENDeviceParameters.h"

namespace qen {

// The silent driver: accepts every call, makes no sounds. Used when no
// sound output is wanted or none can be opened.
class CAudioDriverNull : public CAudioDriver {
public:
    CAudioDriverNull(const SQENAudioParameters& parameters, IFileSystem* fileSystem, CSoundDecoderRegistry* decoders);

    void setActive(bool) override {}
    bool isActive() const override { return false; }
    ISound* createSound(IReadFile*, const SContentKey&) override { return nullptr; }
    core::stringc getDescription() const override { return "Null audio device"; }
    bool onUpdateEvent(CEventSystemFlowUpdate*) override { return false; }
};

} // namespace qen
