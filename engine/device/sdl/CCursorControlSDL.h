#pragma once

#include "device/ICursor.h"

struct SDL_Cursor;
struct SDL_Window;

namespace qen {

// The pointer over the device's window. When the game hides the pointer to
// draw its own, the system cursor comes back whenever the pointer leaves
// the window or the application goes inactive (the device reports both
// through updateForPointer). A custom cursor made from the game's image is
// shown only inside the window; outside, the system arrow is used. The
// window is not owned; the device makes a new cursor control for every
// window and tells it when the window goes. Owns its custom cursor.
class CCursorControlSDL : public ICursor {
public:
    // The window may be null (no window: positions are screen positions).
    explicit CCursorControlSDL(SDL_Window* window);
    ~CCursorControlSDL() override;

    void setVisible(bool visible) override;
    bool isVisible() const override { return Visible; }
    // Warps the pointer there; the position is stored even when no pointer
    // can be moved (a display without one).
    void setPosition(const core::vector2di& position) override;
    core::vector2di getPosition() const override { return Position; }
    void update() override {}
    void setPointList(const core::array<core::vector2di>& points) override { Points = points; }
    const core::array<core::vector2di>& getPointList() const override { return Points; }
    // The previous custom cursor is dropped first. An image without pixels
    // leaves the arrow in place. A display without cursor images logs it
    // and keeps the arrow.
    void setCursorImage(CSoftwareImage* image, s32 hotX, s32 hotY) override;

    // --- Called by the device. ---

    // Whether the device is full screen.
    void setFullscreen(bool fullscreen) { Fullscreen = fullscreen; }
    bool isFullscreen() const { return Fullscreen; }
    // The window went away: the cursor no longer refers to it.
    void forgetWindow() { Window = nullptr; }
    // The pointer is at this window position, inside the window or not.
    void updateForPointer(const core::vector2di& position, bool outside);
    // Shows the custom cursor (true) or the system arrow (false); nothing
    // without a custom cursor or when already so.
    void setCustomCursorActive(bool active);
    bool isCustomCursorActive() const { return CustomActive; }
    bool hasCustomCursor() const { return Custom != nullptr; }

private:
    // Shows or hides the system cursor, only when it differs.
    static void showSystemCursor(bool show);
    bool isOutsideWindow(const core::vector2di& position) const;
    // Drops the custom cursor, if any, putting the arrow back when it was
    // the one shown.
    void freeCustomCursor();

    SDL_Window* Window;
    SDL_Cursor* Custom = nullptr;
    bool CustomActive = false;
    core::vector2di Position;
    core::array<core::vector2di> Points;
    bool Visible = true;
    bool Fullscreen = true;
};

} // namespace qen
