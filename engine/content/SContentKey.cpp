/*
 * Interns a name into an id on construction and resolves it back on request; equal names share one
 * id.
 */
#include "content/SContentKey.h"

#include "content/CWideNameRegistry.h"

namespace qen {

SContentKey::SContentKey(CContentManager* contentManager, const core::stringw& name)
    : manager(contentManager), nameId(CWideNameRegistry::getInstance()->intern(name)) {}

const core::stringw& SContentKey::getName() const { return CWideNameRegistry::getInstance()->getName(nameId); }

} // namespace qen
