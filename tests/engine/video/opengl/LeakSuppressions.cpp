// What the leak checker of a sanitizer build (QEN_SANITIZE) leaves out in
// this test program: allocations that the system's libraries keep on purpose.
// Unused in other builds.

extern "C" const char* __lsan_default_suppressions();

extern "C" const char* __lsan_default_suppressions() {
    // Mesa's software OpenGL driver keeps its copy of the last ARB program
    // error text until the next error replaces it.
    return "leak:swrast_dri.so\n";
}
