#pragma once

#include "core/Types.h"
#include "core/containers/NameTable.h"
#include "core/containers/String.h"

namespace qen {

// The process-wide table of interned narrow names. Each distinct name gets a
// 32-bit id the first time it is seen (1, 2, 3, ... in that order) and keeps
// it until process exit; the empty name is 0xFFFFFFFF and 0 is never issued.
// Interning costs one tree descent over the names (O(log n) string compares);
// id to name is a direct index. Not locked: one thread at a time.
// Built on first use and destroyed at exit, so it must not be reached from
// the destructors of other static objects.
class CNameRegistry {
public:
    // The id of the empty name; never given to any other name.
    static constexpr u32 EmptyNameId = 0xFFFFFFFFu;
    // Never issued: free for callers to mean "no name at all".
    static constexpr u32 InvalidId = 0;

    static CNameRegistry& instance();

    // The name's id, issuing the next one when the name is new.
    u32 getId(const core::stringc& name);

    // The name of an id, or the shared empty string when the id was never
    // issued. The reference stays valid until process exit.
    const core::stringc& getName(u32 id) const { return Names.getName(id); }

    // How many ids have been issued (the last id issued).
    u32 getCount() const { return Names.getCount(); }

    CNameRegistry(const CNameRegistry&) = delete;
    CNameRegistry& operator=(const CNameRegistry&) = delete;

private:
    CNameRegistry();
    ~CNameRegistry() = default;

    core::NameTable<core::stringc, u32, EmptyNameId> Names;
};

} // namespace qen
