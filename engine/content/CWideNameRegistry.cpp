#include "content/CWideNameRegistry.h"

namespace qen {

namespace {

// Room reserved in the reverse table up front: a game start loads a few
// hundred files before the first scene shows.
constexpr u32 InitialNameCapacity = 256;

} // namespace

CWideNameRegistry* CWideNameRegistry::getInstance() {
    static CWideNameRegistry registry;
    return &registry;
}

CWideNameRegistry::CWideNameRegistry() : Names(InitialNameCapacity) {}

s32 CWideNameRegistry::intern(const core::stringw& name) { return Names.getId(name); }

} // namespace qen
