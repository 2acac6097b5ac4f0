/*
 * Turns a node's position, rotation, scale, skew, pivot and tint into cached absolute values, then
 * uses these for drawing and hit tests. Setters only store a value and raise a dirty flag;
 * updateDirty does the work when render items are collected. Collection runs from parent to child,
 * which matters because each node composes with its parent's cached values. A clipping node lists
 * itself as one item and draws its subtree later in render, while other nodes pass their
 * children's items straight into the list.
 */
#include "scene/BaseNode.h"

#include "scene/SceneManager.h"
#include "video/CQuadBatch2D.h"
#include "video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The node's transform and colour, render items, clipped drawing and hit
// tests.

namespace qen {

namespace {

// Factor turning a product of two 8-bit channels back into one channel.
constexpr f32 kChannelProductScale = 0.003921569f;

bool differsFromOne(f32 value) {
    return value < 1.f - BaseNode::kTransformEpsilon || value > 1.f + BaseNode::kTransformEpsilon;
}

u32 modulateChannel(u32 own, u32 parent) {
    // The factor lies just above 1/255, so 255 times 255 still gives 255 after the cast cuts off
    // the fraction. 128 times 128 gives 64.
    return static_cast<u32>(static_cast<f32>(own) * static_cast<f32>(parent) * kChannelProductScale);
}

} // namespace

void sortRenderList(RenderList& list) { list.sort(); }

// --- Setters that mark the cached transform or colour --------------------

void BaseNode::setPosition(const core::vector3df& position) {
    Position = position;
    TransformDirty = true;
}

void BaseNode::setRotation(const core::vector3df& rotation) {
    Rotation = rotation;
    TransformDirty = true;
}

void BaseNode::setScale(const core::vector3df& scale) {
    Scale = scale;
    TransformDirty = true;
}

void BaseNode::setBounds(const core::vector3df& bounds) {
    Bounds = bounds;
    TransformDirty = true;
}

void BaseNode::setPivotPoint(const core::vector2df& pivot) {
    PivotPoint = pivot;
    TransformDirty = true;
}

void BaseNode::setSkew(const core::vector2df& skew) {
    Skew = skew;
    // Skew has its own flag because its tangents must be recomputed before the matrix is.
    SkewDirty = true;
}

void BaseNode::setTintColor(core::color tint) {
    TintColor = tint;
    ColorDirty = true;
}

// --- Transform and colour ---------------------------------------------------

core::matrix4 BaseNode::getRelativeTransform() const {
    core::matrix4 r;
    // Preset to no rotation, so that the scale step below also works when the rotation is skipped.
    f32 c = 1.f;
    f32 s = 0.f;
    if (std::fabs(Rotation.z) > kTransformEpsilon) {
        const f32 radians = Rotation.z * kDegreesToRadians;
        c = std::cos(radians);
        s = std::sin(radians);
        r[0] = c;
        r[1] = s;
        r[4] = -s;
        r[5] = c;
    }
    r[12] = Position.x;
    r[13] = Position.y;
    r[14] = Position.z;
    // Each scale factor multiplies one column: x in entries 0 and 1, y in 4 and 5. Scale.z has no
    // effect here.
    if (differsFromOne(Scale.x) || differsFromOne(Scale.y)) {
        r[0] = c * Scale.x;
        r[1] = s * Scale.x;
        r[4] = -s * Scale.y;
        r[5] = c * Scale.y;
    }
    // Added after scaling, so the skew is not multiplied by the scale. The tangents come from
    // updateDirty; a newly set skew does not show here before that has run.
    r[4] += SkewTangentX;
    r[1] += SkewTangentY;
    // The pivot is the local point that lands on the position.
    if (PivotPoint.x != 0.f || PivotPoint.y != 0.f) {
        // Needs the finished entries 0, 1, 4 and 5, so it comes last. With scale 2, pivot (10, 5)
        // and position (100, 50), the translation is (80, 40), and the pivot lands on 2 * 10 + 80
        // = 100 and 2 * 5 + 40 = 50.
        r[12] = -r[0] * PivotPoint.x - r[4] * PivotPoint.y + Position.x;
        r[13] = -r[1] * PivotPoint.x - r[5] * PivotPoint.y + Position.y;
    }
    return r;
}

void BaseNode::updateAbsoluteTransform() {
    const core::matrix4 r = getRelativeTransform();
    if (!Parent) {
        AbsoluteTransform = r;
    } else {
        // Only the 2D affine part composes; depths add up.
        const core::matrix4& p = Parent->AbsoluteTransform;
        // Parent times relative: under a parent at x 100 with scale 2, a child at x 10 ends up at
        // 2 * 10 + 100 = 120. The parent's matrix is taken as cached, so it must be up to date
        // first.
        core::matrix4& a = AbsoluteTransform;
        a[0] = p[0] * r[0] + p[4] * r[1];
        a[1] = p[1] * r[0] + p[5] * r[1];
        a[4] = p[0] * r[4] + p[4] * r[5];
        a[5] = p[1] * r[4] + p[5] * r[5];
        a[12] = p[0] * r[12] + p[4] * r[13] + p[12];
        a[13] = p[1] * r[12] + p[5] * r[13] + p[13];
        a[14] = r[14] + p[14];
    }
    // Children are recomputed whether or not they are dirty, since their matrices build on this
    // one. A child with a pending skew still uses its old tangents here and is redone by its own
    // updateDirty.
    for (BaseNode* child : Children)
        child->updateAbsoluteTransform();
    TransformDirty = false;
}

void BaseNode::updateAbsoluteColor() {
    if (!Parent) {
        AbsoluteColor = TintColor;
    } else {
        // Channels multiply down the tree, alpha included, so a parent with alpha 0 makes its
        // descendants fully transparent.
        const core::color parent = Parent->AbsoluteColor;
        AbsoluteColor = core::color(modulateChannel(TintColor.getAlpha(), parent.getAlpha()),
                                    modulateChannel(TintColor.getRed(), parent.getRed()),
                                    modulateChannel(TintColor.getGreen(), parent.getGreen()),
                                    modulateChannel(TintColor.getBlue(), parent.getBlue()));
    }
    for (BaseNode* child : Children)
        child->updateAbsoluteColor();
    ColorDirty = false;
}

void BaseNode::updateDirty() {
    // The tangents must be ready before the matrix is built; a skew of 45 degrees gives a tangent
    // of about 1. The rebuild also clears TransformDirty, so one pass serves both flags.
    if (SkewDirty) {
        SkewTangentX = Skew.x == 0.f ? 0.f : std::tan(Skew.x * kDegreesToRadians);
        SkewTangentY = Skew.y == 0.f ? 0.f : std::tan(Skew.y * kDegreesToRadians);
        updateAbsoluteTransform();
        SkewDirty = false;
    } else if (TransformDirty) {
        updateAbsoluteTransform();
    }
    if (ColorDirty)
        updateAbsoluteColor();
}

// --- Drawing ------------------------------------------------------------------

void BaseNode::collectRenderItems(RenderList& list) {
    // Hides the whole subtree, as the children are not visited either.
    if (!Visible)
        return;
    updateDirty();
    if (!ChildrenClipped) {
        for (BaseNode* child : Children)
            child->collectRenderItems(list);
    } else if (!Children.empty()) {
        // The subtree is drawn by render(), inside the clip rectangle.
        list.push_back({this, nullptr, AbsoluteTransform[14]});
    }
}

void BaseNode::collectItemAndChildren(RenderList& list, IVideoTexture* texture, bool listed) {
    if (!Visible)
        return;
    updateDirty();
    // A fully transparent node leaves out its own entry, but its children are still visited and
    // brought up to date.
    if (listed && AbsoluteColor.getAlpha() != 0)
        list.push_back({this, texture, AbsoluteTransform[14]});
    for (BaseNode* child : Children)
        child->collectRenderItems(list);
}

core::rect<s32> BaseNode::getClipRectangle() const {
    const core::matrix4& a = AbsoluteTransform;
    // The result is the upright box around the four transformed corners, so a rotated node clips
    // to more than its own area. Bounds of 100 by 50 with scale 2 at (10, 20) give (10, 20) to
    // (210, 120).
    const f32 corners[4][2] = {{0.f, 0.f}, {Bounds.x, 0.f}, {0.f, Bounds.y}, {Bounds.x, Bounds.y}};
    f32 minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    for (u32 i = 0; i < 4; ++i) {
        const f32 x = a[0] * corners[i][0] + a[4] * corners[i][1] + a[12];
        const f32 y = a[1] * corners[i][0] + a[5] * corners[i][1] + a[13];
        minX = i == 0 ? x : std::min(minX, x);
        maxX = i == 0 ? x : std::max(maxX, x);
        minY = i == 0 ? y : std::min(minY, y);
        maxY = i == 0 ? y : std::max(maxY, y);
    }
    return core::rect<s32>(
        static_cast<s32>(minX), static_cast<s32>(minY), static_cast<s32>(maxX), static_cast<s32>(maxY));
}

void BaseNode::render(IVideoDriver* driver) {
    // An unclipped node draws nothing here, because its children were put in the outer list by
    // collectRenderItems.
    if (!ChildrenClipped || !driver)
        return;
    RenderList items;
    for (BaseNode* child : Children)
        child->collectRenderItems(items);
    renderClipped(driver, items);
}

void BaseNode::renderClipped(IVideoDriver* driver, RenderList& items) {
    // Without depth sorting the items keep the order in which the tree was walked.
    if (SceneManagerPtr && SceneManagerPtr->isDepthSorting() && items.size() > 1)
        sortRenderList(items);
    if (items.empty())
        return;

    core::rect<s32> clip = getClipRectangle();
    CQuadBatch2D* batch = driver->getQuadBatch();
    // What was batched before is drawn under the previous clipping.
    batch->flushNow();
    const core::rect<s32> previous = driver->getClipRect();
    const bool previousEnabled = driver->isClipRectEnabled();
    // Intersecting with the active rectangle keeps a nested clipping node from drawing outside the
    // one around it.
    if (previousEnabled && previous.isValid())
        clip.clipTo(previous);
    driver->setClipRect(clip);
    driver->setClipRectEnabled(true);

    for (const SRenderListEntry& item : items)
        item.node->render(driver);

    // The items' quads must go out before the old clipping returns, or they would be drawn under
    // it.
    batch->flushNow();
    driver->setClipRect(previous);
    driver->setClipRectEnabled(previousEnabled);
}

// --- Hit tests ------------------------------------------------------------------

bool BaseNode::absoluteToLocal(const core::vector2df& point, core::vector2df& local) const {
    core::matrix4 inverse;
    // Fails when the matrix has no inverse, for example with a scale of 0; local is then left
    // unchanged.
    if (!AbsoluteTransform.getInverse2D(inverse))
        return false;
    local.x = inverse[0] * point.x + inverse[4] * point.y + inverse[12];
    local.y = inverse[1] * point.x + inverse[5] * point.y + inverse[13];
    return true;
}

bool BaseNode::isPointInside(const core::vector2df& point) const {
    core::vector2df local;
    if (!absoluteToLocal(point, local))
        return false;
    // The edges do not count as inside, so a node with zero width or height contains no point.
    return local.x > 0.f && local.x < Bounds.x && local.y > 0.f && local.y < Bounds.y;
}

bool BaseNode::isHitAt(const core::vector2df&) const { return false; }

} // namespace qen
