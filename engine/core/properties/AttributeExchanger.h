#pragma once

#include "core/Types.h"
#include "core/properties/PropertyContainer.h"

#include <type_traits>

namespace qen {

class CProperties;

// Saving and loading an object's attributes through a property container:
// what scene files, templates and saved states store. The base does nothing
// either way; classes whose saved keys differ from their table rows write
// their own. Classes whose saved attributes are exactly their table rows
// state QEN_EXCHANGE_BY_TABLE() in their reflection block, and each row
// saves itself against the default it states. No state of its own.
class AttributeExchanger {
public:
    // Puts the object's attributes into `out`.
    virtual void writeProperties(CProperties& out) const;
    // Takes the object's attributes from `in`; absent names keep their value.
    virtual void readProperties(const CProperties& in);

    virtual ~AttributeExchanger() = default;
};

// The entries of a property set matched to the rows of a table, in one pass
// over the entries: for every row, the position of the entry of its name
// (the last one when the set holds the name twice). Matched entries are
// marked used, and those whose value the row's setter cannot read (of
// another class, or null) marked of the wrong class.
class SPropertyMatches {
public:
    SPropertyMatches(const PropertyTable& table, const CProperties& in);
    ~SPropertyMatches();
    SPropertyMatches(const SPropertyMatches&) = delete;
    SPropertyMatches& operator=(const SPropertyMatches&) = delete;

    // The value of the entry matched to row `row` (null for a value the set
    // could not make); false, leaving `value` alone, when none matched.
    bool find(u32 row, const IPropertyData*& value) const;

    // The entry matched to `row` read as a T by the property value rules (a
    // value of another class gives T's zero value); false, leaving `out`
    // alone, when none matched.
    template <typename T>
    bool read(u32 row, T& out) const {
        const IPropertyData* value = nullptr;
        if (!find(row, value))
            return false;
        out = PropertyValueTraits<T>::read(value);
        return true;
    }

    // True when some entry matched no row: only then are keys that have no
    // row worth looking up by name.
    bool hasUnmatched() const { return Matched < EntryCount; }

    const PropertyTable& table() const { return Table; }
    const CProperties& source() const { return In; }

private:
    static constexpr u32 kInlineRows = 64;

    const PropertyTable& Table;
    const CProperties& In;
    u32 EntryCount;
    u32 Matched = 0;
    // Entry position + 1 per row, 0 for none: inline for the usual tables.
    u32 InlineSlots[kInlineRows];
    u32* Slots;
};

// Writes (with CProperties::set) each row brought by the class at `depth`
// that the table saves and whose value differs from the row's default (or
// that is always written), in table order; returns how many were written.
u32 writeTableProperties(const PropertyContainer& object, u32 depth, CProperties& out);

// Calls the setter of every row the table reads that has a matched entry,
// in table order; returns how many rows were set.
u32 applyTableProperties(PropertyContainer& object, const SPropertyMatches& matches);

// Both steps of reading at once: one pass over `in`, then the setters.
u32 readTableProperties(PropertyContainer& object, const CProperties& in);

// Copies the rows brought by the class at `depth` that the table reads and
// writes, from `source` (an object of that class or below) through the
// getter and into `target` through the setter.
void copyTableValues(PropertyContainer& target, const PropertyContainer& source, u32 depth);

namespace detail {

// The parent's writeProperties when the parent is an exchanger.
template <typename Parent, typename Object>
void writeParentProperties(const Object& object, CProperties& out) {
    if constexpr (std::is_base_of<AttributeExchanger, Parent>::value)
        static_cast<const Parent&>(object).Parent::writeProperties(out);
}

} // namespace detail

} // namespace qen

// writeProperties/readProperties through the class's property table: the
// parent's attributes, then the rows this class brings, each saved only
// when it differs from the default its row states. Every class of such a
// chain states it; reading reads the whole chain's table rows in one pass.
// Nodes use QEN_NODE_EXCHANGE_BY_TABLE (scene/BaseNode.h) instead.
#define QEN_EXCHANGE_BY_TABLE()                                                                                        \
    using TableExchange = Self;                                                                                        \
    void writeProperties(::qen::CProperties& out) const override {                                                     \
        ::qen::detail::writeParentProperties<Super>(*this, out);                                                       \
        ::qen::writeTableProperties(*this, ReflectedDepth, out);                                                       \
    }                                                                                                                  \
    void readProperties(const ::qen::CProperties& in) override { ::qen::readTableProperties(*this, in); }
