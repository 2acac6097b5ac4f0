#pragma once

#include "core/threads/TimerClient.h"
#include "scene/BaseNode.h"

namespace qen {

// Creates copies of named template nodes at a random rate as its own
// children, for effects made of whole nodes rather than of particles.
// Ticked every kTickIntervalMs once attached to a scheduler.
class SpawnerNode : public BaseNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(SpawnerNode, BaseNode, 21, L"SpawnerNode")
    QEN_NODE_CLONE(SpawnerNode)

public:
    static constexpr u32 kTickIntervalMs = 30;

    explicit SpawnerNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);

    // Nothing to advance yet; stays attached.
    bool tick(u32 elapsed) override;
};

} // namespace qen
