#pragma once

#include "core/Types.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"

#include <cstddef>
#include <functional>

namespace qen {

// An interned narrow name: one 32-bit id from CNameRegistry. Copying and
// comparing cost what a u32 does; building one from text interns the text,
// which costs a registry lookup, so keep ids of literal names in statics
// (QEN_NAME_ID below). Ordered by id, not by text, so usable as a map key.
class SNameId {
public:
    // The empty name.
    SNameId() = default;

    explicit SNameId(const core::stringc& name);
    // A null text is taken as the empty name.
    explicit SNameId(const c8* name);

    // Wraps an id that came from the registry (or InvalidId) without a lookup.
    static SNameId fromId(u32 id) {
        SNameId result;
        result.Id = id;
        return result;
    }

    u32 getId() const { return Id; }
    bool isEmpty() const;
    const core::stringc& getName() const;

    bool operator==(const SNameId& other) const { return Id == other.Id; }
    bool operator!=(const SNameId& other) const { return Id != other.Id; }
    bool operator<(const SNameId& other) const { return Id < other.Id; }
    bool operator>(const SNameId& other) const { return Id > other.Id; }
    bool operator<=(const SNameId& other) const { return Id <= other.Id; }
    bool operator>=(const SNameId& other) const { return Id >= other.Id; }

private:
    u32 Id = 0xFFFFFFFFu;
};

// Splits `text` at ';', trims space, tab, line feed and carriage return off
// each piece and interns it. Empty pieces give the empty name unless
// `skipEmpty` is set; a trailing ';' makes one more (empty) piece, and an
// empty text is one empty piece.
core::array<SNameId> parseNameIdList(const core::stringc& text, bool skipEmpty);

} // namespace qen

namespace std {
template <>
struct hash<qen::SNameId> {
    size_t operator()(const qen::SNameId& name) const noexcept { return name.getId(); }
};
} // namespace std

// The id of a literal name, interned on the first pass through this line and
// read from a function-local static afterwards:
//     if (property == QEN_NAME_ID("Position")) ...
// Only string literals are accepted, so the static can never go stale.
#define QEN_NAME_ID(literal)                                                                                           \
    ([]() -> ::qen::SNameId {                                                                                          \
        static const ::qen::SNameId cachedNameId("" literal);                                                          \
        return cachedNameId;                                                                                           \
    }())
