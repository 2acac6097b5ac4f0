/*
 * Keeps one counted reference to the current video driver, exchanged through setVideoDriver by the
 * constructor, both driver events and the destructor.
 */
#include "video/CVideoContentProcessor.h"

#include "video/IVideoDriver.h"

namespace qen {

CVideoContentProcessor::CVideoContentProcessor(IVideoDriver* videoDriver) {
    setVideoDriver(videoDriver);
    addCategories(EEC_DRIVER);
}

CVideoContentProcessor::~CVideoContentProcessor() { setVideoDriver(nullptr); }

bool CVideoContentProcessor::onVideoDriverDestroyed(CEventSystemDriverVideoRemoving*) {
    setVideoDriver(nullptr);
    return false;
}

bool CVideoContentProcessor::onVideoDriverCreated(CEventSystemDriverVideoCreated* event) {
    setVideoDriver(event ? event->driver : nullptr);
    return false;
}

void CVideoContentProcessor::setVideoDriver(IVideoDriver* driver) {
    // Grabbing before releasing keeps the driver alive when the same one is set again.
    if (driver)
        driver->grab();
    if (VideoDriver)
        VideoDriver->releaseRef();
    VideoDriver = driver;
}

} // namespace qen
