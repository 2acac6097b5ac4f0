#pragma once

namespace qen {

// The process's hold on SDL's video and event subsystems, one per device.
// SDL counts its initialisations, so each device's session starts what it
// needs and ends only its own share: a second device in the same process
// starts from a clean SDL. Without a display the session falls back to the
// event subsystem alone, so a device without a window still polls events.
class CSDLSession {
public:
    CSDLSession();
    ~CSDLSession();

    CSDLSession(const CSDLSession&) = delete;
    CSDLSession& operator=(const CSDLSession&) = delete;

    // SDL's video subsystem is up: windows, displays, cursors, clipboard.
    bool hasVideo() const { return Video; }

    // Forgets the events still queued: they name windows of an earlier device.
    static void discardPendingEvents();

private:
    bool Video = false;
    bool Events = false;
};

} // namespace qen
