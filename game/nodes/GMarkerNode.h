#pragma once

#include "core/math/Color.h"
#include "scene/ControlNode.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

// A small fixed-size control that marks a point of a scene: an 18 x 18 node
// pivoted on its centre, showing the template "CenterMarker" whose child
// "Marker" is kept at that centre in the marker's colour. It is never hit
// and starts hidden. Its table and its saved properties are BaseNode's
// alone; the control's are still read from files. Watches its "Marker"
// child without a reference.
class GMarkerNode : public ControlNode {
    QEN_REFLECTIVE_CLASS(GMarkerNode,
                         ControlNode,
                         2028,
                         L"GMarkerNode",
                         QEN_PROPERTY_REMOVED("DefaultFocusObject"),
                         QEN_PROPERTY_REMOVED("NavLeftObjectName"),
                         QEN_PROPERTY_REMOVED("NavRightObjectName"),
                         QEN_PROPERTY_REMOVED("NavDownObjectName"),
                         QEN_PROPERTY_REMOVED("NavUpObjectName"),
                         QEN_PROPERTY_REMOVED("TemplateName"),
                         QEN_PROPERTY_REMOVED("Enabled"),
                         QEN_PROPERTY_REMOVED("PressMode"),
                         QEN_PROPERTY_REMOVED("WantFocus"),
                         QEN_PROPERTY_REMOVED("IsFocusOnHover"),
                         QEN_PROPERTY_REMOVED("HoverTrack"))
    QEN_NODE_CLONE(GMarkerNode)

public:
    // The marker's fixed size and its centre, where the pivot and the
    // "Marker" child sit.
    static constexpr f32 kSize = 18.f;
    static constexpr f32 kCenter = 9.f;
    static constexpr f32 kDepth = 100.f;

    explicit GMarkerNode(const SContentKey& key = SContentKey(),
                         BaseNode* parent = nullptr,
                         SceneManager* manager = nullptr);
    ~GMarkerNode() override;

    // Not hittable, the fixed size and pivot.
    void onLoaded() override;
    // Always the marker's own template, whatever TemplateName the control
    // was given; then binds "Marker".
    void applyTemplate() override;
    // Puts back the fixed size and pivot and the marker's look and place.
    void updateAbsoluteTransform() override;
    void writeProperties(CProperties& out) const override;
    void copyValuesFrom(const BaseNode* source) override;

    SNameId getMarkerTemplateName() const { return MarkerTemplateName; }
    // Stores the name and applies it at once.
    void setMarkerTemplateName(SNameId name);
    bool isMarkerShown() const { return MarkerShown; }
    void setMarkerShown(bool shown);
    core::color getMarkerColor() const { return MarkerColor; }
    void setMarkerColor(core::color color) { MarkerColor = color; }
    // The template's "Marker" child; null before a template was applied.
    BaseNode* getMarker() const { return Marker.get(); }

private:
    void placeFixedFrame();

    SNameId MarkerTemplateName;
    bool MarkerShown = true;
    core::color MarkerColor;
    NodeWatchPtr<BaseNode> Marker;
};

} // namespace qen
