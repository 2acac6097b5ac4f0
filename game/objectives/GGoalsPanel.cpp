/*
 * Shows the current objectives as a row of lines in the goals node, animating them as they come,
 * go and change width. Events put objectives into an add queue and a removal queue, and one entry
 * of each is handled at a time, once the earlier animations have ended. Line nodes come from a
 * pool of clones made in setup and go back to it on removal. An add or a removal starts moves and
 * resizes, and the next tick fits the widths to the panel before it advances them. The row is
 * anchored at its right edge, x = 0, so lines at rest have negative positions and the newest is on
 * the right.
 */
#include "game/objectives/GGoalsPanel.h"

#include "content/CDictionary.h"
#include "content/ContentServices.h"
#include "controls/ListNode.h"
#include "core/events/EventMap.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GameNameConstants.h"
#include "game/level/events/GameEvents.h"
#include "game/objectives/GGoalAnimators.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventControl.h"

#include <algorithm>

namespace qen {

namespace {

const SNameId kGoalsNodeName("GoalsNode");
const SNameId kGoalTemplateName("GoalTemplate");
const SNameId kNominalGoalWidthName("NominalGoalWidth");
const SNameId kMinimumGoalWidthName("MinimumGoalWidth");
const SNameId kOneLineHeightName("OneLineHeight");
const SNameId kTwoLinesHeightName("TwoLinesHeight");
const SNameId kTextName("Text");
const SNameId kProgressTextName("ProgressText");
const SNameId kProgressListName("ProgressList");
const SNameId kPassedState("Passed");
const SNameId kNotPassedState("NotPassed");
const SNameId kFirstPhantomObjectiveName("FirstPhantomObjective");
// The height the description is measured in; only its width matters.
constexpr f32 kMeasureHeight = 100.f;
// A click waits for a closing tutorial window this many short updates.
constexpr s32 kClickUpdatesForWindow = 2;

core::refptr<GObjectiveBase> held(GObjectiveBase* objective) {
    // The reference taken here keeps the objective alive while it waits in a queue, after the
    // event is gone. A null pointer gives an empty refptr.
    if (objective)
        objective->grab();
    return core::refptr<GObjectiveBase>(objective);
}

} // namespace

GGoalsPanel::GGoalsPanel() { setCategoryMask(kCategoryMask); }

GGoalsPanel::~GGoalsPanel() {
    deleteAnimators();
    Host = nullptr;
}

// The panel owns its animators through plain pointers, so they must be deleted before the list is
// cleared.
void GGoalsPanel::deleteAnimators() {
    for (GGoalAnimator* animator : Animators)
        delete animator;
    Animators.clear();
}

// --- Set-up ----------------------------------------------------------------------

void GGoalsPanel::setup(BaseNode* upperPanel) {
    // If a return below cuts the set-up short, the pool stays empty and addQueuedLine leaves its
    // queue waiting.
    LinePool.clear();
    if (!upperPanel)
        return;
    BaseNode* goals = upperPanel->findChildByName(kGoalsNodeName, 1);
    if (!goals)
        return;
    GoalsNode = goals;
    if (BaseNode* goalTemplate = goals->findChildByName(kGoalTemplateName, 1)) {
        // The template serves only as the source of the clones; addQueuedLine shows a clone when
        // it takes one into use.
        goalTemplate->setVisible(false);
        for (u32 i = 0; i < kPoolSize; ++i)
            LinePool.push_back(goalTemplate->cloneNode(goals, goals->getSceneManager()));
    }
    PanelWidth = goals->getBounds().x;
    // The marker nodes carry layout numbers in their bounds. A missing marker leaves the value as
    // it was.
    if (BaseNode* marker = goals->findChildByName(kNominalGoalWidthName, 1))
        NominalGoalWidth = marker->getBounds().x;
    if (BaseNode* marker = goals->findChildByName(kMinimumGoalWidthName, 1))
        MinimumGoalWidth = marker->getBounds().x;
    if (BaseNode* marker = goals->findChildByName(kOneLineHeightName, 1))
        OneLineHeight = marker->getBounds().y;
    if (BaseNode* marker = goals->findChildByName(kTwoLinesHeightName, 1))
        TwoLinesHeight = marker->getBounds().y;
}

u32 GGoalsPanel::getFirstGoalObjectiveId() const {
    if (Lines.empty() || !Lines[0].Objective)
        return kNoObjective;
    return Lines[0].Objective->getNameId().getId();
}

// --- Tick ----------------------------------------------------------------------------

bool GGoalsPanel::forgetLinesOfAGoneNode() {
    // tick and onEvent call this first, before anything can touch a line node that is gone. The
    // two queues are kept, so waiting objectives can still get lines once setup has filled the
    // pool again.
    if (GoalsNode || (Lines.empty() && LinePool.empty()))
        return false;
    // The line nodes went with the goals node.
    deleteAnimators();
    Lines.clear();
    LinePool.clear();
    Animating = false;
    return true;
}

void GGoalsPanel::tick(u32 elapsedMs) {
    forgetLinesOfAGoneNode();
    if (!Animators.empty()) {
        // Animating still holds the result of the previous tick, so this does its work only on the
        // first tick after lines were added or removed. It runs before the loop so that its new
        // targets merge into animators that have not advanced yet.
        fitWidths();
        u32 i = 0;
        while (i < Animators.size()) {
            if (Animators[i]->tick(elapsedMs)) {
                ++i;
                continue;
            }
            // The last one takes the finished one's slot and is ticked in
            // this same pass.
            delete Animators[i];
            Animators.eraseUnordered(i);
        }
    }
    // The animators started by the two calls below do not raise the flag until the next tick. An
    // add and a removal can therefore start in the same tick, and fitWidths then sees both.
    Animating = !Animators.empty();
    addQueuedLine();
    removeQueuedLine();
}

// --- Lines -------------------------------------------------------------------------

s32 GGoalsPanel::lineIndexOf(const GObjectiveBase* objective) const {
    for (u32 i = 0; i < Lines.size(); ++i)
        if (Lines[i].Objective.get() == objective)
            return static_cast<s32>(i);
    return -1;
}

s32 GGoalsPanel::lineIndexOfNode(const BaseNode* node) const {
    for (u32 i = 0; i < Lines.size(); ++i)
        if (Lines[i].Node == node)
            return static_cast<s32>(i);
    return -1;
}

void GGoalsPanel::measureDescription(TextNode* text, const core::stringw& description, SGoalLine& line) const {
    // The bounds are copied because the text is resized for measuring and gets them back at the
    // end.
    const core::vector3df bounds = text->getBounds();
    text->setBounds(core::vector3df(NominalGoalWidth, kMeasureHeight, 0.f));
    text->setWordWrap(false);
    text->setText(description);
    // Without wrapping this is the full width of the description; the second measurement gives the
    // widest line when it wraps at the nominal width.
    line.SingleLineWidth = text->getWidestLine() + ExtraWidth;
    text->setWordWrap(true);
    line.WrappedWidth = text->getWidestLine() + ExtraWidth;
    text->setBounds(bounds);
}

void GGoalsPanel::addQueuedLine() {
    if (Animating || AddQueue.empty() || LinePool.empty())
        return;
    // This copy keeps the objective alive after its queue entry is erased.
    core::refptr<GObjectiveBase> objective = AddQueue[0];
    // An objective that already has a line is dropped, so it never gets a second one.
    if (lineIndexOf(objective.get()) >= 0) {
        AddQueue.erase(0);
        return;
    }
    CDictionary* dictionary = getDictionary();
    // The entry stays queued for a later try, and no node has been taken from the pool yet.
    if (!dictionary)
        return;
    BaseNode* node = LinePool[LinePool.size() - 1];
    LinePool.erase(LinePool.size() - 1);
    node->setVisible(true);
    auto* text = nodeCast<TextNode>(node->findChildByName(kTextName, 2));
    if (!text) {
        // A line without its text is not usable; it stays out of the pool.
        AddQueue.erase(0);
        refresh(true);
        return;
    }
    // The new line starts at the right end of the last one. If two lines of 200 and 150 come
    // before a tick, the first starts at 0 and the second at 200; their moves add up so that they
    // end at -350 and -150, side by side up to x = 0.
    f32 startX = 0.f;
    if (!Lines.empty()) {
        const BaseNode* last = Lines[Lines.size() - 1].Node;
        startX = last->getPosition().x + last->getBounds().x;
    }
    SGoalLine line;
    line.Objective = objective;
    line.Node = node;
    measureDescription(text, dictionary->expand(objective ? objective->getDescription() : core::stringw()), line);
    const f32 width = std::max(MinimumGoalWidth, line.SingleLineWidth);
    // The new line is not in Lines yet, so this loop makes room for it without moving it too.
    for (const SGoalLine& shown : Lines)
        addMove(shown.Node, -width, 0.f, true);
    node->setPosition(core::vector3df(startX, 0.f, 0.f));
    node->setBounds(core::vector3df(width, OneLineHeight, 0.f));
    addMove(node, -width - startX, 0.f, true);
    // The node has this size already, so the delta is zero, but the tick still passes the size on
    // to the background, arrow and text. fitWidths can give this resize another target first.
    addResize(node, width, OneLineHeight);
    Lines.push_back(line);
    AddQueue.erase(0);
    // This also sets the new line's ProgressWidth, which assignWidths needs as a lower limit on
    // the next tick.
    refresh(true);
}

void GGoalsPanel::removeQueuedLine() {
    if (Animating || RemovalQueue.empty())
        return;
    core::refptr<GObjectiveBase> objective = RemovalQueue[0];
    // The entry goes first, so a completed objective without a line is simply dropped.
    RemovalQueue.erase(0);
    const s32 index = lineIndexOf(objective.get());
    if (index >= 0) {
        BaseNode* node = Lines[index].Node;
        addMove(node, 0.f, -2.f * node->getBounds().y, false);
        for (s32 i = 0; i < index; ++i)
            addMove(Lines[i].Node, Lines[index].Node->getBounds().x, 0.f, true);
        // Nodes are taken from the back of the pool, so this one, still drifting away, is the last
        // to be reused.
        LinePool.push_front(node);
        Lines.erase(static_cast<u32>(index));
    }
    refresh(true);
}

void GGoalsPanel::refresh(bool force) {
    // An add or a removal has just started animators itself, so it has to force the refresh.
    if (!force && !Animators.empty())
        return;
    // refreshLine uses the dictionary without a check of its own.
    if (!getDictionary() || Lines.empty())
        return;
    for (SGoalLine& line : Lines)
        refreshLine(line);
}

void GGoalsPanel::refreshLine(SGoalLine& line) {
    GObjectiveBase* objective = line.Objective.get();
    if (!objective || !line.Node)
        return;
    if (auto* text = nodeCast<TextNode>(line.Node->findChildByName(kTextName, 2)))
        text->setText(getDictionary()->expand(objective->getDescription()));
    if (auto* progress = nodeCast<TextNode>(line.Node->findChildByName(kProgressTextName, 3)))
        progress->setText(objective->getProgressText());
    auto* marks = nodeCast<ListNode>(line.Node->findChildByName(kProgressListName, 3));
    if (!marks)
        return;
    // A line cloned into a running scene has not had its mark template
    // applied yet.
    if (!marks->getElementTemplate())
        marks->applyTemplate();
    // A negative target counts as no marks at all.
    const s32 count = std::max(0, objective->getTargetValue());
    marks->setItemsCount(count);
    marks->updateElements();
    // The marks fill from the right: the last `current` ones are passed.
    const s32 current = objective->getCurrentValue();
    // With 5 marks and a current value of 2, items 4 and 3 are passed and items 2, 1 and 0 are
    // not. A current value above the target just passes them all.
    for (s32 k = 0; k < count; ++k) {
        const s32 item = count - 1 - k;
        const s32 element = marks->itemToElementIndex(item);
        if (BaseNode* mark = marks->getElementNode(element))
            mark->setState(k < current ? kPassedState : kNotPassedState, nullptr, 0);
    }
    const BaseNode* markTemplate = marks->getElementTemplate();
    const f32 markWidth = markTemplate ? markTemplate->getBounds().x : 0.f;
    // This is the least width that holds the marks; assignWidths and shrinkWidths do not go below
    // it.
    line.ProgressWidth = static_cast<f32>(count) * markWidth + ExtraWidth;
}

// --- Widths ----------------------------------------------------------------------------

void GGoalsPanel::fitWidths() {
    if (Animating || Lines.empty())
        return;
    f32 singleLineSum = 0.f;
    for (SGoalLine& line : Lines) {
        // The flag belongs to one fitting only; assignWidths sets it again where a minimum
        // applies.
        line.Clamped = false;
        singleLineSum += line.SingleLineWidth;
    }
    const bool oneLine = singleLineSum < PanelWidth;
    assignWidths(!oneLine);
    f32 total = 0.f;
    for (const SGoalLine& line : Lines)
        total += line.AssignedWidth;
    // The total is taken again because the minimums can push it past the panel. With a panel of
    // 600, single widths of 100 and 480 fit, but a minimum of 150 makes them 630, so they are
    // shrunk and get the height for two lines.
    if (total < PanelWidth) {
        layOut(oneLine ? OneLineHeight : TwoLinesHeight);
        return;
    }
    shrinkWidths();
    layOut(TwoLinesHeight);
}

void GGoalsPanel::assignWidths(bool wrapped) {
    f32 wrappedSum = 0.f;
    for (const SGoalLine& line : Lines)
        wrappedSum += line.WrappedWidth;
    for (u32 i = Lines.size(); i-- > 0;) {
        SGoalLine& line = Lines[i];
        f32 width = line.SingleLineWidth;
        // Each line gets a share by its wrapped width: 100 and 200 in a panel of 600 become 200
        // and 400. The check avoids dividing by zero.
        if (wrapped)
            width = wrappedSum > 0.f ? line.WrappedWidth / wrappedSum * PanelWidth : 0.f;
        if (width < MinimumGoalWidth) {
            width = MinimumGoalWidth;
            line.Clamped = true;
        }
        if (width < line.ProgressWidth) {
            width = line.ProgressWidth;
            line.Clamped = true;
        }
        line.AssignedWidth = width;
    }
}

void GGoalsPanel::shrinkWidths() {
    f32 total = 0.f;
    f32 unclamped = 0.f;
    for (const SGoalLine& line : Lines) {
        total += line.AssignedWidth;
        if (!line.Clamped)
            unclamped += line.AssignedWidth;
    }
    // Only lines that were not raised to a minimum give up width, each in proportion to its own.
    // In the case of 150 and 480 in 600, the excess of 30 comes entirely off the 480.
    const f32 excess = total - PanelWidth;
    for (SGoalLine& line : Lines) {
        if (!line.Clamped && unclamped > 0.f)
            line.AssignedWidth -= line.AssignedWidth / unclamped * excess;
        // The marks take priority, so the row can still end up wider than the panel.
        line.AssignedWidth = std::max(line.AssignedWidth, line.ProgressWidth);
    }
}

void GGoalsPanel::layOut(f32 height) {
    f32 shift = 0.f;
    for (u32 i = Lines.size(); i-- > 0;) {
        SGoalLine& line = Lines[i];
        // Going from right to left, the shift gathers the growth of this line and of those to its
        // right. If the last line goes from 180 to 160 it moves right by 20; if the one before it
        // goes from 150 to 200, the shift becomes 30 and it moves left by 30. The bounds still
        // hold the old widths, since the resizes run later.
        shift += line.AssignedWidth - line.Node->getBounds().x;
        addMove(line.Node, -shift, 0.f, true);
        addResize(line.Node, line.AssignedWidth, height);
    }
}

// --- Animators ---------------------------------------------------------------------------

void GGoalsPanel::addMove(BaseNode* node, f32 dx, f32 dy, bool fast) {
    addAnimator(new GGoalMoveAnimator(
                    node, core::vector2df(dx, dy), fast ? GGoalMoveAnimator::EK_FAST : GGoalMoveAnimator::EK_SLOW),
                false);
}

void GGoalsPanel::addResize(BaseNode* node, f32 width, f32 height) {
    addAnimator(new GGoalResizeAnimator(node, width, height), true);
}

// Takes ownership of the animator: it is either stored or, once merged, deleted. The resize
// argument must match its real type, because the casts are not checked.
void GGoalsPanel::addAnimator(GGoalAnimator* animator, bool resize) {
    for (GGoalAnimator* running : Animators) {
        const bool merged = resize ? running->mergeResize(static_cast<const GGoalResizeAnimator&>(*animator))
                                   : running->mergeMove(static_cast<const GGoalMoveAnimator&>(*animator));
        if (merged) {
            delete animator;
            return;
        }
    }
    Animators.push_back(animator);
}

// --- Events ------------------------------------------------------------------------------

const EventMap& GGoalsPanel::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&GGoalsPanel::onGoalClick>(),
                                  EventMap::row<&GGoalsPanel::onGoalHover>(),
                                  EventMap::row<&GGoalsPanel::onGoalHoverEnd>(),
                                  EventMap::row<&GGoalsPanel::onObjectiveActivated>(),
                                  EventMap::row<&GGoalsPanel::onObjectiveShown>(),
                                  EventMap::row<&GGoalsPanel::onObjectiveCompleted>(),
                                  EventMap::row<&GGoalsPanel::onObjectivesChanged>(),
                              });
    return map;
}

bool GGoalsPanel::onEvent(CEvent* event) {
    forgetLinesOfAGoneNode();
    // The result of the handlers is not passed on; the panel returns false for every event.
    dispatchThroughMap(getEventMap(), event);
    return false;
}

bool GGoalsPanel::isGoalNode(const BaseNode* node) const {
    // The test covers Host and Level as well, so the click and hover handlers can use both
    // afterwards without checking.
    return Host && Level && node && node->getName() == kGoalTemplateName;
}

void GGoalsPanel::showGoalTutorial(BaseNode* node, s32 delayMs) {
    const s32 index = lineIndexOfNode(node);
    // A node can bear the template's name without being a line on show, for example the template
    // itself.
    if (index < 0 || !Lines[index].Objective)
        return;
    Level->showMicroTutorial(Lines[index].Objective->getNameId(), delayMs);
    playObjectiveCue(GameNameConstants::Tutorial);
}

bool GGoalsPanel::onGoalClick(CEventControlClicked* event) {
    BaseNode* node = event->control;
    if (!isGoalNode(node))
        return false;
    // The loop ends as soon as the window has closed; if it is still open after both updates, the
    // click is ignored.
    for (s32 i = 0; i < kClickUpdatesForWindow && Host->isTutorialWindowOpen(); ++i)
        Host->updateScreen(1);
    if (Host->isTutorialWindowOpen())
        return false;
    showGoalTutorial(node, 0);
    return false;
}

bool GGoalsPanel::onGoalHover(CEventControlHoverIn* event) {
    BaseNode* node = event->gained;
    if (!isGoalNode(node) || Host->isTutorialWindowOpen())
        return false;
    const GGlobalConfig defaults;
    // The local defaults stand in when the level has no configuration, and they must live as long
    // as this pointer is used.
    const GGlobalConfig* config = Level->getGlobalConfig() ? Level->getGlobalConfig() : &defaults;
    showGoalTutorial(node, config->MicroTutorialShowTime);
    return false;
}

bool GGoalsPanel::onGoalHoverEnd(CEventControlHoverOut* event) {
    // Hiding needs no Host, so this checks Level and the name directly instead of calling
    // isGoalNode.
    if (Level && event->lost && event->lost->getName() == kGoalTemplateName)
        Level->hideMicroTutorial(false);
    return false;
}

// Activation alone adds no line; onObjectiveShown does that.
bool GGoalsPanel::onObjectiveActivated(GEventObjectiveActivated* /*event*/) { return false; }

bool GGoalsPanel::onObjectiveShown(GEventObjectiveShown* event) {
    if (!event->Objective)
        return false;
    AddQueue.push_back(held(event->Objective));
    // With no animation under way the line appears at once; otherwise the entry waits for a later
    // tick.
    addQueuedLine();
    return false;
}

bool GGoalsPanel::onObjectiveCompleted(GEventObjectiveCompleted* event) {
    if (!event->Objective || event->ObjectiveName == kFirstPhantomObjectiveName)
        return false;
    RemovalQueue.push_back(held(event->Objective));
    // The line gets its final progress while it is still in Lines; after the removal no refresh
    // reaches it.
    refresh(false);
    removeQueuedLine();
    return false;
}

bool GGoalsPanel::onObjectivesChanged(GEventObjectivesChanged* /*event*/) {
    refresh(false);
    return false;
}

} // namespace qen
