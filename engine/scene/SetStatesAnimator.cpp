/*
 * Puts a node, or named nodes below it, into given states in a single apply, whatever the time.
 * Each entry pairs a state id with a list of child names, where an empty list means the node
 * itself. Reading fills the entries from State elements and writing produces the same form.
 */
#include "scene/SetStatesAnimator.h"

#include "core/refptr.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "scene/AnimatorXml.h"
#include "scene/BaseNode.h"

// Scene-file form: one State element per change.
//     <Animator Type="SetStates">
//         <State Name="Shown" Children="Title; Menu" />
//     </Animator>

namespace qen {

namespace {

// The names joined with ';', nothing after the last.
core::stringw joinNames(const core::array<SNameId>& names) {
    // Title and Menu become "Title;Menu", and an empty list becomes empty text.
    core::stringw text;
    for (u32 n = 0; n < names.size(); ++n) {
        if (n > 0)
            text += L";";
        text += core::stringw(names[n].getName());
    }
    return text;
}

} // namespace

SetStatesAnimator::SetStatesAnimator() { interval = kInterval; }

void SetStatesAnimator::apply(bool applyValues, f32 /*timeMs*/) {
    if (!applyValues || !target)
        return;
    // Nodes entering states may reach back to this node's states and
    // release them while the entries are still being walked.
    core::refptr<Animator> keepAlive;
    keepAlive.share(this);
    core::refptr<BaseNode> node;
    // The loop works on this reference rather than on `target`, which the states being entered
    // might change.
    node.share(target);
    for (u32 e = 0; e < entries.size(); ++e) {
        // The entry is copied and the size read again on each pass, so the list of names being
        // walked stays valid even if the entries change meanwhile.
        const SStateSetting setting = entries[e];
        if (setting.stateId.isEmpty())
            continue;
        if (setting.children.empty()) {
            node->setState(setting.stateId, nullptr, 1);
            continue;
        }
        // For the state Shown with children Title and Menu, those two get the state and the node
        // itself gets none. Names are searched in the whole subtree, and one that is not found is
        // passed over.
        for (const SNameId& childName : setting.children) {
            if (BaseNode* child = node->findChildByName(childName, BaseNode::kWholeSubtree))
                child->setOwnState(setting.stateId, nullptr, SNameId());
        }
    }
}

bool SetStatesAnimator::readXml(IXMLReader* reader,
                                CContentManager* /*contentManager*/,
                                const core::stringw& elementName) {
    if (!reader)
        return false;
    // Reading replaces the earlier entries. A null reader returns before this and leaves them
    // alone.
    entries.clear();
    static const core::stringw stateElement(L"State");
    walkAnimatorElement(reader, animatorEndTagName(reader, elementName), [&](IXMLReader* child) {
        if (child->getNodeName() != stateElement)
            return false;
        SStateSetting setting;
        setting.stateId = SNameId(core::stringc(child->getAttributeValue(L"Name")));
        // A State element without a name is dropped, since apply could do nothing with it.
        if (setting.stateId.isEmpty())
            return false;
        setting.children = parseNameIdList(core::stringc(child->getAttributeValue(L"Children")), true);
        entries.push_back(setting);
        return false;
    });
    return true;
}

bool SetStatesAnimator::writeXml(IXMLWriter* writer,
                                 CContentManager* /*contentManager*/,
                                 const core::stringw& elementName) const {
    if (!writer || elementName.empty())
        return false;
    writeElementStart(writer, elementName, core::array<core::stringw>(), core::array<core::stringw>());
    for (const SStateSetting& setting : entries) {
        if (setting.stateId.isEmpty())
            continue;
        // Both strings are held in locals because writeElement gets only pointers to their text.
        const core::stringw name(setting.stateId.getName());
        const core::stringw children = joinNames(setting.children);
        writer->writeElement(L"State", true, L"Name", name.c_str(), L"Children", children.c_str());
        writer->writeLineBreak();
    }
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
    return true;
}

// The entries are copied by value, so later changes to one animator's list do not reach the other.
// Neither argument is used, so the copy is not bound to the node passed in.
Animator* SetStatesAnimator::clone(BaseNode* /*node*/, SceneManager* /*manager*/) const {
    SetStatesAnimator* copy = new SetStatesAnimator();
    copyBaseSettingsTo(*copy);
    copy->entries = entries;
    return copy;
}

} // namespace qen
