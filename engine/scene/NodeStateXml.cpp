#include "scene/NodeState.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "core/refptr.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "scene/Animator.h"
#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"

// The scene-file form of states: a node's `States` element, each `State`
// with its `Animator`, `StartAnimator` and `EndAnimator` elements.

namespace qen {

const wchar_t* const NodeState::StatesElementName = L"States";
const wchar_t* const NodeState::StateElementName = L"State";
const wchar_t* const NodeState::AnimatorElementName = L"Animator";
const wchar_t* const NodeState::StartAnimatorElementName = L"StartAnimator";
const wchar_t* const NodeState::EndAnimatorElementName = L"EndAnimator";

namespace {

// Walks the content of one element up to its own end tag. Elements the
// caller does not take are stepped into, so that whatever they hold is met
// too, but an end tag inside them (an unknown animator's own `State`
// children, say) is not taken for the end of the element being read.
class ContentWalk {
public:
    ContentWalk(IXMLReader* reader, const wchar_t* elementName) : Reader(reader), ElementName(elementName) {}

    // Steps to the next element to look at; false at the end tag or the end
    // of the text.
    bool nextElement() {
        while (Reader->read()) {
            const EXML_NODE_TYPE type = Reader->getNodeType();
            if (type == EXNT_ELEMENT)
                return true;
            if (type != EXNT_ELEMENT_END)
                continue;
            if (Open == 0 && Reader->getNodeName() == ElementName)
                return false;
            if (Open > 0)
                --Open;
        }
        return false;
    }

    // The element just met is not taken: its content belongs to the walk.
    void stepInto() {
        if (!Reader->isEmptyElement())
            ++Open;
    }

private:
    IXMLReader* Reader;
    const wchar_t* ElementName;
    u32 Open = 0;
};

// A name from an attribute; absent or empty gives the empty id.
SNameId nameFromAttribute(IXMLReader* reader, const wchar_t* attribute) {
    const core::stringw& text = reader->getAttributeValue(attribute);
    return text.empty() ? SNameId() : SNameId(core::stringc(text));
}

const CNodeFactory* servicesNodeFactory() {
    CEngineServices* services = CEngineServices::instance();
    return services ? services->get<CNodeFactory>(CEngineServices::ESS_NODE_FACTORY) : nullptr;
}

void writeAnimators(IXMLWriter* writer,
                    CContentManager* contents,
                    const core::array<Animator*>& list,
                    const wchar_t* elementName) {
    const core::stringw name(elementName);
    for (const Animator* animator : list)
        animator->writeXml(writer, contents, name);
}

} // namespace

// --- One state ---------------------------------------------------------------------

bool NodeState::readXml(
    IXMLReader* reader, SceneManager*, BaseNode*, CContentManager* contents, const CNodeFactory* factory) {
    if (!reader)
        return false;
    if (!factory)
        factory = servicesNodeFactory();
    clearAnimators();
    // `<State Name="x"/>` has no content and no end tag to wait for.
    if (reader->getNodeType() == EXNT_ELEMENT && reader->isEmptyElement())
        return true;
    ContentWalk walk(reader, StateElementName);
    while (walk.nextElement()) {
        const core::stringw& element = reader->getNodeName();
        const bool animatorElement =
            element == AnimatorElementName || element == StartAnimatorElementName || element == EndAnimatorElementName;
        if (!animatorElement || !readAnimatorElement(reader, contents, factory))
            walk.stepInto();
    }
    return true;
}

bool NodeState::readAnimatorElement(IXMLReader* reader, CContentManager* contents, const CNodeFactory* factory) {
    const core::stringw element(reader->getNodeName());
    const core::stringw& typeName = reader->getAttributeValue(L"Type");
    Animator* animator = factory ? factory->createAnimator(typeName) : nullptr;
    if (!animator) {
        core::log(ELL_WARNING,
                  "State '%s': animator type '%s' unknown, element skipped",
                  NameId.getName().c_str(),
                  core::stringc(typeName).c_str());
        return false;
    }
    animator->setName(nameFromAttribute(reader, L"Name"));
    animator->readXml(reader, contents, element);
    if (element == AnimatorElementName)
        addAnimator(animator);
    else if (element == StartAnimatorElementName)
        addStartAnimator(animator);
    else
        addEndAnimator(animator);
    animator->releaseRef();
    return true;
}

void NodeState::writeXml(IXMLWriter* writer, SceneManager*, CContentManager* contents) const {
    if (!writer)
        return;
    const core::stringw name(NameId.getName());
    const core::stringw next(NextStateId.getName());
    writer->writeElement(
        StateElementName, false, L"Name", name.c_str(), NextStateId.isEmpty() ? nullptr : L"NextState", next.c_str());
    writer->writeLineBreak();
    writeAnimators(writer, contents, Animators, AnimatorElementName);
    writeAnimators(writer, contents, StartAnimators, StartAnimatorElementName);
    writeAnimators(writer, contents, EndAnimators, EndAnimatorElementName);
    writer->writeClosingTag(StateElementName);
    writer->writeLineBreak();
}

// --- A node's states ----------------------------------------------------------------

bool NodeState::readStatesXml(IXMLReader* reader,
                              BaseNode* node,
                              CContentManager* contents,
                              const CNodeFactory* factory) {
    if (!reader || !node)
        return false;
    if (!factory)
        factory = servicesNodeFactory();
    node->removeAllStates();
    if (reader->getNodeType() == EXNT_ELEMENT && reader->isEmptyElement())
        return true;
    ContentWalk walk(reader, StatesElementName);
    while (walk.nextElement()) {
        const core::stringw& element = reader->getNodeName();
        if (element == CProperties::DefaultElementName) {
            core::refptr<CProperties> properties(new CProperties(contents));
            properties->readXml(reader);
            if (core::refptr<IPropertyData> state = properties->get("DefaultState"))
                node->setDefaultState(SNameId(propertyValueToString(state.get())));
        } else if (element == StateElementName) {
            NodeState* state = new NodeState(nameFromAttribute(reader, L"Name"));
            state->setNextStateId(nameFromAttribute(reader, L"NextState"));
            state->readXml(reader, node->getSceneManager(), node, contents, factory);
            // The first state of a name stays; addState keeps it.
            node->addState(state);
            state->releaseRef();
        } else {
            walk.stepInto();
        }
    }
    return true;
}

void NodeState::writeStatesXml(IXMLWriter* writer, const BaseNode* node, CContentManager* contents) {
    if (!writer || !node || node->getStates().empty())
        return;
    writer->writeElement(StatesElementName);
    writer->writeLineBreak();
    // The map walks its keys in ascending order.
    for (auto it = node->getStates().getIterator(); !it.atEnd(); ++it)
        it->getValue()->writeXml(writer, node->getSceneManager(), contents);
    writer->writeClosingTag(StatesElementName);
    writer->writeLineBreak();
}

} // namespace qen
