#pragma once

#include "core/CRefCounted.h"
#include "core/Types.h"
#include "core/refptr.h"

namespace qen {

class CObjectMap;
class CPropertyDataFactory;
class CRandomGenerator;

// The process-wide owner of the engine's registries and factories, so that
// any code can reach them without a device. Built on first use, torn down at
// process exit; each member is held by one reference, and a member that
// someone else still holds outlives the services.
//
// Most members belong to libraries above core, so core keeps them as plain
// CRefCounted slots. A higher library registers the creator of its slot once,
// explicitly from its own setup code (a static initialiser inside a static
// library would be dropped by the linker), and reaches its member through
// get<T>() or a typed accessor of its own:
//
//     CRefCounted* createNodeFactory() { return new CNodeFactory(); }
//     CEngineServices::registerCreator(CEngineServices::ESS_NODE_FACTORY, &createNodeFactory);
//     CNodeFactory* f = CEngineServices::instance()->get<CNodeFactory>(CEngineServices::ESS_NODE_FACTORY);
//
// A creator registered before the first access runs during construction, in
// slot order; one registered later runs at once. Either way each member is
// created exactly once. Creators must not call instance() themselves.
// Registration and the members are not locked: main thread only.
class CEngineServices {
public:
    // Slots in the order the members are created and, at exit, dropped.
    enum EServiceSlot : u32 {
        ESS_PROPERTY_DATA_FACTORY = 0,
        ESS_SOUND_DECODERS,
        ESS_DICTIONARY,
        ESS_OBJECT_MAP,
        ESS_IMAGE_CODECS,
        ESS_NODE_FACTORY,
        ESS_EMITTER_FACTORY,
        ESS_RANDOM_GENERATOR,
        ESS_COUNT
    };

    // Makes a new member carrying one reference, or null when it cannot.
    typedef CRefCounted* (*MemberCreator)();

    // The services, built on the first call (thread-safe). Null once they
    // have been destroyed at exit, rather than a pointer to a dead object.
    static CEngineServices* instance();

    // The services if they exist now, without building them.
    static CEngineServices* existingInstance();

    // Sets the creator of a slot. Registering the same creator again is
    // harmless; a different creator for a taken slot (core's own property
    // value factory, object map and random generator slots included) or a
    // slot out of range is refused (false).
    static bool registerCreator(EServiceSlot slot, MemberCreator creator);

    // The member of a slot, or null when no creator was registered for it or
    // the slot is out of range. No reference for the caller.
    CRefCounted* getMember(EServiceSlot slot) const;

    // The member of a slot as T, or null when absent or of another class.
    template <typename T>
    T* get(EServiceSlot slot) const {
        return dynamic_cast<T*>(getMember(slot));
    }

    // Core's own members, always present. No reference for the caller.
    CPropertyDataFactory* getPropertyDataFactory() const;
    CObjectMap* getObjectMap() const;
    CRandomGenerator* getRandomGenerator() const;

    CEngineServices(const CEngineServices&) = delete;
    CEngineServices& operator=(const CEngineServices&) = delete;

private:
    CEngineServices();
    ~CEngineServices();

    void createMember(EServiceSlot slot);

    core::refptr<CRefCounted> Members[ESS_COUNT];
};

} // namespace qen
