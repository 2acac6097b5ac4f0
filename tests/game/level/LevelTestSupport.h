#pragma once

// What the level world tests share: nodes added by name, a scene open in a
// scene manager of its own (engine/nodes/ContentNodesTestSupport.h), and
// the scene files of small levels built in memory.

#include "core/containers/SNameId.h"
#include "game/app/GResourceAmounts.h"
#include "scene/BaseNode.h"
#include "scene/TemplateCollectionNode.h"

#include "engine/nodes/ContentNodesTestSupport.h"

#include <initializer_list>
#include <utility>

namespace qen {
namespace test {

// A node of class T named `name` under the parent, which holds its only
// reference.
template <class T = BaseNode>
T* addNamed(BaseNode* parent, const char* name) {
    T* node = new T(SContentKey(), parent);
    node->setName(SNameId(name));
    node->releaseRef();
    return node;
}

// A resource map of the entries given.
inline GResourceAmounts amounts(std::initializer_list<std::pair<SNameId, s32>> entries) {
    GResourceAmounts result;
    for (const auto& entry : entries)
        result[entry.first] = entry.second;
    return result;
}

} // namespace test
} // namespace qen
