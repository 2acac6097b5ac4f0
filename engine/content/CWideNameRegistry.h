#pragma once

#include "core/Types.h"
#include "core/containers/NameTable.h"
#include "core/containers/String.h"

namespace qen {

// The process-wide table of interned wide names: content names, normally the
// full paths of the files contents came from. Each distinct name gets an id
// the first time it is seen (1, 2, 3, ... in that order) and keeps it until
// process exit; the empty name is -1. Names compare exactly, case included.
// Interning is one tree descent (O(log n) string compares); id to name is a
// direct index. Not locked: main thread only.
class CWideNameRegistry {
public:
    // The id of the empty name; never given to any other name.
    static constexpr s32 EmptyNameId = -1;

    // The registry, built on the first call and destroyed at process exit.
    static CWideNameRegistry* getInstance();

    // The name's id, registering the name first when it is new.
    s32 intern(const core::stringw& name);

    // The registered name of the id, or the shared empty string for an id
    // that was never issued. The reference stays valid until process exit.
    const core::stringw& getName(s32 id) const { return Names.getName(id); }

    // How many names were registered after construction (the last id issued).
    s32 getCount() const { return Names.getCount(); }

    CWideNameRegistry(const CWideNameRegistry&) = delete;
    CWideNameRegistry& operator=(const CWideNameRegistry&) = delete;

private:
    CWideNameRegistry();
    ~CWideNameRegistry() = default;

    core::NameTable<core::stringw, s32, EmptyNameId> Names;
};

} // namespace qen
