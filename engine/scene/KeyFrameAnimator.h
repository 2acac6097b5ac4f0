#pragma once

#include "core/containers/Array.h"
#include "core/properties/CProperties.h"
#include "core/properties/IPropertyData.h"
#include "core/refptr.h"
#include "scene/Animator.h"

namespace qen {

// One key frame: a value per animated property, the time to reach it from
// the previous frame, an optional jump taken when it is reached, and the
// interpolation of the segment that ends here.
struct SKeyFrame {
    // Interpolation of a segment: a step shows the end values on arrival,
    // linear and the easing curves (ids 1 to 30) move towards them.
    static constexpr s32 kStep = -1;
    static constexpr s32 kLinear = 0;
    static constexpr s32 kLastEasing = 30;
    static constexpr s32 kNoJump = -1;

    // One per property of the animator's set, in its order; each key frame
    // holds its own copies (entries may be null for unknown value types).
    core::array<core::refptr<IPropertyData>> values;
    // Milliseconds from the previous key frame to this one.
    u32 t = 0;
    // Index of the key frame to continue from once this one is reached.
    s32 g = kNoJump;
    s32 i = kStep;
};

// Moves named properties of its node through a list of key frames; backward
// jumps make loops. The animated property set (names, types, working values)
// is owned with one reference; the key frames own their values. Names are
// matched against the node's property table once per bind, so a tick only
// touches mapped properties and allocates only when a key frame is shown.
class KeyFrameAnimator : public Animator {
    QEN_REFLECT_CLASS(Animator, EAT_KEY_FRAME, L"KeyFrame")
    QEN_PROPERTY_TABLE(KeyFrameAnimator, Animator)

    static Animator* create() { return new KeyFrameAnimator(); }

    KeyFrameAnimator() = default;
    // Stops without finishing, telling the state when a run is still open.
    ~KeyFrameAnimator() override;

    void bind(BaseNode* node) override;
    void apply(bool applyValues, f32 timeMs) override;
    f32 getElapsed() const override;
    u32 getDuration() const override;
    void stop(bool finish, bool notify) override;
    bool readXml(IXMLReader* reader, CContentManager* contentManager, const core::stringw& elementName) override;
    bool writeXml(IXMLWriter* writer, CContentManager* contentManager, const core::stringw& elementName) const override;
    Animator* clone(BaseNode* node, SceneManager* manager) const override;
    bool tick(u32 elapsed) override;

    // Settings come from XML attributes, not from properties.
    void writeProperties(CProperties& /*out*/) const override {}
    void readProperties(const CProperties& /*in*/) override {}

    // Appends the record; its values are shared with the caller's, each
    // grabbed.
    void addKeyFrame(const SKeyFrame& frame);
    // Replaces the animated property set (grabbed); the key frames' values
    // follow the new order by name, new names get a copy of the set's value.
    // A dummy animator keeps no set.
    void setProperties(CProperties* set);
    // Removes every key frame and drops the property set.
    void clearKeyFrames();

    // Moves `cursor` along the key frames while `time` covers the next
    // segment, taking jumps; true when a jump went back (a loop).
    bool advance(u32* cursor, f32* time);
    // Makes the values of key frame k current on the node.
    void showFrame(u32 k);
    // Makes the values `t` ms after key frame k current on the node.
    void interpolate(u32 k, u32 t);

    const core::array<SKeyFrame>& getKeyFrames() const { return keyFrames; }
    CProperties* getProperties() const { return properties.get(); }
    u32 getCursor() const { return cursor; }
    f32 getSegmentTime() const { return segmentTime; }

    s32 getTimeShift() const { return timeShift; }
    void setTimeShift(s32 shift) { timeShift = shift; }
    f32 getTimeSpeed() const { return timeSpeed; }
    void setTimeSpeed(f32 speed) { timeSpeed = speed; }
    bool isDummy() const { return dummy; }
    void setDummy(bool timingOnly) { dummy = timingOnly; }

private:
    bool isLast(u32 k) const { return k + 1 >= keyFrames.size(); }
    // The value of property p in key frame k, or null.
    IPropertyData* frameValue(u32 k, u32 p) const;
    // The node's table row for property p, -1 when it has none.
    s32 mappedIndex(u32 p) const;
    // Hands the set's working value p to the node.
    void pushToNode(u32 p);
    // The time at which a random start may begin: 1 to the sum of all t.
    f32 randomStartTime() const;
    // Re-orders every key frame's values from `previous` to the new set.
    void remapFrameValues(const CProperties& previous);
    // Reading helpers.
    void readKeyFrame(IXMLReader* reader);
    void dropInvalidJumps();
    void prepareInterpolations();
    void writeKeyFrame(IXMLWriter* writer, const SKeyFrame& frame) const;

    core::array<s32> propertyIndex;
    core::array<SKeyFrame> keyFrames;
    u32 cursor = 0;
    f32 segmentTime = 0.f;
    core::refptr<CProperties> properties;
    s32 timeShift = 0;
    f32 timeSpeed = 1.f;
    bool dummy = false;
    // A zero-time loop is reported once per animator, not on every tick.
    bool zeroTimeLoopReported = false;
};

} // namespace qen
