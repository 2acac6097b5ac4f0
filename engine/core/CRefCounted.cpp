#include "core/CRefCounted.h"
