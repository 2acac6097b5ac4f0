#pragma once

#include "content/IContentProcessor.h"

namespace qen {

class IVideoDriver;

// The base of the content processors that need the video driver: it holds
// the driver (one reference), drops it when the driver is being removed
// (EET_SYSTEM_DRIVER_VIDEO_REMOVING) and takes the new one (EET_SYSTEM_DRIVER_VIDEO_CREATED), so that the processor
// never uses a released driver. Wants driver events.
class CVideoContentProcessor : public IContentProcessor {
public:
    explicit CVideoContentProcessor(IVideoDriver* videoDriver);
    ~CVideoContentProcessor() override;

    CVideoContentProcessor(const CVideoContentProcessor&) = delete;
    CVideoContentProcessor& operator=(const CVideoContentProcessor&) = delete;

    bool onVideoDriverDestroyed(CEventSystemDriverVideoRemoving* event) override;
    bool onVideoDriverCreated(CEventSystemDriverVideoCreated* event) override;

    // Null between a driver's removal and the next one's creation.
    IVideoDriver* getVideoDriver() const { return VideoDriver; }

private:
    void setVideoDriver(IVideoDriver* driver);

    IVideoDriver* VideoDriver = nullptr;
};

} // namespace qen
