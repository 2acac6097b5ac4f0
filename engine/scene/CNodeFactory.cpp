/*
 * Keeps creation functions under names in two separate maps, so one name can stand for a node and
 * an animator at once. Null functions are turned away on registration, and creation relies on
 * that: a function that is found gets called with no further test.
 */
#include "scene/CNodeFactory.h"

namespace qen {

namespace {

template <typename Creator>
bool addCreator(core::map<core::stringw, Creator>& creators, const core::stringw& typeName, Creator creator) {
    // The null test comes first, so a null creator leaves its name free for a later registration.
    return creator && creators.insert(typeName, creator).inserted;
}

} // namespace

bool CNodeFactory::registerNode(const core::stringw& typeName, NodeCreator creator) {
    return addCreator(NodeCreators, typeName, creator);
}

bool CNodeFactory::registerAnimator(const core::stringw& typeName, AnimatorCreator creator) {
    return addCreator(AnimatorCreators, typeName, creator);
}

BaseNode* CNodeFactory::createNode(const core::stringw& typeName, const SContentKey& key) const {
    const auto* found = NodeCreators.find(typeName);
    return found ? found->getValue()(key) : nullptr;
}

Animator* CNodeFactory::createAnimator(const core::stringw& typeName) const {
    const auto* found = AnimatorCreators.find(typeName);
    return found ? found->getValue()() : nullptr;
}

bool CNodeFactory::isNodeRegistered(const core::stringw& typeName) const {
    return NodeCreators.find(typeName) != nullptr;
}

bool CNodeFactory::isAnimatorRegistered(const core::stringw& typeName) const {
    return AnimatorCreators.find(typeName) != nullptr;
}

} // namespace qen
