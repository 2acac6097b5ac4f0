#pragma once

// A small node with a few reflected properties, a receiver standing in for a
// node state and readers over hand-written animator elements, shared by the
// animator tests.

#include "core/containers/SNameId.h"
#include "core/events/IEventHandler.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/PropertyContainer.h"
#include "core/refptr.h"
#include "core/threads/CScheduler.h"
#include "engine/core/properties/PropertyXmlHelpers.h"
#include "scene/Animator.h"
#include "scene/BaseNode.h"
#include "scene/events/CEventNodeState.h"

#include <string>
#include <vector>

namespace qen {
namespace animtest {

// A node with three animatable properties that records the state changes
// asked of it.
class AnimTestNode : public BaseNode {
    QEN_PROPERTY_TABLE(AnimTestNode,
                       BaseNode,
                       QEN_PROPERTY("Alpha", setAlpha, getAlpha),
                       QEN_PROPERTY("Count", setCount, getCount),
                       QEN_PROPERTY("Offset", setOffset, getOffset))

    void setAlpha(f32 value) {
        Alpha = value;
        ++AlphaWrites;
    }
    f32 getAlpha() const { return Alpha; }
    void setCount(s32 value) { Count = value; }
    s32 getCount() const { return Count; }
    void setOffset(const core::vector2df& value) { Offset = value; }
    core::vector2df getOffset() const { return Offset; }

    struct SStateCall {
        SNameId state;
        s32 depth;
    };

    void setState(SNameId stateId, StateFallback fallback = nullptr, s32 depth = 1) override {
        StateCalls.push_back({stateId, depth});
        BaseNode::setState(stateId, fallback, depth);
    }
    void setOwnState(SNameId stateId, StateFallback fallback = nullptr, SNameId reportedId = SNameId()) override {
        OwnStates.push_back(stateId);
        BaseNode::setOwnState(stateId, fallback, reportedId);
    }

    f32 Alpha = 0.f;
    u32 AlphaWrites = 0;
    s32 Count = 0;
    core::vector2df Offset;
    std::vector<SStateCall> StateCalls;
    std::vector<SNameId> OwnStates;
};

// Stands in for the node state: keeps every finished event it hears.
class FinishedRecorder : public IEventHandler {
public:
    FinishedRecorder() { setCategoryMask(EEC_NODE); }

    struct SFinished {
        Animator* animator;
        s32 time;
        bool looped;
    };

    bool onEvent(CEvent* event) override {
        if (auto* finished = eventCast<CEventAnimatorFinished>(event))
            Events.push_back({finished->animator, finished->time, finished->looped});
        return true;
    }

    std::vector<SFinished> Events;
};

// A reader standing on the first element of `text`, which animators read as
// a state would hand it to them.
class ElementInput {
public:
    explicit ElementInput(const std::string& text) : Input(text) { Input.toElement(); }

    IXMLReader* reader() const { return Input.reader(); }
    core::stringw name() const { return Input.reader()->getNodeName(); }

private:
    proptest::XmlInput Input;
};

// Reads the element into the animator the way a node state does: the name
// from its "Name" attribute, then the animator's own content.
inline bool readAnimator(Animator& animator, const std::string& text) {
    ElementInput input(text);
    const core::stringw name = input.reader()->getAttributeValue(L"Name");
    if (!name.empty())
        animator.setName(SNameId(core::stringc(name)));
    return animator.readXml(input.reader(), nullptr, input.name());
}

// The element the animator writes, without the byte-order mark.
inline std::wstring writeAnimator(const Animator& animator, const wchar_t* elementName = L"Animator") {
    proptest::XmlOutput output;
    animator.writeXml(output.writer(), nullptr, core::stringw(elementName));
    return output.text();
}

} // namespace animtest
} // namespace qen
