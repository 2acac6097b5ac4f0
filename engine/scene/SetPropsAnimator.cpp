/*
 * Writes a stored set of named property values to a node in one go. bind looks up each name once
 * and keeps the node's index for it, and apply then writes by index. Replacing the value set, as
 * readXml does, therefore calls for a new bind.
 */
#include "scene/SetPropsAnimator.h"

#include "core/properties/CProperties.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "scene/AnimatorXml.h"
#include "scene/BaseNode.h"

// Scene-file form: the values stand directly in the animator element.
//     <StartAnimator Type="SetProps">
//         <bool Name="Visible" Value="false" />
//     </StartAnimator>

namespace qen {

// An empty set from the start lets the other methods use `properties` without a null check.
SetPropsAnimator::SetPropsAnimator() : properties(new CProperties()) { interval = kInterval; }

void SetPropsAnimator::bind(BaseNode* node) {
    target = node;
    propertyIndex.clear();
    if (!node)
        return;
    // Entry i belongs to value i. An unknown name still adds its negative result, which keeps
    // later entries lined up.
    for (u32 i = 0; i < properties->getCount(); ++i)
        propertyIndex.push_back(node->findProperty(properties->getName(i)));
}

void SetPropsAnimator::apply(bool applyValues, f32 /*timeMs*/) {
    if (!applyValues || !target)
        return;
    // Values added since the last bind have no index yet: with two indexes and three values only
    // the first two are written.
    const u32 mapped = propertyIndex.size() < properties->getCount() ? propertyIndex.size() : properties->getCount();
    for (u32 i = 0; i < mapped; ++i) {
        IPropertyData* value = properties->getValue(i);
        if (propertyIndex[i] < 0 || !value)
            continue;
        core::refptr<IPropertyData> held;
        // Shared, so the value set keeps its own reference when `held` goes away.
        held.share(value);
        target->setPropertyAt(propertyIndex[i], held);
    }
}

bool SetPropsAnimator::readXml(IXMLReader* reader, CContentManager* contentManager, const core::stringw& elementName) {
    if (!reader)
        return false;
    properties = core::refptr<CProperties>(new CProperties(contentManager));
    properties->readXml(reader, false, animatorEndTagName(reader, elementName));
    // The old indexes belonged to the names of the replaced set.
    bind(target);
    return true;
}

bool SetPropsAnimator::writeXml(IXMLWriter* writer,
                                CContentManager* /*contentManager*/,
                                const core::stringw& elementName) const {
    if (!writer || elementName.empty())
        return false;
    writeElementStart(writer, elementName, core::array<core::stringw>(), core::array<core::stringw>());
    if (properties->getCount() > 0)
        properties->writeXml(writer, false, core::stringw(), false);
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
    return true;
}

// The copy has its own value set but no indexes, so apply writes nothing until bind is called on
// it.
Animator* SetPropsAnimator::clone(BaseNode* /*node*/, SceneManager* /*manager*/) const {
    SetPropsAnimator* copy = new SetPropsAnimator();
    copyBaseSettingsTo(*copy);
    copy->properties = core::refptr<CProperties>(properties->clone());
    return copy;
}

} // namespace qen
