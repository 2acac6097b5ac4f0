/*
 * Keeps a control locked to one template, size and pivot, whatever is set on it from outside.
 * Applying the template finds the child to watch, and each transform update pushes the stored
 * visibility, colour and position into that child. The setters can therefore be used before the
 * child exists.
 */
#include "game/nodes/GMarkerNode.h"

namespace qen {

GMarkerNode::GMarkerNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager), MarkerTemplateName(QEN_NAME_ID("CenterMarker")),
      MarkerColor(core::whiteColor()) {
    setTemplateName(MarkerTemplateName);
    setVisible(false);
}

GMarkerNode::~GMarkerNode() { Marker = nullptr; }

void GMarkerNode::placeFixedFrame() {
    setBounds(core::vector3df(kSize, kSize, kDepth));
    setPivotPoint(core::vector2df(kCenter, kCenter));
}

void GMarkerNode::onLoaded() {
    ControlNode::onLoaded();
    setCanBeHit(false);
    placeFixedFrame();
}

void GMarkerNode::setMarkerTemplateName(SNameId name) {
    // Must be stored first: applying the template compares against this member and would otherwise
    // put the old name back.
    MarkerTemplateName = name;
    setTemplateName(name);
}

void GMarkerNode::setMarkerShown(bool shown) {
    MarkerShown = shown;
    if (Marker)
        Marker->setVisible(shown);
}

void GMarkerNode::applyTemplate() {
    if (getTemplateName() != MarkerTemplateName) {
        // Storing the name applies the template again, through here.
        setTemplateName(MarkerTemplateName);
        return;
    }
    ControlNode::applyTemplate();
    ControlNode* root = getTemplateRoot();
    if (!root)
        return;
    Marker = root->findChildByName(QEN_NAME_ID("Marker"), 1);
    if (Marker)
        Marker->setVisible(MarkerShown);
}

void GMarkerNode::updateAbsoluteTransform() {
    // Goes before the base update so that the absolute transform is computed from the fixed frame.
    // A new marker colour also reaches the child here, not in its setter.
    placeFixedFrame();
    if (BaseNode* marker = Marker.get()) {
        marker->setVisible(MarkerShown);
        marker->setTintColor(MarkerColor);
        marker->setPosition(core::vector3df(kCenter, kCenter, marker->getPosition().z));
    }
    ControlNode::updateAbsoluteTransform();
}

void GMarkerNode::writeProperties(CProperties& out) const { BaseNode::writeProperties(out); }

void GMarkerNode::copyValuesFrom(const BaseNode* source) {
    ControlNode::copyValuesFrom(source);
    const GMarkerNode* other = nodeCast<GMarkerNode>(source);
    if (!other || other == this)
        return;
    // The watched child belongs to the source and is not copied; setting the template name binds
    // this node's own.
    setMarkerShown(other->MarkerShown);
    setMarkerTemplateName(other->MarkerTemplateName);
    MarkerColor = other->MarkerColor;
}

} // namespace qen
