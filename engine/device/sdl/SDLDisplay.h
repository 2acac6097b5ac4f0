#pragma once

namespace qen {

struct SVideoMode;
class SVideoModeList;

// The main display's current mode, all zero without a display. Depth counts
// the bytes a pixel is stored in, so 8-bit channels give 32.
SVideoMode getDesktopMode();

// Adds every mode of the main display to the list and sets both desktop
// records to the current mode. Leaves the list alone without a display.
void readDisplayModes(SVideoModeList& list);

} // namespace qen
