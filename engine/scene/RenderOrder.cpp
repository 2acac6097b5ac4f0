/*
 * Hands out a frame's render entries in draw order, sorting a copy and reusing that copy while the
 * next input matches the last entry for entry.
 */
#include "scene/RenderOrder.h"

namespace qen {

const RenderList& RenderOrder::sort(RenderList& collected) {
    Reused = sameEntries(collected, LastCollected);
    if (Reused)
        return LastSorted;
    // Copied element by element into kept storage: after the first frames
    // neither list allocates.
    LastSorted.set_used(0);
    for (const SRenderListEntry& entry : collected)
        LastSorted.push_back(entry);
    sortRenderList(LastSorted);
    // Must follow the copy: the unsorted input is kept for the next comparison, and the caller
    // gets the older list's storage back.
    LastCollected.swap(collected);
    return LastSorted;
}

void RenderOrder::clear() {
    LastCollected.set_used(0);
    LastSorted.set_used(0);
    Reused = false;
}

bool RenderOrder::sameEntries(const RenderList& a, const RenderList& b) {
    if (a.size() != b.size() || a.empty())
        return false;
    for (u32 i = 0; i < a.size(); ++i) {
        const SRenderListEntry& x = a[i];
        const SRenderListEntry& y = b[i];
        if (x.node != y.node || x.texture != y.texture || x.z != y.z)
            return false;
    }
    return true;
}

} // namespace qen
