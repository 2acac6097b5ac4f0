#pragma once

#include "core/containers/Map.h"
#include "core/containers/SNameId.h"
#include "scene/BaseNode.h"

namespace qen {

// A node whose children are templates: named subtrees, with their states,
// that controls and message boxes copy into themselves. Loaded from a scene
// file like any tree and indexed by name in onLoaded; the content manager
// hands out the one loaded collection itself (ECF_SHARED) rather than a
// copy. Each template is held twice: as a child and by the index, one
// reference each. Lookups cost a map search; applying a template clones it.
class TemplateCollectionNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(TemplateCollectionNode, BaseNode, 22, L"TemplateCollectionNode")
    QEN_NODE_CLONE(TemplateCollectionNode)

public:
    explicit TemplateCollectionNode(const SContentKey& key = SContentKey(),
                                    BaseNode* parent = nullptr,
                                    SceneManager* manager = nullptr);
    ~TemplateCollectionNode() override;

    // The node factory's creator: a new collection with the key, no parent
    // and no scene manager, one reference for the caller.
    static BaseNode* create(const SContentKey& key);

    // Indexes the children by name; the first child of a name wins.
    void onLoaded() override;

    // The template of that name, or null. No reference for the caller.
    BaseNode* findTemplate(SNameId templateId) const;
    // Replaces the target's children and states with copies of the
    // template's and gives it the template's bounds; the target keeps its
    // own name, position, tint and other attributes. The empty name only
    // empties the target (true); an unknown name empties it too (false).
    // False for a null target, which is left alone.
    bool applyTemplate(SNameId templateId, BaseNode* target);

    u32 getTemplateCount() const { return Templates.size(); }

private:
    void releaseTemplates();

    // Template name id -> template node, one reference each.
    core::map<u32, BaseNode*> Templates;
};

} // namespace qen
