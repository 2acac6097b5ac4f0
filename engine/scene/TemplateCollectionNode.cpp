/*
 * Indexes named template subtrees when the collection loads and clones them into other nodes on
 * request. The index owns a reference to each node it holds, taken in onLoaded and given back in
 * releaseTemplates, so lookups work only after onLoaded has run.
 */
#include "scene/TemplateCollectionNode.h"

#include "content/IContent.h"
#include "core/refptr.h"

namespace qen {

TemplateCollectionNode::TemplateCollectionNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {
    setContentFlags(ECF_SHARED);
}

TemplateCollectionNode::~TemplateCollectionNode() { releaseTemplates(); }

BaseNode* TemplateCollectionNode::create(const SContentKey& key) { return new TemplateCollectionNode(key); }

void TemplateCollectionNode::onLoaded() {
    for (BaseNode* child : getChildren()) {
        // A later child with a name already indexed gets no grab, so releaseTemplates drops
        // exactly the references taken here.
        if (Templates.insert(child->getName().getId(), child).inserted)
            child->grab();
    }
}

BaseNode* TemplateCollectionNode::findTemplate(SNameId templateId) const {
    const auto* found = Templates.find(templateId.getId());
    return found ? found->getValue() : nullptr;
}

bool TemplateCollectionNode::applyTemplate(SNameId templateId, BaseNode* target) {
    if (!target)
        return false;
    // The target may hold this collection: emptying it must not destroy us
    // while we still copy from our templates.
    grab();
    const core::refptr<TemplateCollectionNode> keepAlive(this);

    // A held copy: a stopped state may report to handlers that edit the tree.
    const core::array<BaseNode*> children = target->getChildren();
    // Every child is grabbed before the first is stopped, since a handler run for one child may
    // remove its siblings.
    for (BaseNode* child : children)
        child->grab();
    for (BaseNode* child : children)
        child->stopAllStates(false);
    for (BaseNode* child : children)
        child->releaseRef();
    target->stopAllStates(false);
    target->removeAllChildren();
    target->removeAllStates();

    // The target is already empty here, so an unknown name below returns false without restoring
    // its old content.
    if (templateId.isEmpty())
        return true;
    BaseNode* found = findTemplate(templateId);
    if (!found)
        return false;
    found->cloneChildrenAndStatesInto(target);
    target->setBounds(found->getBounds());
    return true;
}

void TemplateCollectionNode::releaseTemplates() {
    // The map stores raw pointers; clearing it alone would leak the references.
    for (auto it = Templates.getIterator(); !it.atEnd(); ++it)
        it->getValue()->releaseRef();
    Templates.clear();
}

} // namespace qen
