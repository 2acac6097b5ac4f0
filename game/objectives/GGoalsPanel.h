#pragma once

#include "core/events/IEventHandler.h"
#include "core/refptr.h"
#include "game/level/GGameLevelScene.h"
#include "game/objectives/GObjectiveBase.h"
#include "scene/NodeWatchPtr.h"

namespace qen {

class BaseNode;
class CEventControlClicked;
class CEventControlHoverIn;
class CEventControlHoverOut;
class EventMap;
class GEventObjectiveActivated;
class GEventObjectiveCompleted;
class GEventObjectiveShown;
class GEventObjectivesChanged;
class GGoalAnimator;
class GGoalMoveAnimator;
class GGoalResizeAnimator;
class TextNode;

// What the goals panel needs of the gameplay screen that owns it: whether
// a large tutorial window covers the screen, and a short update of the
// screen that lets such a window finish closing.
class IGoalsPanelHost {
public:
    virtual ~IGoalsPanelHost() = default;
    virtual bool isTutorialWindowOpen() const = 0;
    virtual void updateScreen(u32 elapsedMs) = 0;
};

// The row of goal lines in the upper panel of the gameplay screen: one line
// per shown objective of the running group, with its description, its
// progress text and a row of progress marks. Lines enter from the right,
// leave upwards when their objective completes, share the panel's width and
// show the objective's micro tutorial when pointed at or clicked. Not a
// node: the gameplay screen owns it, ticks it and lists it among its
// post-handlers; no event is consumed here.
class GGoalsPanel : public IEventHandler {
public:
    static constexpr u32 kCategoryMask = 32;
    static constexpr u32 kPoolSize = 10;
    static constexpr u32 kNoObjective = 0xFFFFFFFFu;

    struct SGoalLine {
        core::refptr<GObjectiveBase> Objective;
        BaseNode* Node = nullptr;
        // The description on one line, and wrapped at the nominal goal
        // width; the marks' row. Each with the extra width.
        f32 SingleLineWidth = 0.f;
        f32 WrappedWidth = 0.f;
        f32 ProgressWidth = 0.f;
        f32 AssignedWidth = 0.f;
        // The width was raised to the minimum or to the progress width.
        bool Clamped = false;
    };

    GGoalsPanel();
    ~GGoalsPanel() override;

    GGoalsPanel(const GGoalsPanel&) = delete;
    GGoalsPanel& operator=(const GGoalsPanel&) = delete;

    // Takes the "GoalsNode" under the upper panel: clones its hidden
    // "GoalTemplate" into the pool of line nodes and reads the measures
    // from its marker children.
    void setup(BaseNode* upperPanel);
    void tick(u32 elapsedMs);
    bool onEvent(CEvent* event) override;
    static const EventMap& getEventMap();

    // Not held: the host clears it before it goes away.
    void setHost(IGoalsPanelHost* host) { Host = host; }
    void setLevelScene(GGameLevelScene* level) { Level = level; }

    // The name id of the first line's objective; kNoObjective without one.
    u32 getFirstGoalObjectiveId() const;

    const core::array<SGoalLine>& getLines() const { return Lines; }
    u32 getPoolSize() const { return LinePool.size(); }
    u32 getAnimatorCount() const { return Animators.size(); }
    u32 getAddQueueSize() const { return AddQueue.size(); }
    u32 getRemovalQueueSize() const { return RemovalQueue.size(); }
    bool isAnimating() const { return Animating; }
    f32 getPanelWidth() const { return PanelWidth; }
    f32 getMinimumGoalWidth() const { return MinimumGoalWidth; }

    // The steps of a tick, open for the gameplay screen and the tests.
    void refresh(bool force);
    void fitWidths();
    void addQueuedLine();
    void removeQueuedLine();

protected:
    virtual bool onGoalClick(CEventControlClicked* event);
    virtual bool onGoalHover(CEventControlHoverIn* event);
    virtual bool onGoalHoverEnd(CEventControlHoverOut* event);
    virtual bool onObjectiveActivated(GEventObjectiveActivated* event);
    virtual bool onObjectiveShown(GEventObjectiveShown* event);
    virtual bool onObjectiveCompleted(GEventObjectiveCompleted* event);
    virtual bool onObjectivesChanged(GEventObjectivesChanged* event);

private:
    // Empties the lines and the pool once the goals node was destroyed;
    // true when it did.
    bool forgetLinesOfAGoneNode();
    s32 lineIndexOf(const GObjectiveBase* objective) const;
    s32 lineIndexOfNode(const BaseNode* node) const;
    // Measures the description one-line and wrapped at the nominal width.
    void measureDescription(TextNode* text, const core::stringw& description, SGoalLine& line) const;
    void refreshLine(SGoalLine& line);
    // Raises each assigned width to the minimum, then to the progress width.
    void assignWidths(bool wrapped);
    void shrinkWidths();
    void layOut(f32 height);
    // Shows the micro tutorial of the line's objective for a line node.
    void showGoalTutorial(BaseNode* node, s32 delayMs);
    bool isGoalNode(const BaseNode* node) const;

    void addMove(BaseNode* node, f32 dx, f32 dy, bool fast);
    void addResize(BaseNode* node, f32 width, f32 height);
    void addAnimator(GGoalAnimator* animator, bool resize);
    void deleteAnimators();

    bool Animating = false;
    core::array<SGoalLine> Lines;
    core::array<BaseNode*> LinePool;
    core::array<GGoalAnimator*> Animators;
    core::array<core::refptr<GObjectiveBase>> AddQueue;
    core::array<core::refptr<GObjectiveBase>> RemovalQueue;
    f32 PanelWidth = 600.f;
    f32 NominalGoalWidth = 200.f;
    f32 MinimumGoalWidth = 130.f;
    f32 OneLineHeight = 40.f;
    f32 TwoLinesHeight = 70.f;
    f32 ExtraWidth = 30.f;
    IGoalsPanelHost* Host = nullptr;
    NodeWatchPtr<GGameLevelScene> Level;
    NodeWatchPtr<BaseNode> GoalsNode;
};

} // namespace qen
