#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "scene/Animator.h"

namespace qen {

// One state change: the state to enter, and the names of the descendants
// that enter it (none: the node's direct children, through the node).
struct SStateSetting {
    SNameId stateId;
    core::array<SNameId> children;
};

// Sends its node's children, or named descendants, into other states when it
// is applied. Like the set-properties animator it does nothing over time and
// never reports an end. Holds only ids; the nodes are looked up on apply.
class SetStatesAnimator : public Animator {
    QEN_REFLECT_CLASS(Animator, EAT_SET_STATES, L"SetStates")
    QEN_PROPERTY_TABLE(SetStatesAnimator, Animator)

    static constexpr u32 kInterval = 1;

    static Animator* create() { return new SetStatesAnimator(); }

    SetStatesAnimator();

    void apply(bool applyValues, f32 timeMs) override;
    f32 getElapsed() const override { return 0.f; }
    u32 getDuration() const override { return 0; }
    bool readXml(IXMLReader* reader, CContentManager* contentManager, const core::stringw& elementName) override;
    bool writeXml(IXMLWriter* writer, CContentManager* contentManager, const core::stringw& elementName) const override;
    Animator* clone(BaseNode* node, SceneManager* manager) const override;

    void writeProperties(CProperties& /*out*/) const override {}
    void readProperties(const CProperties& /*in*/) override {}

    // Entries whose state is empty are ignored when applied and written.
    void addEntry(const SStateSetting& entry) { entries.push_back(entry); }
    const core::array<SStateSetting>& getEntries() const { return entries; }

private:
    core::array<SStateSetting> entries;
};

} // namespace qen
