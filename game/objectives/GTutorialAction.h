#pragma once

#include "core/containers/Array.h"
#include "core/containers/SNameId.h"
#include "core/containers/String.h"
#include "core/events/IEventHandler.h"

namespace qen {

class IXMLReader;

// One end condition or level request of a tutorial hint. The tutorial
// controller drives the actions of the shown hint: setTarget when the hint
// appears (the level scene for level tutorials), update on every tick, isDone
// to learn whether the hint may end, onHintFinished when it ends, and
// onEvent for the input that reaches the controller (true stops the event).
class GTutorialAction : public IEventHandler {
public:
    virtual void setTarget(IEventHandler* target) { (void)target; }
    virtual void update(s32 elapsedMs) { (void)elapsedMs; }
    virtual bool isDone() const = 0;
    virtual void onHintFinished() {}
    // Reads the kind's own attributes from the Action element the reader
    // stands on.
    virtual void readXml(IXMLReader& reader) = 0;
    virtual s32 getTypeId() const { return 0; }
};

// A new action (one reference) of the kind that an Action element's Type
// names, compared exactly; null for any other text.
GTutorialAction* createTutorialAction(const core::stringw& type);

// The names of a ';'-separated attribute, trimmed, empty pieces skipped.
core::array<SNameId> tutorialNameList(const IXMLReader& reader, const wchar_t* name);

// Routes a request event at once to the target (handled there or bubbling
// up) and releases it; without a target nothing is routed.
void postTutorialRequest(IEventHandler* target, CEvent* event);

// Pauses the level while its hint is shown (no Value), or sets the pause
// state once when the hint appears (Value given: paused exactly for "true").
class GGeneratePauseRequestAction : public GTutorialAction {
public:
    void setTarget(IEventHandler* target) override;
    bool isDone() const override { return false; }
    void onHintFinished() override;
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 14; }

private:
    void postPause(bool pause) const;

    IEventHandler* Target = nullptr;
    bool Pause = false;
    bool Explicit = false;
};

// Sets the level clock's stop state once when its hint appears.
class GGenerateTimeStopRequestAction : public GTutorialAction {
public:
    void setTarget(IEventHandler* target) override;
    bool isDone() const override { return false; }
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 15; }

private:
    IEventHandler* Target = nullptr;
    bool Stop = false;
};

// Sets one level modifier to a value when its hint ends.
class GLevelModifierRequestAction : public GTutorialAction {
public:
    void setTarget(IEventHandler* target) override { Target = target; }
    bool isDone() const override { return false; }
    void onHintFinished() override;
    void readXml(IXMLReader& reader) override;
    s32 getTypeId() const override { return 16; }

    f32 getValue() const { return Value; }
    SNameId getModifier() const { return Modifier; }

private:
    f32 Value = 1.f;
    SNameId Modifier;
    IEventHandler* Target = nullptr;
};

// Asks the level to break (or, in the fire kind, to set on fire) a building
// of the given types or places on every tick; done at once.
class GGenerateBrokenBuildingRequestAction : public GTutorialAction {
public:
    void setTarget(IEventHandler* target) override { Target = target; }
    void update(s32 elapsedMs) override;
    bool isDone() const override { return true; }
    void readXml(IXMLReader& reader) override;

protected:
    virtual CEvent* makeRequest() const;

    IEventHandler* Target = nullptr;
    core::array<SNameId> BuildingTypes;
    core::array<SNameId> PlaceNames;
};

class GGenerateFireBuildingRequestAction : public GGenerateBrokenBuildingRequestAction {
protected:
    CEvent* makeRequest() const override;
};

} // namespace qen
