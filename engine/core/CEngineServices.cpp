#include "core/CEngineServices.h"

#include "core/CObjectMap.h"
#include "core/Log.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CPropertyDataFactory.h"

namespace qen {

namespace {

CRefCounted* createPropertyDataFactory() { return new CPropertyDataFactory(); }
CRefCounted* createObjectMap() { return new CObjectMap(); }
CRefCounted* createRandomGenerator() { return new CRandomGenerator(); }

// Plain constant-initialised storage: valid before any constructor has run and
// after the services are gone, so registration works at any time. Core's own
// members have their creators from the start.
CEngineServices::MemberCreator Creators[CEngineServices::ESS_COUNT] = {
    &createPropertyDataFactory,
    nullptr,
    nullptr,
    &createObjectMap,
    nullptr,
    nullptr,
    nullptr,
    &createRandomGenerator,
};
CEngineServices* CachedInstance = nullptr;
bool Destroyed = false;

// Rare setup mistakes of a higher library's registration.
void warn(const char* message, u32 slot) { core::log(ELL_WARNING, "%s (slot %u)", message, slot); }

} // namespace

CEngineServices* CEngineServices::instance() {
    if (CachedInstance)
        return CachedInstance;
    // After (or during) exit-time destruction the static is not built again:
    // hand out null rather than the address of a dead object.
    if (Destroyed)
        return nullptr;
    static CEngineServices services;
    CachedInstance = &services;
    return CachedInstance;
}

CEngineServices* CEngineServices::existingInstance() { return CachedInstance; }

bool CEngineServices::registerCreator(EServiceSlot slot, MemberCreator creator) {
    if (slot >= ESS_COUNT || !creator) {
        warn("Engine service creator refused: bad slot or no creator", slot);
        return false;
    }
    if (Creators[slot] == creator)
        return true;
    if (Creators[slot]) {
        warn("Engine service creator refused: slot already taken", slot);
        return false;
    }
    Creators[slot] = creator;
    if (CachedInstance)
        CachedInstance->createMember(slot);
    return true;
}

CRefCounted* CEngineServices::getMember(EServiceSlot slot) const {
    return slot < ESS_COUNT ? Members[slot].get() : nullptr;
}

CPropertyDataFactory* CEngineServices::getPropertyDataFactory() const {
    return get<CPropertyDataFactory>(ESS_PROPERTY_DATA_FACTORY);
}

CObjectMap* CEngineServices::getObjectMap() const { return get<CObjectMap>(ESS_OBJECT_MAP); }

CRandomGenerator* CEngineServices::getRandomGenerator() const { return get<CRandomGenerator>(ESS_RANDOM_GENERATOR); }

CEngineServices::CEngineServices() {
    for (u32 slot = 0; slot < ESS_COUNT; ++slot)
        createMember(static_cast<EServiceSlot>(slot));
}

CEngineServices::~CEngineServices() {
    Destroyed = true;
    if (CachedInstance == this)
        CachedInstance = nullptr;
    // Explicitly in slot order: an array's own destruction would run backwards.
    for (u32 slot = 0; slot < ESS_COUNT; ++slot)
        Members[slot] = nullptr;
}

void CEngineServices::createMember(EServiceSlot slot) {
    if (!Creators[slot] || Members[slot])
        return;
    Members[slot] = core::refptr<CRefCounted>(Creators[slot]());
    if (!Members[slot])
        warn("Engine service creator made no member", slot);
}

} // namespace qen
