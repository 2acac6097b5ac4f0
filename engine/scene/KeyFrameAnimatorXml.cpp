#include "scene/KeyFrameAnimator.h"

#include "core/Log.h"
#include "core/properties/CProperties.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "scene/AnimatorXml.h"

// The key-frame animator's scene-file form and its cloning:
//     <Animator Type="KeyFrame" Period="40">
//         <Properties> <float Name="Alpha" Value="0" /> </Properties>
//         <KeyFrame t="0" Value0="0" />
//         <KeyFrame t="500" i="0" Value0="1" />
//     </Animator>

namespace qen {

namespace {

constexpr f32 kTimeSpeedTolerance = 0.000001f;

const core::stringw& keyFrameElementName() {
    static const core::stringw name(L"KeyFrame");
    return name;
}

const core::stringw& propertiesElementName() {
    static const core::stringw name(L"Properties");
    return name;
}

// "Value0", "Value1", ...: the attribute holding value n of a key frame.
core::stringw valueAttributeName(u32 n) {
    core::stringw name(L"Value");
    name += core::stringw(n);
    return name;
}

} // namespace

bool KeyFrameAnimator::readXml(IXMLReader* reader, CContentManager* contentManager, const core::stringw& elementName) {
    if (!reader)
        return false;
    clearKeyFrames();
    const s32 period = reader->getAttributeValueAsInt(L"Period", static_cast<s32>(kDefaultInterval));
    if (period < 0)
        core::log(ELL_WARNING, L"Key-frame animator: negative Period %d read as %u ms", period, kDefaultInterval);
    setInterval(period < 0 ? kDefaultInterval : static_cast<u32>(period));
    timeSpeed = reader->getAttributeValueAsFloat(L"TimeSpeed", 1.f);
    timeShift = reader->getAttributeValueAsInt(L"TimeShift", 0);
    dummy = reader->getAttributeValueAsInt(L"Dummy", 0) == 1;

    walkAnimatorElement(reader, animatorEndTagName(reader, elementName), [&](IXMLReader* child) {
        const core::stringw& name = child->getNodeName();
        if (name == propertiesElementName()) {
            properties = nullptr;
            if (dummy)
                return false;
            core::refptr<CProperties> set(new CProperties(contentManager));
            set->readXml(child, true, propertiesElementName());
            properties = set;
            return true;
        }
        if (name == keyFrameElementName())
            readKeyFrame(child);
        return false;
    });

    dropInvalidJumps();
    prepareInterpolations();
    // A set read into an animator that is already bound is mapped at once.
    bind(target);
    return true;
}

void KeyFrameAnimator::readKeyFrame(IXMLReader* reader) {
    SKeyFrame frame;
    const s32 t = reader->getAttributeValueAsInt(L"t", 0);
    if (t < 0)
        core::log(
            ELL_WARNING, L"Key-frame animator: key frame %u has negative time %d, read as 0", keyFrames.size(), t);
    frame.t = t < 0 ? 0 : static_cast<u32>(t);
    frame.g = reader->getAttributeValueAsInt(L"g", SKeyFrame::kNoJump);
    frame.i = reader->getAttributeValueAsInt(L"i", SKeyFrame::kStep);
    if (frame.i < SKeyFrame::kStep || frame.i > SKeyFrame::kLastEasing)
        frame.i = SKeyFrame::kStep;
    const u32 count = properties ? properties->getCount() : 0;
    for (u32 n = 0; n < count; ++n) {
        const IPropertyData* model = properties->getValue(n);
        core::refptr<IPropertyData> value(model ? model->clone() : nullptr);
        if (value)
            value->fromStringW(reader->getAttributeValue(valueAttributeName(n).c_str()));
        frame.values.push_back(value);
    }
    keyFrames.push_back(frame);
}

void KeyFrameAnimator::dropInvalidJumps() {
    const u32 count = keyFrames.size();
    for (u32 k = 0; k < count; ++k) {
        SKeyFrame& frame = keyFrames[k];
        if (frame.g == SKeyFrame::kNoJump || (frame.g >= 0 && static_cast<u32>(frame.g) < count))
            continue;
        core::log(ELL_WARNING,
                  L"Key-frame animator: key frame %u jumps to %d, outside the %u key frames; "
                  L"jump dropped",
                  k,
                  frame.g,
                  count);
        frame.g = SKeyFrame::kNoJump;
    }
}

void KeyFrameAnimator::prepareInterpolations() {
    if (!properties || keyFrames.size() < 2)
        return;
    for (u32 k = 0; k + 1 < keyFrames.size(); ++k) {
        const SKeyFrame& next = keyFrames[k + 1];
        for (u32 p = 0; p < keyFrames[k].values.size(); ++p) {
            IPropertyData* from = keyFrames[k].values[p].get();
            if (from && p < next.values.size())
                from->prepareInterpolation(next.values[p].get());
        }
    }
}

bool KeyFrameAnimator::writeXml(IXMLWriter* writer,
                                CContentManager* /*contentManager*/,
                                const core::stringw& elementName) const {
    if (!writer || elementName.empty())
        return false;
    core::array<core::stringw> names;
    core::array<core::stringw> values;
    if (getInterval() != kDefaultInterval) {
        names.push_back(core::stringw(L"Period"));
        values.push_back(core::stringw(getInterval()));
    }
    const f32 speedOffset = timeSpeed - 1.f;
    if (speedOffset > kTimeSpeedTolerance || speedOffset < -kTimeSpeedTolerance) {
        names.push_back(core::stringw(L"TimeSpeed"));
        values.push_back(core::stringw(static_cast<f64>(timeSpeed)));
    }
    if (timeShift != 0) {
        names.push_back(core::stringw(L"TimeShift"));
        values.push_back(core::stringw(timeShift));
    }
    if (dummy) {
        names.push_back(core::stringw(L"Dummy"));
        values.push_back(core::stringw(L"1"));
    }
    writeElementStart(writer, elementName, names, values);
    if (properties && properties->getCount() > 0)
        properties->writeXml(writer);
    for (const SKeyFrame& frame : keyFrames) {
        if (dummy || !frame.values.empty())
            writeKeyFrame(writer, frame);
    }
    writer->writeClosingTag(elementName.c_str());
    writer->writeLineBreak();
    return true;
}

void KeyFrameAnimator::writeKeyFrame(IXMLWriter* writer, const SKeyFrame& frame) const {
    core::array<core::stringw> names;
    core::array<core::stringw> values;
    names.push_back(core::stringw(L"t"));
    values.push_back(core::stringw(frame.t));
    if (frame.g != SKeyFrame::kNoJump) {
        names.push_back(core::stringw(L"g"));
        values.push_back(core::stringw(frame.g));
    }
    if (frame.i != SKeyFrame::kStep) {
        names.push_back(core::stringw(L"i"));
        values.push_back(core::stringw(frame.i));
    }
    if (!dummy) {
        for (u32 n = 0; n < frame.values.size(); ++n) {
            names.push_back(valueAttributeName(n));
            values.push_back(propertyValueToStringW(frame.values[n].get()));
        }
    }
    writer->writeElement(keyFrameElementName().c_str(), true, names, values);
    writer->writeLineBreak();
}

Animator* KeyFrameAnimator::clone(BaseNode* /*node*/, SceneManager* /*manager*/) const {
    KeyFrameAnimator* copy = new KeyFrameAnimator();
    copyBaseSettingsTo(*copy);
    copy->timeSpeed = timeSpeed;
    copy->timeShift = timeShift;
    copy->dummy = dummy;
    if (properties)
        copy->properties = core::refptr<CProperties>(properties->clone());
    for (const SKeyFrame& frame : keyFrames) {
        SKeyFrame twin;
        twin.t = frame.t;
        twin.g = frame.g;
        twin.i = frame.i;
        for (const core::refptr<IPropertyData>& value : frame.values)
            twin.values.push_back(core::refptr<IPropertyData>(value ? value->clone() : nullptr));
        copy->keyFrames.push_back(twin);
    }
    return copy;
}

} // namespace qen
