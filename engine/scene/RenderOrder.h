#pragma once

#include "scene/BaseNode.h"

namespace qen {

// The draw order of a scene manager's frames. A frame's collected list is
// heap-sorted, unless it equals last frame's list entry for entry: the sort
// is deterministic, so that list would come out as last frame's order did,
// and a still scene is drawn without sorting again.
//
// The kept lists hold node pointers that may dangle once the frame is over;
// they are only compared, and the order is only handed out when every node
// in it was collected again this frame.
class RenderOrder {
public:
    // The entries of `collected` in draw order: ascending depth, equal
    // depths by texture, equal entries as the heap sort leaves them. May
    // exchange `collected`'s storage for kept storage; the caller empties it
    // after drawing either way.
    const RenderList& sort(RenderList& collected);

    // Forgets the kept order, for a list whose entries must be sorted anew.
    void clear();

    // True when the last call of sort handed out the kept order unsorted.
    bool reusedLastOrder() const { return Reused; }

private:
    static bool sameEntries(const RenderList& a, const RenderList& b);

    RenderList LastCollected;
    RenderList LastSorted;
    bool Reused = false;
};

} // namespace qen
