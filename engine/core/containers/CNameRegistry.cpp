/*
 * Turns names into ids through one shared table and back again, so that an SNameId carries only a
 * number. Each conversion goes through the single registry instance, and the list parser builds on
 * the same constructors.
 */
#include "core/containers/CNameRegistry.h"

#include "core/containers/SNameId.h"

namespace qen {

namespace {

// Space to reserve in the reverse table up front: class statics intern a few
// hundred names before the first scene is read.
constexpr u32 InitialNameCapacity = 512;

bool isListSpace(c8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

CNameRegistry& CNameRegistry::instance() {
    static CNameRegistry registry;
    return registry;
}

CNameRegistry::CNameRegistry() : Names(InitialNameCapacity) {}

u32 CNameRegistry::getId(const core::stringc& name) { return Names.getId(name); }

SNameId::SNameId(const core::stringc& name) : Id(CNameRegistry::instance().getId(name)) {}

// A null pointer counts as the empty name and does not touch the registry.
SNameId::SNameId(const c8* name)
    : Id(name != nullptr ? CNameRegistry::instance().getId(core::stringc(name)) : CNameRegistry::EmptyNameId) {}

bool SNameId::isEmpty() const { return Id == CNameRegistry::EmptyNameId; }

const core::stringc& SNameId::getName() const { return CNameRegistry::instance().getName(Id); }

// Splits at semicolons and trims each piece. With skipEmpty false, "a; b;;c" gives a, b, a default
// id and c; "a;" gives a and a default id, and empty text gives one default id.
core::array<SNameId> parseNameIdList(const core::stringc& text, bool skipEmpty) {
    core::array<SNameId> ids;
    const c8* chars = text.c_str();
    const u32 length = text.size();
    u32 start = 0;
    for (;;) {
        u32 end = start;
        while (end < length && chars[end] != ';')
            ++end;

        u32 first = start;
        u32 last = end;
        while (first < last && isListSpace(chars[first]))
            ++first;
        while (last > first && isListSpace(chars[last - 1]))
            --last;

        if (first < last)
            ids.push_back(SNameId(core::stringc(chars + first, static_cast<s32>(last - first))));
        else if (!skipEmpty)
            ids.push_back(SNameId());

        // Tested after the piece is stored, so the text behind the last semicolon is handled too.
        if (end >= length)
            break;
        start = end + 1;
    }
    return ids;
}

} // namespace qen
