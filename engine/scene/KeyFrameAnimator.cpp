#include "scene/KeyFrameAnimator.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/threads/IScheduler.h"
#include "scene/BaseNode.h"

// Timing of the key-frame animator: binding, advancing along the key frames,
// showing and interpolating values, applying, ticking and stopping. Reading,
// writing and cloning are in KeyFrameAnimatorXml.cpp.

namespace qen {

namespace {

// Whole milliseconds of a segment time. Negative times (a negative time
// speed) count as 0; times beyond the u32 range as its largest value.
u32 wholeMs(f32 time) {
    constexpr f32 kLargestMs = 4294967295.f;
    if (!(time > 0.f))
        return 0;
    if (time >= kLargestMs)
        return 0xFFFFFFFFu;
    return static_cast<u32>(time);
}

s32 wholeMsSigned(f32 time) {
    const u32 ms = wholeMs(time);
    return ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<s32>(ms);
}

} // namespace

KeyFrameAnimator::~KeyFrameAnimator() {
    // Only a run that has not reported yet is still owed its end.
    stop(false, running);
}

void KeyFrameAnimator::bind(BaseNode* node) {
    target = node;
    propertyIndex.clear();
    const u32 count = properties ? properties->getCount() : 0;
    for (u32 p = 0; p < count; ++p)
        propertyIndex.push_back(node ? node->findProperty(properties->getName(p)) : -1);
    cursor = 0;
    segmentTime = 0.f;
}

void KeyFrameAnimator::addKeyFrame(const SKeyFrame& frame) { keyFrames.push_back(frame); }

void KeyFrameAnimator::setProperties(CProperties* set) {
    if (dummy) {
        properties = nullptr;
        propertyIndex.clear();
        return;
    }
    core::refptr<CProperties> previous = properties;
    properties.share(set);
    if (previous && properties)
        remapFrameValues(*previous);
    bind(target);
}

void KeyFrameAnimator::remapFrameValues(const CProperties& previous) {
    const u32 count = properties->getCount();
    for (SKeyFrame& frame : keyFrames) {
        core::array<core::refptr<IPropertyData>> values;
        values.setCapacity(count);
        for (u32 p = 0; p < count; ++p) {
            const s32 old = previous.indexOf(properties->getName(p));
            if (old >= 0 && static_cast<u32>(old) < frame.values.size()) {
                values.push_back(frame.values[static_cast<u32>(old)]);
            } else {
                const IPropertyData* fresh = properties->getValue(p);
                values.push_back(core::refptr<IPropertyData>(fresh ? fresh->clone() : nullptr));
            }
        }
        frame.values.swap(values);
    }
}

void KeyFrameAnimator::clearKeyFrames() {
    keyFrames.clear();
    properties = nullptr;
    propertyIndex.clear();
    cursor = 0;
    segmentTime = 0.f;
    zeroTimeLoopReported = false;
}

bool KeyFrameAnimator::advance(u32* cursorInOut, f32* timeInOut) {
    if (!cursorInOut || !timeInOut)
        return false;
    u32 c = *cursorInOut;
    f32 x = *timeInOut;
    const u32 count = keyFrames.size();
    bool looped = false;
    // A loop whose key frames all take no time would come round forever.
    // Passes between backward jumps that leave the time untouched are
    // counted; after more of them than there are key frames some landing
    // frame has repeated with the same time left, so the loop can only spin.
    f32 timeAtLastLoop = x;
    u32 idlePasses = 0;
    while (c + 1 < count && x >= static_cast<f32>(keyFrames[c + 1].t)) {
        const u32 reached = c + 1;
        x -= static_cast<f32>(keyFrames[reached].t);
        c = reached;
        const s32 jump = keyFrames[reached].g;
        // Out-of-range targets are dropped when read; added frames are
        // checked here all the same.
        if (dummy || jump < 0 || static_cast<u32>(jump) >= count)
            continue;
        c = static_cast<u32>(jump);
        if (c >= reached)
            continue;
        looped = true;
        if (x < timeAtLastLoop) {
            timeAtLastLoop = x;
            idlePasses = 0;
        } else if (++idlePasses > count) {
            if (!zeroTimeLoopReported) {
                core::log(ELL_WARNING,
                          L"Key-frame animator: loop back to key frame %u takes no time; "
                          L"advance stopped there",
                          c);
                zeroTimeLoopReported = true;
            }
            break;
        }
    }
    *cursorInOut = c;
    *timeInOut = x;
    return looped;
}

IPropertyData* KeyFrameAnimator::frameValue(u32 k, u32 p) const {
    const SKeyFrame& frame = keyFrames[k];
    return p < frame.values.size() ? frame.values[p].get() : nullptr;
}

s32 KeyFrameAnimator::mappedIndex(u32 p) const { return p < propertyIndex.size() ? propertyIndex[p] : -1; }

void KeyFrameAnimator::pushToNode(u32 p) {
    // Held while the setter runs: it may change what the animator holds.
    core::refptr<IPropertyData> working;
    working.share(properties->getValue(p));
    target->setPropertyAt(mappedIndex(p), working);
}

void KeyFrameAnimator::showFrame(u32 k) {
    if (!target || !properties || properties->getCount() == 0 || k >= keyFrames.size())
        return;
    for (u32 p = 0; p < properties->getCount(); ++p) {
        const IPropertyData* value = frameValue(k, p);
        if (mappedIndex(p) < 0 || !value)
            continue;
        core::refptr<IPropertyData> copy(value->clone());
        properties->setAt(p, copy.get());
        pushToNode(p);
    }
}

void KeyFrameAnimator::interpolate(u32 k, u32 t) {
    if (!properties)
        return;
    if (t == 0 || isLast(k)) {
        showFrame(k);
        return;
    }
    const SKeyFrame& next = keyFrames[k + 1];
    const u32 d = next.t;
    if (t >= d) {
        showFrame(k + 1);
        return;
    }
    if (next.i < SKeyFrame::kLinear || next.i > SKeyFrame::kLastEasing || !target)
        return;
    const f32 factor = static_cast<f32>(t) / static_cast<f32>(d);
    for (u32 p = 0; p < properties->getCount(); ++p) {
        const IPropertyData* from = frameValue(k, p);
        const IPropertyData* to = frameValue(k + 1, p);
        IPropertyData* working = properties->getValue(p);
        if (mappedIndex(p) < 0 || !from || !to || !working)
            continue;
        const bool changed = next.i == SKeyFrame::kLinear
                                 ? from->interpolate(to, working, factor)
                                 : from->interpolateEased(to, working, static_cast<u32>(next.i), factor);
        if (changed)
            pushToNode(p);
    }
}

f32 KeyFrameAnimator::randomStartTime() const {
    u32 total = 0;
    for (const SKeyFrame& frame : keyFrames)
        total += frame.t;
    CEngineServices* services = CEngineServices::instance();
    CRandomGenerator* random = services ? services->getRandomGenerator() : nullptr;
    if (total == 0 || !random)
        return 0.f;
    return static_cast<f32>(random->randomInRange(1, total));
}

void KeyFrameAnimator::apply(bool applyValues, f32 timeMs) {
    if (timeMs == 0.f)
        timeMs = static_cast<f32>(timeShift);
    if (timeShift < 0 && !keyFrames.empty())
        timeMs = randomStartTime();
    cursor = 0;
    segmentTime = timeMs;
    advance(&cursor, &segmentTime);
    if (!properties || !applyValues)
        return;
    if (segmentTime > 0.f && !isLast(cursor) && keyFrames[cursor + 1].i == SKeyFrame::kStep)
        showFrame(cursor);
    else
        interpolate(cursor, wholeMs(segmentTime));
}

bool KeyFrameAnimator::tick(u32 elapsed) {
    IScheduler* scheduler = getScheduler();
    if (!target || !scheduler || elapsed == 0)
        return true;
    segmentTime += static_cast<f32>(elapsed) * timeSpeed;
    const u32 previous = cursor;
    const bool looped = advance(&cursor, &segmentTime);
    bool keepTicking = true;
    if (!isLast(cursor)) {
        if (keyFrames[cursor + 1].i != SKeyFrame::kStep)
            interpolate(cursor, wholeMs(segmentTime));
        else if (cursor != previous)
            showFrame(cursor);
    } else {
        showFrame(cursor);
        scheduler->remove(this);
        keepTicking = false;
    }
    if (running && (looped || !keepTicking))
        sendFinished(wholeMsSigned(segmentTime), looped);
    // The state may have started the animator again while hearing its end.
    return keepTicking || getScheduler() != nullptr;
}

void KeyFrameAnimator::stop(bool finish, bool notify) {
    if (finish && !keyFrames.empty() && !isLast(cursor))
        showFrame(keyFrames.size() - 1);
    Animator::stop(finish, notify);
}

f32 KeyFrameAnimator::getElapsed() const {
    f32 elapsed = segmentTime;
    for (u32 k = 0; k <= cursor && k < keyFrames.size(); ++k)
        elapsed += static_cast<f32>(keyFrames[k].t);
    return elapsed;
}

u32 KeyFrameAnimator::getDuration() const {
    u32 duration = 0;
    for (u32 k = 1; k < keyFrames.size(); ++k)
        duration += keyFrames[k].t;
    return duration;
}

} // namespace qen
