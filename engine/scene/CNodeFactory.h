#pragma once

#include "content/SContentKey.h"
#include "core/containers/Map.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"

namespace qen {

class Animator;
class BaseNode;

// Turns class names into new objects: nodes by the type names scene files
// write in "Type" and "ClassOverride", animators by the names state elements
// use. One of the engine services; the engine's node classes and animator
// kinds are registered when the services build it, the game adds its own
// classes at start-up. Wants no events. Each creation is one map walk over
// wide-string keys. Main thread only.
class CNodeFactory : public IEventHandler {
public:
    // A new node carrying the key, with no parent and no scene manager, one
    // reference for the caller.
    typedef BaseNode* (*NodeCreator)(const SContentKey& key);
    // A new animator, one reference for the caller.
    typedef Animator* (*AnimatorCreator)();

    CNodeFactory() = default;
    ~CNodeFactory() override = default;

    CNodeFactory(const CNodeFactory&) = delete;
    CNodeFactory& operator=(const CNodeFactory&) = delete;

    // Adds the pair unless the name is registered already: the first
    // registration of a name stays and later ones are ignored (false, as for
    // a null creator).
    bool registerNode(const core::stringw& typeName, NodeCreator creator);
    bool registerAnimator(const core::stringw& typeName, AnimatorCreator creator);

    // A new object of the class registered under exactly that name (case
    // included), or null when no class is.
    BaseNode* createNode(const core::stringw& typeName, const SContentKey& key) const;
    Animator* createAnimator(const core::stringw& typeName) const;

    bool isNodeRegistered(const core::stringw& typeName) const;
    bool isAnimatorRegistered(const core::stringw& typeName) const;

private:
    core::map<core::stringw, NodeCreator> NodeCreators;
    core::map<core::stringw, AnimatorCreator> AnimatorCreators;
};

} // namespace qen
