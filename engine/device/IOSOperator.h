#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/containers/String.h"

namespace qen {

// Questions about the operating system and the clipboard. Owned by the
// device, made at start-up. Main thread only.
class IOSOperator : public virtual CRefCounted {
public:
    // The kernel's version text.
    virtual core::stringw getOperatingSystemVersion() const = 0;
    // Puts the text on the clipboard; an empty text leaves it unchanged.
    virtual void copyToClipboard(const core::stringw& text) const = 0;
    // The clipboard's text; empty when it holds none.
    virtual core::stringw getTextFromClipboard() const = 0;
    // The system clock's tick frequency in Hz into `rate`; false, and `rate`
    // untouched, when the system does not tell.
    virtual bool getClockRate(u32* rate) const = 0;
    // A slot kept free for a later query; answers 0.
    virtual u32 getReserved() const { return 0; }
};

} // namespace qen
