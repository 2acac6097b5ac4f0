#include "device/CWideNameRegistry.h"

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

CWideNameRegistry::CWideNameRegistry() {
    // The empty name is known from the start so that intern("") needs no
    // special case; it takes no place in the count.
    NameToId.insert(core::stringw(), EmptyNameId);
    IdToName.setCapacity(InitialNameCapacity);
}

CWideNameRegistry::~CWideNameRegistry() {
    IdToName.clear();
    NameToId.clear();
}

s32 CWideNameRegistry::intern(const core::stringw& name) {
    // One descent both finds a known name and places a new one.
    const auto result = NameToId.insert(name, Count + 1);
    if (!result.inserted)
        return result.node->getValue();
    ++Count;
    IdToName.push_back(&result.node->getKey());
    return Count;
}

} // namespace qen
