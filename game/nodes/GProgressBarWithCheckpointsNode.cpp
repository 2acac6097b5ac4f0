/*
 * Keeps one checkpoint node per stage weight along a progress bar, each cloned from a hidden
 * template node. Loading or applying a template binds that template, rebuildCheckpoints then
 * brings the number of clones in line with the weights and places them, and after that the calls
 * taking an index switch a checkpoint's state and look; an index past the end is ignored. The
 * clones are part nodes held in this class's own array, which is why transforms, colours, the
 * scene manager and rendering are passed on to them here.
 */
#include "game/nodes/GProgressBarWithCheckpointsNode.h"

#include "audio/CSoundManager.h"
#include "device/CQENDevice.h"
#include "game/app/DeviceSoundManager.h"
#include "game/app/GameNameConstants.h"
#include "game/nodes/GPartNodes.h"
#include "nodes/TextNode.h"

namespace qen {

namespace {

// A direct child's text node, shown with the number.
void showNumber(BaseNode* node, SNameId child, s32 number) {
    // A child that is absent or is not a text node is skipped, so a template may leave out either
    // number.
    if (TextNode* text = nodeCast<TextNode>(node->findChildByName(child, 1))) {
        text->setVisible(true);
        text->setText(core::stringw(number));
    }
}

} // namespace

GProgressBarWithCheckpointsNode::GProgressBarWithCheckpointsNode(const SContentKey& key,
                                                                 BaseNode* parent,
                                                                 SceneManager* manager)
    : ProgressBarNode(key, parent, manager) {}

GProgressBarWithCheckpointsNode::~GProgressBarWithCheckpointsNode() {
    // The loop needs a non-const reference, because releasePartNode clears the pointer in the
    // entry itself.
    for (SCheckpoint& checkpoint : Checkpoints)
        releasePartNode(checkpoint.node);
    Template = nullptr;
}

void GProgressBarWithCheckpointsNode::play(BaseNode* node, SNameId state) { node->setState(state, nullptr, 1); }

// --- Binding ------------------------------------------------------------------------

void GProgressBarWithCheckpointsNode::bindTemplate(bool fromTemplateRoot) {
    BaseNode* found = findOwnOrTemplatePart(*this, QEN_NAME_ID("Checkpoint"), fromTemplateRoot);
    Template = found;
    if (found)
        found->setVisible(false);
}

void GProgressBarWithCheckpointsNode::onLoaded() {
    ProgressBarNode::onLoaded();
    bindTemplate(false);
}

void GProgressBarWithCheckpointsNode::applyTemplate() {
    if (!getSceneManager())
        return;
    // The base goes first, so that bindTemplate searches the template root that is in place
    // afterwards. The knob comes last, once the parts are settled.
    ProgressBarNode::applyTemplate();
    bindTemplate(true);
    updateFromValue();
}

void GProgressBarWithCheckpointsNode::updateFromValue() {
    // An empty range, or a bar without stages yet, leaves the knob as it is.
    if (!getSlidingArea() || !getKnob() || !(getMinValue() < getMaxValue()) || Weights.empty())
        return;
    ProgressBarNode::updateFromValue();
}

// --- Checkpoints --------------------------------------------------------------------

void GProgressBarWithCheckpointsNode::rebuildCheckpoints() {
    BaseNode* templ = Template.get();
    if (!templ || Weights.empty())
        return;
    const u32 wanted = Weights.size();
    while (Checkpoints.size() < wanted) {
        BaseNode* copy = templ->cloneNode(nullptr, getSceneManager());
        // A failed clone ends the call before placing. The copies made so far stay in the array,
        // and a later call carries on from that count.
        if (!copy)
            return;
        // The creation reference is handed over here; from now on the node lives by the reference
        // that releasePartNode drops.
        adoptPartNode(this, copy);
        SCheckpoint checkpoint;
        checkpoint.node = copy;
        Checkpoints.push_back(checkpoint);
        play(copy, QEN_NAME_ID("WithTime"));
    }
    while (Checkpoints.size() > wanted) {
        releasePartNode(Checkpoints[0].node);
        // The order of the remaining entries may change, so placeCheckpoints has to follow to give
        // out positions and numbers anew.
        Checkpoints.eraseUnordered(0);
    }
    placeCheckpoints();
}

// Each checkpoint stands at the end of its stage, its "WithoutTime" child
// spanning the stage back to the previous checkpoint.
void GProgressBarWithCheckpointsNode::placeCheckpoints() {
    const f32 width = getBounds().x;
    const f32 y = Template->getPosition().y;
    f32 share = 0.f;
    f32 previousX = 0.f;
    for (u32 i = 0; i < Checkpoints.size(); ++i) {
        BaseNode* node = Checkpoints[i].node;
        share += Weights[i];
        const f32 x = width * share;
        // The template was hidden when it was bound, so its copies have to be shown explicitly.
        node->setVisible(true);
        node->setPosition(core::vector3df(x, y, kCheckpointDepth));
        showNumber(node, QEN_NAME_ID("Text"), static_cast<s32>(i + 1));
        if (BaseNode* span = node->findChildByName(QEN_NAME_ID("WithoutTime"), 1)) {
            // The span is placed in the checkpoint's own units, so the pivot is added to the
            // distance back. For a checkpoint at 200 after one at 100, with a pivot x of 15, the
            // span gets x -85 and width 100, which ends it at 15, the pivot again.
            span->setPosition(
                core::vector3df(previousX - x + node->getPivotPoint().x, span->getPosition().y, span->getPosition().z));
            const core::vector3df& bounds = span->getBounds();
            span->setBounds(core::vector3df(x - previousX, bounds.y, bounds.z));
        }
        previousX = x;
    }
}

// The pointer leads into the array and holds only until a checkpoint is added or removed.
GProgressBarWithCheckpointsNode::SCheckpoint* GProgressBarWithCheckpointsNode::findCheckpoint(u32 index) {
    return index < Checkpoints.size() ? &Checkpoints[index] : nullptr;
}

const GProgressBarWithCheckpointsNode::SCheckpoint* GProgressBarWithCheckpointsNode::getCheckpoint(u32 index) const {
    return index < Checkpoints.size() ? &Checkpoints[index] : nullptr;
}

bool GProgressBarWithCheckpointsNode::isCheckpointPassed(u32 index) const {
    const SCheckpoint* checkpoint = getCheckpoint(index);
    // A flashed checkpoint does not count as passed.
    return checkpoint && (checkpoint->state == ECS_PASSED_OK || checkpoint->state == ECS_PASSED_FAIL);
}

bool GProgressBarWithCheckpointsNode::isCheckpointPaused(u32 index) const {
    const SCheckpoint* checkpoint = getCheckpoint(index);
    return checkpoint && checkpoint->paused;
}

void GProgressBarWithCheckpointsNode::setCheckpointWithoutTime(u32 index, bool withoutTime) {
    SCheckpoint* checkpoint = findCheckpoint(index);
    if (!checkpoint)
        return;
    checkpoint->withoutTime = withoutTime;
    play(checkpoint->node, withoutTime ? QEN_NAME_ID("WithoutTime") : QEN_NAME_ID("WithTime"));
}

void GProgressBarWithCheckpointsNode::setCheckpointPaused(u32 index, bool paused) {
    SCheckpoint* checkpoint = findCheckpoint(index);
    // A passed checkpoint keeps its outcome look, and repeating the current value does not restart
    // the animation.
    if (!checkpoint || isCheckpointPassed(index) || checkpoint->paused == paused)
        return;
    checkpoint->paused = paused;
    play(checkpoint->node, paused ? QEN_NAME_ID("PauseOn") : QEN_NAME_ID("PauseOff"));
}

void GProgressBarWithCheckpointsNode::setCheckpointTime(u32 index, s32 time) {
    if (SCheckpoint* checkpoint = findCheckpoint(index))
        showNumber(checkpoint->node, QEN_NAME_ID("Time"), time);
}

void GProgressBarWithCheckpointsNode::flashCheckpoint(u32 index) {
    SCheckpoint* checkpoint = findCheckpoint(index);
    // Guards against a second flash in a row, so callers may repeat the call without restarting
    // the state or the cue.
    if (!checkpoint || checkpoint->state == ECS_FLASHED)
        return;
    checkpoint->state = ECS_FLASHED;
    play(checkpoint->node, QEN_NAME_ID("Flashed"));
    if (CSoundManager* sounds = deviceSoundManager())
        sounds->playCue(GameNameConstants::AlmostEnd.getId());
}

// Shared by both outcomes. Repeating the same outcome does nothing, while changing from one
// outcome to the other goes through.
void GProgressBarWithCheckpointsNode::pass(u32 index, ECheckpointState outcome, SNameId stateName) {
    SCheckpoint* checkpoint = findCheckpoint(index);
    if (!checkpoint || checkpoint->state == outcome)
        return;
    checkpoint->state = outcome;
    // Lifts the pause look first; the outcome state has to be played after it to have the last
    // word.
    play(checkpoint->node, QEN_NAME_ID("PauseOff"));
    play(checkpoint->node, stateName);
    if (CSoundManager* sounds = deviceSoundManager())
        sounds->stopCue(GameNameConstants::AlmostEnd.getId());
}

void GProgressBarWithCheckpointsNode::passCheckpointFail(u32 index) {
    pass(index, ECS_PASSED_FAIL, QEN_NAME_ID("PassedFail"));
}

void GProgressBarWithCheckpointsNode::passCheckpointOk(u32 index) {
    pass(index, ECS_PASSED_OK, QEN_NAME_ID("PassedOk"));
}

// --- Parts ---------------------------------------------------------------------------

void GProgressBarWithCheckpointsNode::updateAbsoluteTransform() {
    // The base runs first, so that the checkpoints work from this node's new transform and not
    // from the old one; the colour update keeps the same order.
    ProgressBarNode::updateAbsoluteTransform();
    for (const SCheckpoint& checkpoint : Checkpoints)
        checkpoint.node->updateAbsoluteTransform();
}

void GProgressBarWithCheckpointsNode::updateAbsoluteColor() {
    ProgressBarNode::updateAbsoluteColor();
    for (const SCheckpoint& checkpoint : Checkpoints)
        checkpoint.node->updateAbsoluteColor();
}

// Copies get the manager of the moment when they are cloned; later changes reach them through this
// loop.
void GProgressBarWithCheckpointsNode::setSceneManager(SceneManager* manager, SceneNode* scene) {
    ProgressBarNode::setSceneManager(manager, scene);
    for (const SCheckpoint& checkpoint : Checkpoints)
        checkpoint.node->setSceneManager(manager, scene);
}

void GProgressBarWithCheckpointsNode::collectPartRenderItems(RenderList& list) {
    ProgressBarNode::collectPartRenderItems(list);
    for (const SCheckpoint& checkpoint : Checkpoints)
        checkpoint.node->collectRenderItems(list);
}

} // namespace qen
