/*
 * Keeps one program-wide record of links, unset until the setter replaces it whole.
 */
#include "device/VideoLinks.h"

namespace qen {

namespace {

SVideoLinks& links() {
    static SVideoLinks current;
    return current;
}

} // namespace

void setVideoLinks(const SVideoLinks& newLinks) { links() = newLinks; }

const SVideoLinks& getVideoLinks() { return links(); }

} // namespace qen
