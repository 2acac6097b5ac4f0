// The device's tests open SDL windows with OpenGL contexts.
#include "support/SystemLibraryLeaks.h"
