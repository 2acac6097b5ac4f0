// The scripted run opens the game window and its OpenGL context.
#include "support/SystemLibraryLeaks.h"
