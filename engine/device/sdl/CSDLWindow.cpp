/*
 * Wraps one SDL window together with the OpenGL context drawn into it. Creation runs in a fixed
 * order: the wanted format goes into SDL's global attributes, the window and then the context are
 * made from them, and the granted format is read back from the current context. An adopted window
 * is wrapped without a context, and destruction leaves it to its owner. The remaining methods pass
 * straight to SDL and rely on Window being valid for the object's whole life.
 */
#include "device/sdl/CSDLWindow.h"

#include "core/Log.h"
#include "device/sdl/SDLText.h"

#include <SDL.h>

namespace qen {

namespace {

// The context the OpenGL driver is written for: the fixed-function pipeline
// of a compatibility profile.
constexpr int ContextMajorVersion = 2;
constexpr int ContextMinorVersion = 1;

constexpr u32 TrueColorChannelBits = 8;
constexpr u32 TrueColorMinBits = 24;
constexpr u32 HighColorBits = 16;

// Red, green and blue sizes of a colour depth (5-6-5 for 16 bits, 5-5-5
// below); the platform grants at least these.
void setColorAttributes(u32 colorBits) {
    int red = 5, green = 5, blue = 5;
    // Depths of 24 and 32 both ask for 8 bits per channel, since alpha is requested separately; 15
    // stays at 5-5-5.
    if (colorBits >= TrueColorMinBits)
        red = green = blue = TrueColorChannelBits;
    else if (colorBits == HighColorBits)
        green = 6;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
}

void setFormatAttributes(const SOpenGLPixelFormat& format) {
    // The attributes are global to SDL and persist between windows, so the reset clears what an
    // earlier candidate left. SDL reads them when the window and context are made, so they must be
    // set before both.
    SDL_GL_ResetAttributes();
    setColorAttributes(format.colorBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, static_cast<int>(format.alphaBits));
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, static_cast<int>(format.depthBits));
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, static_cast<int>(format.stencilBits));
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, static_cast<int>(format.sampleBuffers));
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, static_cast<int>(format.samples));
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, ContextMajorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, ContextMinorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
}

u32 readAttribute(SDL_GLattr attribute) {
    int value = 0;
    // A failed query or a negative value counts as 0; cast directly, -1 would turn into
    // 4294967295.
    if (SDL_GL_GetAttribute(attribute, &value) != 0 || value < 0)
        return 0;
    return static_cast<u32>(value);
}

// What the current context got.
SOpenGLPixelFormat readGrantedFormat() {
    SOpenGLPixelFormat format;
    // The sum leaves alpha out: 8 bits in each channel gives 24, even when 32 was asked for.
    format.colorBits =
        readAttribute(SDL_GL_RED_SIZE) + readAttribute(SDL_GL_GREEN_SIZE) + readAttribute(SDL_GL_BLUE_SIZE);
    format.alphaBits = readAttribute(SDL_GL_ALPHA_SIZE);
    format.depthBits = readAttribute(SDL_GL_DEPTH_SIZE);
    format.stencilBits = readAttribute(SDL_GL_STENCIL_SIZE);
    format.sampleBuffers = readAttribute(SDL_GL_MULTISAMPLEBUFFERS);
    format.samples = readAttribute(SDL_GL_MULTISAMPLESAMPLES);
    format.doubleBuffer = readAttribute(SDL_GL_DOUBLEBUFFER) != 0;
    return format;
}

} // namespace

CSDLWindow::CSDLWindow(SDL_Window* window, void* context, bool adopted)
    : Window(window), Context(context), Adopted(adopted) {}

CSDLWindow* CSDLWindow::create(const core::stringw& title,
                               const core::size2di& size,
                               bool atDisplayOrigin,
                               const SOpenGLPixelFormat& format) {
    setFormatAttributes(format);
    const int position = atDisplayOrigin ? 0 : SDL_WINDOWPOS_CENTERED;
    SDL_Window* window = SDL_CreateWindow(
        toUtf8(title).c_str(), position, position, size.Width, size.Height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    // Failure here is an expected outcome while formats are being tried, hence the debug level and
    // the null result that lets the caller go on to the next.
    if (!window) {
        core::log(ELL_DEBUG, "No window with this pixel format: %s", SDL_GetError());
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        core::log(ELL_DEBUG, "No OpenGL context with this pixel format: %s", SDL_GetError());
        // No object owns the window yet, so it has to be destroyed by hand.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    CSDLWindow* result = new CSDLWindow(window, context, false);
    // The attributes are read from the current context, which SDL_GL_CreateContext has just made
    // this one.
    result->Granted = readGrantedFormat();
    return result;
}

CSDLWindow* CSDLWindow::adopt(SDL_Window* window) {
    if (!window)
        return nullptr;
    CSDLWindow* result = new CSDLWindow(window, nullptr, true);
    // This reads whichever context the owner has current; a query that fails gives 0.
    result->Granted = readGrantedFormat();
    return result;
}

CSDLWindow::~CSDLWindow() {
    // The context goes before the window it was made for. An adopted window has none, and the call
    // returns at once.
    deleteContext();
    if (!Adopted)
        SDL_DestroyWindow(Window);
}

u32 CSDLWindow::getId() const { return SDL_GetWindowID(Window); }

void CSDLWindow::setTitle(const core::stringw& title) {
    if (!Adopted)
        SDL_SetWindowTitle(Window, toUtf8(title).c_str());
}

core::recti CSDLWindow::getContentRect() const {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(Window, &x, &y);
    SDL_GetWindowSize(Window, &width, &height);
    // SDL gives a position and a size, the rectangle holds two corners: 800 by 600 at (100, 50)
    // becomes (100, 50) to (900, 650).
    return core::recti(x, y, x + width, y + height);
}

core::size2di CSDLWindow::getContentSize() const {
    int width = 0, height = 0;
    SDL_GetWindowSize(Window, &width, &height);
    return core::size2di(width, height);
}

void CSDLWindow::setContentSize(const core::size2di& size) { SDL_SetWindowSize(Window, size.Width, size.Height); }

void CSDLWindow::centre() { SDL_SetWindowPosition(Window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED); }

void CSDLWindow::bringToFront() {
    // Shown first, because a hidden window cannot be raised.
    SDL_ShowWindow(Window);
    SDL_RaiseWindow(Window);
}

void CSDLWindow::hide() { SDL_HideWindow(Window); }

void CSDLWindow::minimize() { SDL_MinimizeWindow(Window); }

bool CSDLWindow::isMinimized() const { return (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED) != 0; }

bool CSDLWindow::isHidden() const { return (SDL_GetWindowFlags(Window) & SDL_WINDOW_HIDDEN) != 0; }

bool CSDLWindow::setFullscreen(bool fullscreen) {
    // This mode covers the desktop at its present resolution and leaves the display mode alone; 0
    // returns to a plain window.
    if (SDL_SetWindowFullscreen(Window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        return true;
    core::log(ELL_ERROR, "Could not %s full screen: %s", fullscreen ? "enter" : "leave", SDL_GetError());
    return false;
}

// SDL's desktop full-screen flag contains this bit, so the test also finds the mode that
// setFullscreen enters.
bool CSDLWindow::isFullscreen() const { return (SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN) != 0; }

bool CSDLWindow::makeCurrent() { return Context && SDL_GL_MakeCurrent(Window, Context) == 0; }

// SDL applies the interval to the current context, not to this window, so the context must be
// current.
bool CSDLWindow::setSwapInterval(s32 interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

void CSDLWindow::swapBuffers() { SDL_GL_SwapWindow(Window); }

void* CSDLWindow::getProcAddress(const c8* name) const { return name ? SDL_GL_GetProcAddress(name) : nullptr; }

void CSDLWindow::deleteContext() {
    if (!Context)
        return;
    // Unbound only when it is the current one, so another window's context stays current.
    if (SDL_GL_GetCurrentContext() == Context)
        SDL_GL_MakeCurrent(Window, nullptr);
    SDL_GL_DeleteContext(Context);
    // Cleared so that a repeated call does nothing.
    Context = nullptr;
}

} // namespace qen
