#pragma once

#include "content/SContentKey.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"

namespace qen {

class BaseEmitter;

// Turns a particle emitter's type name, as particle files write it, into a
// new emitter. One of the engine services (registerContentNodeServices); it
// starts with the engine's kinds, "PointEmitter" and "RectangleEmitter",
// and others may be added. Lookup is a map walk per creation. Main thread
// only.
class CEmitterFactory : public IEventHandler {
public:
    // Makes a new emitter carrying the key, one reference for the caller.
    typedef BaseEmitter* (*EmitterCreator)(const SContentKey& key);

    // Registers the engine's emitter kinds.
    CEmitterFactory();
    ~CEmitterFactory() override = default;

    CEmitterFactory(const CEmitterFactory&) = delete;
    CEmitterFactory& operator=(const CEmitterFactory&) = delete;

    // Adds the pair; a name registered already keeps its first creator
    // (false then, and for a null creator).
    bool registerEmitter(const core::stringw& typeName, EmitterCreator creator);

    // A new emitter of the type registered under exactly that name (case
    // included), or null when none is.
    BaseEmitter* createEmitter(const core::stringw& typeName, const SContentKey& key) const;

    bool isRegistered(const core::stringw& typeName) const;

private:
    core::map<core::stringw, EmitterCreator> Creators;
};

} // namespace qen
