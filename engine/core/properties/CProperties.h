#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Array.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"
#include "core/math/Color.h"
#include "core/math/Vector2d.h"
#include "core/math/Vector3d.h"
#include "core/properties/IPropertyData.h"
#include "core/refptr.h"

namespace qen {

class CContentManager;
class IXMLReader;
class IXMLWriter;

// One named value of a container. The value may be null (a type the factory
// did not know when the entry was read).
struct SPropertyEntry {
    core::stringc name;
    core::refptr<IPropertyData> value;
    // What readers made of the entry (EPropertyEntryMarks), for the
    // warnings of whoever handed the set to them.
    mutable u8 marks = 0;
};

enum EPropertyEntryMarks : u8 {
    // Looked up by name or matched to a table row.
    EPEM_USED = 1,
    // Read into an attribute of another value class (or null).
    EPEM_WRONG_CLASS = 2,
};

// An ordered set of named property values with an index from name to
// position, saved as one element with one child element per value:
//     <Properties>
//         <int Name="Count" Value="3" />
//     </Properties>
// It is what nodes, states and animators save their attributes into and
// load them from, and the device's store of global properties. Entries keep
// insertion order; a name added twice keeps both entries and the index points
// at the later one. Lookup by name is O(log n), by position O(1).
//
// The context is the content manager handed to the value factory for values
// read from XML, so that content-holding values can load what they name; it
// is not owned and may be null. Created with one reference; main thread only.
class CProperties : public CRefCounted {
public:
    explicit CProperties(CContentManager* context = nullptr);
    ~CProperties() override;

    CProperties(const CProperties&) = delete;
    CProperties& operator=(const CProperties&) = delete;

    // Appends an entry (the value grabbed; null allowed) and points the name
    // at it.
    void add(const core::stringc& name, IPropertyData* value);
    // The same, taking over the name's string.
    void add(core::stringc&& name, IPropertyData* value);
    // Replaces the value of the entry the name points at, else adds one.
    void set(const core::stringc& name, IPropertyData* value);
    // Replaces the value at a position; a position past the end is ignored.
    void setAt(u32 index, IPropertyData* value);

    // The value the name points at (a new reference), or null.
    core::refptr<IPropertyData> get(const core::stringc& name) const;
    // The position the name points at, -1 when absent. A found entry is
    // marked used.
    s32 indexOf(const core::stringc& name) const;

    // Reader marks (EPropertyEntryMarks) of the entry at a position; marking
    // leaves the values alone, so a reader of a const set may mark it.
    void markEntry(u32 index, u8 marks) const { Entries[index]->marks |= marks; }
    u8 getEntryMarks(u32 index) const { return Entries[index]->marks; }

    u32 getCount() const { return Entries.size(); }
    // Entry access by position; the position must be below getCount().
    const core::stringc& getName(u32 index) const { return Entries[index]->name; }
    IPropertyData* getValue(u32 index) const { return Entries[index]->value.get(); }

    void clear();

    // A deep copy (one reference): same context, every value cloned, null
    // values staying null.
    CProperties* clone() const;

    CContentManager* getContext() const { return Context; }

    // Each makes a new value of the matching class and stores it with set.
    void setStringW(const core::stringc& name, const core::stringw& value);
    void setString(const core::stringc& name, const core::stringc& value);
    void setInt(const core::stringc& name, s32 value);
    void setBool(const core::stringc& name, bool value);
    void setFloat(const core::stringc& name, f32 value);
    void setVector2d(const core::stringc& name, const core::vector2df& value);
    void setVector3d(const core::stringc& name, const core::vector3df& value);
    void setColor(const core::stringc& name, core::color value);

    // Element name used when none is given.
    static const wchar_t* const DefaultElementName;
    // Containers nested deeper than this inside one another are neither
    // read (their elements are passed over) nor written.
    static constexpr u32 MaxNestingDepth = 32;

    // Empties the container, then reads the entries of the element the reader
    // stands on (named `elementName`, "Properties" when empty) up to its end
    // tag. Elements of unknown types give entries with a null value; elements
    // without a "Name" give none; other nodes and stray end tags are passed
    // over. False without a reader, or when asked to check the element name
    // and it differs.
    bool readXml(IXMLReader* reader, bool checkElementName = true, const core::stringw& elementName = core::stringw());

    // Writes every entry with a value, each followed by a line break, inside
    // an element named `elementName` ("Properties" when empty) when asked,
    // after the XML header when asked. False without a writer.
    bool writeXml(IXMLWriter* writer,
                  bool writeHeader = false,
                  const core::stringw& elementName = core::stringw(),
                  bool writeEnclosingElement = true) const;

private:
    // Stores a new value and drops the creator's reference.
    void setNew(const core::stringc& name, IPropertyData* value);
    // Reads the entry element the reader stands on.
    void readEntry(IXMLReader* reader);

    CContentManager* Context;
    core::array<SPropertyEntry*> Entries;
    core::map<core::stringc, s32> Index;
};

} // namespace qen
