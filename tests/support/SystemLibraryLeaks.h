#pragma once

// What the leak checker of a sanitizer build (QEN_SANITIZE) leaves out in a
// test program that opens OpenGL contexts or SDL windows: allocations that the
// system's graphics libraries keep on purpose. Include this header in exactly
// one source file of such a test program; it does nothing in other builds.
//
// Mesa unloads its drivers when the last context or display goes, and the leak
// checker cannot name a library that is no longer mapped, so suppressions by
// library would miss them. The libraries are therefore loaded once more at
// start-up with RTLD_NODELETE, which keeps them mapped until the process ends.

#include <dlfcn.h>

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n"
           "leak:libX11.so\n"
           "leak:libdbus-1.so\n";
}

namespace qen::test {

inline bool keepGraphicsLibrariesMapped() {
    static const char* const libraries[] = {
        "libGL.so.1",
        "libGLX_mesa.so.0",
        "libEGL.so.1",
        "libEGL_mesa.so.0",
        "libgbm.so.1",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
    };
    for (const char* library : libraries)
        dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE); // a missing library is simply not kept
    return true;
}

// Runs before the first test.
inline const bool graphicsLibrariesKept = keepGraphicsLibrariesMapped();

} // namespace qen::test
