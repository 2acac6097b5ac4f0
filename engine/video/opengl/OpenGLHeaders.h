#pragma once

// The system's OpenGL headers. The driver calls OpenGL 1.1 directly; every
// later or extension entry point is resolved at run time (OpenGLEntryPoints.h),
// so no prototypes beyond 1.1 are asked for.
#include <GL/gl.h>
#include <GL/glext.h>
