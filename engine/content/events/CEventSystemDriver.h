#pragma once

#include "core/events/CEvent.h"

namespace qen {

class IVideoDriver;
class IAudioDriver;

// Family of the driver change announcements (category EEC_DRIVER). A driver
// replacement is announced as "removing", then, when the new driver could be
// made, "created": receivers drop driver resources on the first and rebuild
// them from the second's payload.
class CEventSystemDriver : public CEvent {
public:
    static constexpr u32 StaticTypeId = EET_SYSTEM_DRIVER;

protected:
    CEventSystemDriver() : CEvent(EEC_DRIVER) {}
};

// Sent before the video driver is released. Carries no driver.
class CEventSystemDriverVideoRemoving : public CEventSystemDriver {
    QEN_EVENT_REFLECTION(EET_SYSTEM_DRIVER_VIDEO_REMOVING, EET_SYSTEM_DRIVER)
};

// Sent after a video driver was created; the driver is not owned by the event.
class CEventSystemDriverVideoCreated : public CEventSystemDriver {
    QEN_EVENT_REFLECTION(EET_SYSTEM_DRIVER_VIDEO_CREATED, EET_SYSTEM_DRIVER)

    explicit CEventSystemDriverVideoCreated(IVideoDriver* newDriver) : driver(newDriver) {}

    IVideoDriver* driver;
};

// Sent before the audio driver is released. Carries no driver.
class CEventSystemDriverAudioRemoving : public CEventSystemDriver {
    QEN_EVENT_REFLECTION(EET_SYSTEM_DRIVER_AUDIO_REMOVING, EET_SYSTEM_DRIVER)
};

// Sent after an audio driver was created; the driver is not owned by the event.
class CEventSystemDriverAudioCreated : public CEventSystemDriver {
    QEN_EVENT_REFLECTION(EET_SYSTEM_DRIVER_AUDIO_CREATED, EET_SYSTEM_DRIVER)

    explicit CEventSystemDriverAudioCreated(IAudioDriver* newDriver) : driver(newDriver) {}

    IAudioDriver* driver;
};

} // namespace qen
