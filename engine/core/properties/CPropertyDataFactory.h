#pragma once

#include "core/CRefCounted.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"

namespace qen {

class CContentManager;
class IPropertyData;

// Makes a new empty value with one reference. Content-holding values keep the
// content manager they are given to resolve their text later; plain values
// ignore it.
typedef IPropertyData* (*PropertyDataCreator)(CContentManager* contentManager);

// Creates empty property values by type name ("int", "vector3d" ...) when a
// container reads them from XML. Core registers its own value classes in the
// constructor; libraries above core add theirs (the content-holding values)
// through registerType from their setup code. One factory per process, owned
// by the engine services. Lookup is O(log n) in the number of types.
class CPropertyDataFactory : public CRefCounted {
public:
    CPropertyDataFactory();

    // A new value of that type (one reference for the caller), or null when
    // the name is not registered. Names compare exactly, case-sensitive.
    IPropertyData* create(const core::stringw& typeName, CContentManager* contentManager) const;

    // Adds a creator; a name already present keeps its first creator (false),
    // and a null creator is refused (false).
    bool registerType(const core::stringw& typeName, PropertyDataCreator creator);

    bool isRegistered(const core::stringw& typeName) const;

private:
    core::map<core::stringw, PropertyDataCreator> Creators;
};

// The creator of a value class made from a content manager alone, as the
// content-holding values are.
template <class T>
IPropertyData* createPropertyValueWithManager(CContentManager* contentManager) {
    return new T(contentManager);
}

// Adds a value type to the engine services' factory, for the libraries above
// core that bring value classes of their own; false when the name is taken
// already (harmless when it is the same type registered again) or the
// services are gone.
bool registerEnginePropertyType(const core::stringw& typeName, PropertyDataCreator creator);

} // namespace qen
