/*
 * Appends a display mode not yet listed, then sorts again.
 */
#include "device/SVideoModeList.h"

namespace qen {

void SVideoModeList::addMode(const SVideoMode& mode) {
    if (Modes.linearSearch(mode) >= 0)
        return;
    Modes.push_back(mode);
    Modes.sort();
}

} // namespace qen
