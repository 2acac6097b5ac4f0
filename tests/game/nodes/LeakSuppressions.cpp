// The golden frame of the game's nodes opens an offscreen OpenGL context.
#include "support/SystemLibraryLeaks.h"
