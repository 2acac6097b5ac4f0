#pragma once

#include "core/threads/TimerClient.h"
#include "scene/BaseNode.h"

namespace qen {

// A container that runs its children around an ellipse centred on itself
// at a constant angular speed, from a random start angle drawn when its
// properties are read. It joins the owning scene's scheduler the first time
// it is collected for drawing and ticks every kTickIntervalMs until it is
// destroyed; each tick places every child (no allocation).
class GEllipseMovableNode : public BaseNode, public TimerClient {
    QEN_REFLECTIVE_CLASS(GEllipseMovableNode,
                         BaseNode,
                         2041,
                         L"GEllipseMovableNode",
                         QEN_PROPERTY_FIELD("EllipseSizeX", EllipseSizeX),
                         QEN_PROPERTY_FIELD("EllipseSizeY", EllipseSizeY),
                         QEN_PROPERTY_FIELD("AngularVelocity", AngularVelocity),
                         QEN_PROPERTY_FIELD("InitialAngleMin", InitialAngleMin),
                         QEN_PROPERTY_FIELD("InitialAngleMax", InitialAngleMax))
    QEN_NODE_CLONE(GEllipseMovableNode)
    QEN_NODE_READ_BY_TABLE()

public:
    static constexpr u32 kTickIntervalMs = 30;
    static constexpr s32 kDefaultEllipseSize = 100;
    static constexpr s32 kDefaultAngularVelocity = 10;
    static constexpr f32 kFullTurnDegrees = 360.f;

    explicit GEllipseMovableNode(const SContentKey& key = SContentKey(),
                                 BaseNode* parent = nullptr,
                                 SceneManager* manager = nullptr);

    // Collects as any node, then starts the motion on the owning scene's
    // scheduler when it has not started yet.
    void collectRenderItems(RenderList& list) override;
    // Reads the properties, then draws the start angle in the initial
    // range (a minimum above the maximum is logged and swapped).
    void readProperties(const CProperties& in) override;
    void writeProperties(CProperties& out) const override;
    void copyValuesFrom(const BaseNode* source) override;
    // Advances the angle and places the children; always keeps the client.
    bool tick(u32 elapsed) override;

    f32 getAngle() const { return Angle; }
    void setAngle(f32 degrees) { Angle = degrees; }
    s32 getEllipseSizeX() const { return EllipseSizeX; }
    void setEllipseSizeX(s32 size) { EllipseSizeX = size; }
    s32 getEllipseSizeY() const { return EllipseSizeY; }
    void setEllipseSizeY(s32 size) { EllipseSizeY = size; }
    s32 getAngularVelocity() const { return AngularVelocity; }
    void setAngularVelocity(s32 degreesPerSecond) { AngularVelocity = degreesPerSecond; }
    s32 getInitialAngleMin() const { return InitialAngleMin; }
    s32 getInitialAngleMax() const { return InitialAngleMax; }

private:
    void drawStartAngle();

    f32 Angle = 0.f;
    s32 EllipseSizeX = kDefaultEllipseSize;
    s32 EllipseSizeY = kDefaultEllipseSize;
    s32 AngularVelocity = kDefaultAngularVelocity;
    s32 InitialAngleMin = 0;
    s32 InitialAngleMax = 0;
};

} // namespace qen
