/*
 * Keeps named values in the order they were added, with a map from name to position beside the
 * list for lookup. The two must stay in step: entries are only appended or cleared all together,
 * so a stored position stays true. The typed setters build a value and pass through setNew to set,
 * which replaces the value of a known name or appends a new entry.
 */
#include "core/CProperties.h"

#include "core/CPropertyData.h"

namespace qen {

CProperties::CProperties(CContentManager* context) : Context(context) {}

CProperties::~CProperties() { clear(); }

// Adding a name twice keeps both entries, and the index then leads to the later one. Use set to
// replace a value instead.
void CProperties::add(const core::stringc& name, IPropertyData* value) {
    auto* entry = new SPropertyEntry{name, nullptr};
    // The entry takes a reference of its own here, so the caller keeps the one it came with.
    entry->value.share(value);
    Entries.push_back(entry);
    Index[name] = static_cast<s32>(Entries.size() - 1);
}

void CProperties::set(const core::stringc& name, IPropertyData* value) {
    const s32 index = indexOf(name);
    if (index < 0)
        add(name, value);
    else
        Entries[static_cast<u32>(index)]->value.share(value);
}

// A position past the end is ignored.
void CProperties::setAt(u32 index, IPropertyData* value) {
    if (index < Entries.size())
        Entries[index]->value.share(value);
}

// The result is empty both for an unknown name and for an entry that holds no value.
core::refptr<IPropertyData> CProperties::get(const core::stringc& name) const {
    core::refptr<IPropertyData> value;
    const s32 index = indexOf(name);
    if (index >= 0)
        value = Entries[static_cast<u32>(index)]->value;
    return value;
}

s32 CProperties::indexOf(const core::stringc& name) const {
    const auto* node = Index.find(name);
    return node ? node->getValue() : -1;
}

// The entries are owned raw pointers, so they are deleted before the list is emptied. The index
// goes too, or its positions would point past the end.
void CProperties::clear() {
    for (SPropertyEntry* entry : Entries)
        delete entry;
    Entries.clear();
    Index.clear();
}

CProperties* CProperties::clone() const {
    auto* copy = new CProperties(Context);
    // The positions can be copied as they are because the loop below appends the entries in the
    // same order.
    copy->Index = Index;
    copy->Entries.setCapacity(Entries.size());
    for (const SPropertyEntry* entry : Entries) {
        // The clone arrives with its one reference, which the entry adopts.
        IPropertyData* value = entry->value ? entry->value->clone() : nullptr;
        copy->Entries.push_back(new SPropertyEntry{entry->name, core::refptr<IPropertyData>(value)});
    }
    return copy;
}

// Takes over a freshly created value, which must not be null. It starts with one reference and the
// entry adds a second; releasing the first leaves the entry as the holder.
void CProperties::setNew(const core::stringc& name, IPropertyData* value) {
    set(name, value);
    value->releaseRef();
}

void CProperties::setStringW(const core::stringc& name, const core::stringw& value) {
    setNew(name, new CPropertyDataStringW(value));
}

void CProperties::setString(const core::stringc& name, const core::stringc& value) {
    setNew(name, new CPropertyDataString(value));
}

void CProperties::setInt(const core::stringc& name, s32 value) { setNew(name, new CPropertyDataInt(value)); }

void CProperties::setBool(const core::stringc& name, bool value) { setNew(name, new CPropertyDataBool(value)); }

void CProperties::setVector2d(const core::stringc& name, const core::vector2df& value) {
    setNew(name, new CPropertyDataVector2d(value));
}

void CProperties::setVector3d(const core::stringc& name, const core::vector3df& value) {
    setNew(name, new CPropertyDataVector3d(value));
}

void CProperties::setColor(const core::stringc& name, core::color value) {
    setNew(name, new CPropertyDataColor(value));
}

} // namespace qen
