#pragma once

#include "core/threads/TimerClient.h"
#include "scene/BaseNode.h"

namespace qen {

// Shows the particles of a cloned emitter, moving, ageing, colouring and
// drawing them on its scene's scheduler.
// Ticked every kTickIntervalMs once attached to a scheduler.
class ParticleSystemNode : public BaseNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(ParticleSystemNode, BaseNode, 19, L"ParticleSystemNode")
    QEN_NODE_CLONE(ParticleSystemNode)

public:
    static constexpr u32 kTickIntervalMs = 30;

    explicit ParticleSystemNode(const SContentKey& key = SContentKey(),
                                BaseNode* parent = nullptr,
                                SceneManager* manager = nullptr);

    // Nothing to advance yet; stays attached.
    bool tick(u32 elapsed) override;
};

} // namespace qen
