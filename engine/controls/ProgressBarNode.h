#pragma once

#include "controls/BaseProgressBarNode.h"

namespace qen {

// A progress bar that fills its bar part in proportion to its value.
class ProgressBarNode : public BaseProgressBarNode {
    QEN_REFLECTIVE_CLASS(ProgressBarNode, BaseProgressBarNode, 17, L"ProgressBarNode")
    QEN_NODE_CLONE(ProgressBarNode)

public:
    explicit ProgressBarNode(const SContentKey& key = SContentKey(),
                             BaseNode* parent = nullptr,
                             SceneManager* manager = nullptr);
};

} // namespace qen
