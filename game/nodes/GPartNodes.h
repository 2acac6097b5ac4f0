#pragma once

#include "scene/BaseNode.h"
#include "scene/ControlNode.h"

namespace qen {

// How the game's nodes keep the part nodes they make themselves (sprites,
// copies of a template) and find the named parts a scene gives them.

// Makes `part` a part node of `owner`. Adopting a part node takes the
// reference the owner keeps; the caller's reference (the creation one) goes,
// so the part must not be used after the owner lets it go.
inline void adoptPartNode(BaseNode* owner, BaseNode* part) {
    part->setPartNode(true);
    part->setParent(owner);
    part->releaseRef();
}

// Takes an adopted part from its owner, drops the owner's reference and
// clears the owner's pointer to it.
template <class T>
void releasePartNode(T*& part) {
    part->setParent(nullptr);
    part->releaseRef();
    part = nullptr;
}

// The control's direct child named `name`, else, when `fromTemplate`, the
// template root's; null when neither has one.
inline BaseNode* findOwnOrTemplatePart(const ControlNode& control, SNameId name, bool fromTemplate) {
    BaseNode* part = control.findChildByName(name, 1);
    if (!part && fromTemplate && control.getTemplateRoot())
        part = control.getTemplateRoot()->findChildByName(name, 1);
    return part;
}

} // namespace qen
