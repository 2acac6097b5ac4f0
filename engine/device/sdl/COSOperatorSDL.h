#pragma once

#include "device/IOSOperator.h"

namespace qen {

// The operating system as SDL and POSIX show it: the kernel's version, the
// clipboard as UTF-8 text and the clock's tick rate. Without SDL video the
// clipboard is empty and takes nothing. No state of its own.
class COSOperatorSDL : public IOSOperator {
public:
    // The version field of uname, one byte per character.
    core::stringw getOperatingSystemVersion() const override;
    void copyToClipboard(const core::stringw& text) const override;
    core::stringw getTextFromClipboard() const override;
    // The scheduler tick rate (sysconf's clock ticks per second).
    bool getClockRate(u32* rate) const override;
};

} // namespace qen
