#pragma once

#include "core/Types.h"

namespace qen {

class CProperties;
class PropertyContainer;

// Saving and loading an object's attributes through a property container:
// what scene files, templates and saved states store. The base does nothing
// either way; nodes write their own keys, which need not match their table
// rows. Classes whose saved attributes are exactly their table rows state
// QEN_EXCHANGE_BY_TABLE() in their reflection block. No state of its own.
class AttributeExchanger {
public:
    // Puts the object's attributes into `out`.
    virtual void writeProperties(CProperties& out) const;
    // Takes the object's attributes from `in`; absent names keep their value.
    virtual void readProperties(const CProperties& in);

    virtual ~AttributeExchanger() = default;
};

// Writes (with CProperties::set) each row of the object's table whose value
// differs from the same row on `defaults`, a freshly constructed object of
// the same class; returns how many were written. Rows whose getter gives
// null are skipped.
u32 writeChangedProperties(const PropertyContainer& object, const PropertyContainer& defaults, CProperties& out);

// Calls the setter of each row whose name `in` holds, with that value (a
// value of the wrong class or null gives the row's zero value); returns how
// many rows were set. Rows before `firstRow` are passed over, so that a
// class whose parent reads its own keys by hand reads only its own rows.
u32 readPresentProperties(PropertyContainer& object, const CProperties& in, u32 firstRow = 0);

// One default-constructed T, built on first use and kept until exit: the
// defaults writeChangedProperties compares with. Only for classes whose
// default constructor touches nothing outside the object.
template <typename T>
const T& defaultInstance() {
    static const T instance{};
    return instance;
}

} // namespace qen

// writeProperties/readProperties through the class's property table,
// saving only what differs from a default-constructed object of the class.
// Every class of such a chain states it, so that each compares with its own
// defaults (a derived class may start from other values than its parent).
#define QEN_EXCHANGE_BY_TABLE()                                                                                        \
    void writeProperties(::qen::CProperties& out) const override {                                                     \
        ::qen::writeChangedProperties(*this, ::qen::defaultInstance<Self>(), out);                                     \
    }                                                                                                                  \
    void readProperties(const ::qen::CProperties& in) override { ::qen::readPresentProperties(*this, in); }
