// The OpenGL driver's tests open offscreen OpenGL contexts.
#include "support/SystemLibraryLeaks.h"
