#pragma once

#include "core/containers/Array.h"
#include "core/properties/CProperties.h"
#include "core/refptr.h"
#include "scene/Animator.h"

namespace qen {

// Gives its node a fixed set of property values when it is applied, and
// nothing over time: on a scheduler it answers its first tick with stop and
// never reports an end. Owns its value set (one reference); values whose
// name the node's property table lacks are ignored.
class SetPropsAnimator : public Animator {
    QEN_REFLECT_CLASS(Animator, EAT_SET_PROPS, L"SetProps")
    QEN_PROPERTY_TABLE(SetPropsAnimator, Animator)

    // Applied animators act at once; the scheduler drops them after this.
    static constexpr u32 kInterval = 1;

    static Animator* create() { return new SetPropsAnimator(); }

    SetPropsAnimator();

    void bind(BaseNode* node) override;
    void apply(bool applyValues, f32 timeMs) override;
    f32 getElapsed() const override { return 0.f; }
    u32 getDuration() const override { return 0; }
    bool readXml(IXMLReader* reader, CContentManager* contentManager, const core::stringw& elementName) override;
    bool writeXml(IXMLWriter* writer, CContentManager* contentManager, const core::stringw& elementName) const override;
    Animator* clone(BaseNode* node, SceneManager* manager) const override;

    void writeProperties(CProperties& /*out*/) const override {}
    void readProperties(const CProperties& /*in*/) override {}

    // The values given to the node (never null).
    CProperties* getProperties() const { return properties.get(); }

private:
    core::array<s32> propertyIndex;
    core::refptr<CProperties> properties;
};

} // namespace qen
