#include "engine/device/sdl/SDLTestSupport.h"

#include "core/refptr.h"
#include "device/IOSOperator.h"
#include "device/sdl/CCursorControlSDL.h"
#include "video/CSoftwareImage.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <memory>

using namespace qen;
using namespace qen::testing_support;

namespace {

// What the X server shows as the pointer right now.
struct SShownCursor {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<u32> pixels;

    bool blank() const {
        for (u32 pixel : pixels) {
            if (pixel >> 24)
                return false;
        }
        return true;
    }
};

// The tests of what only a real X server has: cursors, the pointer and
// the system clipboard. They run under xvfb-run and are skipped elsewhere.
class CursorX11Test : public SDLDeviceFixture {
protected:
    void SetUp() override {
        if (!onX11Display())
            GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        SDLDeviceFixture::SetUp();
        Display = XOpenDisplay(nullptr);
        ASSERT_NE(Display, nullptr);
        ASSERT_TRUE(makeDevice(gameWindowParameters()));
        drainEvents();
        Cursor = Device->getCursorControlSDL();
        ASSERT_NE(Cursor, nullptr);
    }

    void TearDown() override {
        dropDevice();
        if (Display)
            XCloseDisplay(Display);
    }

    SShownCursor shownCursor() {
        XSync(Display, False);
        SShownCursor shown;
        XFixesCursorImage* image = XFixesGetCursorImage(Display);
        if (!image)
            return shown;
        shown.width = image->width;
        shown.height = image->height;
        shown.hotX = image->xhot;
        shown.hotY = image->yhot;
        for (int i = 0; i < image->width * image->height; ++i)
            shown.pixels.push_back(static_cast<u32>(image->pixels[i]));
        XFree(image);
        return shown;
    }

    // The cursor once the X server shows what `wanted` accepts: SDL talks to
    // the server on a connection of its own, so its requests may arrive
    // after ours. Gives up after a second with what is shown then.
    template <class Predicate>
    SShownCursor waitForCursor(Predicate wanted) {
        SShownCursor shown = shownCursor();
        for (int attempt = 0; attempt < 100 && !wanted(shown); ++attempt) {
            SDL_Delay(10);
            shown = shownCursor();
        }
        return shown;
    }

    // The pointer's position on the screen, from the X server itself.
    core::vector2di pointerOnScreen() {
        Window root, child;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        XQueryPointer(Display, DefaultRootWindow(Display), &root, &child, &rootX, &rootY, &x, &y, &buttons);
        return core::vector2di(rootX, rootY);
    }

    // Moves the pointer to a window position and lets the device see the
    // X events that follow.
    void movePointer(const core::vector2di& position) {
        Cursor->setPosition(position);
        SDL_Delay(20);
        drainEvents();
    }

    // Moves the pointer to a screen position, outside the window.
    void movePointerOnScreen(int x, int y) {
        XWarpPointer(Display, None, DefaultRootWindow(Display), 0, 0, 0, 0, x, y);
        XSync(Display, False);
        SDL_Delay(20);
        drainEvents();
    }

    bool systemCursorShown() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

    ::Display* Display = nullptr;
    CCursorControlSDL* Cursor = nullptr;
};

TEST_F(CursorX11Test, WarpsThePointerWithinTheWindow) {
    const core::recti window = Device->getWindow()->getContentRect();
    Journal.events.clear();
    movePointer(core::vector2di(100, 50));
    EXPECT_EQ(Cursor->getPosition(), core::vector2di(100, 50));
    EXPECT_EQ(pointerOnScreen(), core::vector2di(window.x1 + 100, window.y1 + 50));
    // The X server's motion comes back as the engine's mouse event.
    const std::vector<SSeenEvent> seen = Journal.input();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().type, u32(EET_MOUSE_INPUT_MOVE));
    EXPECT_EQ(seen.back().x, 100);
    EXPECT_EQ(seen.back().y, 50);
}

TEST_F(CursorX11Test, HiddenCursorComesBackOutsideTheWindowAndWhileInactive) {
    movePointer(core::vector2di(200, 200));
    Cursor->setVisible(false);
    Cursor->setVisible(false);
    EXPECT_FALSE(Cursor->isVisible());
    EXPECT_FALSE(systemCursorShown());
    EXPECT_TRUE(waitForCursor([](const SShownCursor& c) { return c.blank(); }).blank());

    movePointerOnScreen(5, 5);
    EXPECT_FALSE(Device->getInput().isMouseInside());
    EXPECT_TRUE(systemCursorShown());
    movePointer(core::vector2di(200, 200));
    EXPECT_TRUE(Device->getInput().isMouseInside());
    EXPECT_FALSE(systemCursorShown());

    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    Device->run();
    Device->run();
    EXPECT_TRUE(systemCursorShown());

    Cursor->setVisible(true);
    EXPECT_TRUE(systemCursorShown());
}

TEST_F(CursorX11Test, CursorImageShowsWithItsHotSpotInsideTheWindowOnly) {
    movePointer(core::vector2di(300, 300));
    const SShownCursor arrow = shownCursor();
    constexpr u32 Size = 8;
    std::vector<u32> pixels(Size * Size, 0xFFFF0000u);
    pixels[0] = 0x800000FFu;
    core::refptr<CSoftwareImage> image(
        CSoftwareImage::create(SContentKey(), ColorFormat::A8R8G8B8, core::size2du(Size, Size)));
    ASSERT_TRUE(image);
    std::memcpy(image->getData(), pixels.data(), pixels.size() * 4);
    Cursor->setCursorImage(image.get(), 2, 2);
    EXPECT_TRUE(Cursor->hasCustomCursor());

    const SShownCursor custom = waitForCursor([](const SShownCursor& c) { return c.hotX == 2; });
    EXPECT_EQ(custom.width, static_cast<int>(Size));
    EXPECT_EQ(custom.height, static_cast<int>(Size));
    EXPECT_EQ(custom.hotX, 2);
    EXPECT_EQ(custom.hotY, 2);
    // The engine's A8R8G8B8 words arrive as they were, without a byte swap.
    EXPECT_EQ(custom.pixels, pixels);

    movePointerOnScreen(5, 5);
    EXPECT_FALSE(Cursor->isCustomCursorActive());
    movePointer(core::vector2di(300, 300));
    EXPECT_TRUE(Cursor->isCustomCursorActive());
    EXPECT_EQ(waitForCursor([](const SShownCursor& c) { return c.hotX == 2; }).hotX, 2);

    // Images of other formats are converted first.
    core::refptr<CSoftwareImage> rgb(CSoftwareImage::create(SContentKey(), ColorFormat::R8G8B8, core::size2du(4, 4)));
    ASSERT_TRUE(rgb);
    std::memset(rgb->getData(), 0x40, rgb->getDataSize());
    Cursor->setCursorImage(rgb.get(), 1, 3);
    const SShownCursor converted = waitForCursor([](const SShownCursor& c) { return c.hotY == 3; });
    EXPECT_EQ(converted.width, 4);
    ASSERT_FALSE(converted.pixels.empty());
    EXPECT_EQ(converted.pixels[0], 0xFF404040u);

    Cursor->setCursorImage(nullptr, 0, 0);
    EXPECT_FALSE(Cursor->hasCustomCursor());
    const SShownCursor back = waitForCursor([&](const SShownCursor& c) { return c.pixels == arrow.pixels; });
    EXPECT_EQ(back.width, arrow.width);
    EXPECT_EQ(back.hotX, arrow.hotX);
    EXPECT_EQ(back.pixels, arrow.pixels);
}

TEST_F(CursorX11Test, ClipboardRoundTripsUnicodeText) {
    IOSOperator* os = Device->OSOperator;
    const core::stringw text(L"Gr\u00fc\u00dfe \U0001F600 \u20ac5");
    os->copyToClipboard(text);
    EXPECT_EQ(os->getTextFromClipboard(), text);
    os->copyToClipboard(core::stringw());
    EXPECT_EQ(os->getTextFromClipboard(), text);
}

} // namespace
