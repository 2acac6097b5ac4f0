// The screenshot test opens an OpenGL context through the device.
#include "support/SystemLibraryLeaks.h"
