/*
 * Keeps one process-wide set of audio callbacks, built on first use with null pointers.
 */
#include "device/AudioLinks.h"

namespace qen {

namespace {

SAudioLinks& links() {
    static SAudioLinks current;
    return current;
}

} // namespace

void setAudioLinks(const SAudioLinks& newLinks) { links() = newLinks; }

const SAudioLinks& getAudioLinks() { return links(); }

} // namespace qen
