#pragma once

#include "scene/ControlNode.h"

namespace qen {

// The common base of progress bars: a value between a minimum and a maximum.
// Not created by name.
class BaseProgressBarNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(BaseProgressBarNode, ControlNode, 16, L"BaseProgressBarNode")
    // Abstract: no copy of it is ever made.
    ::qen::BaseNode* cloneNode(::qen::BaseNode* = nullptr, ::qen::SceneManager* = nullptr) const override {
        return nullptr;
    }

public:
    explicit BaseProgressBarNode(const SContentKey& key = SContentKey(),
                                 BaseNode* parent = nullptr,
                                 SceneManager* manager = nullptr);
};

} // namespace qen
