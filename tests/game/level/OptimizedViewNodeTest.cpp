#include "game/level/GOptimizedViewNode.h"

#include "device/CQENDevice.h"
#include "game/level/GObjectNode.h"
#include "game/nodes/GRectangleNode.h"

#include "game/nodes/GameNodesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qen;

namespace {

// A game object whose screen rectangle the test gives, wherever its node is.
class FixedRectObject : public GObjectNode {
public:
    using GObjectNode::GObjectNode;
    const core::rectf& getScreenRect() const override { return Rect; }
    core::rectf Rect;
};

// The device with a driver whose screen is 800 x 600. It is made before
// the scene opens: opening a scene reaches the device, and would otherwise
// make a default one that nothing releases.
struct SScreenDevice {
    SScreenDevice() : Device(CQENDevice::createDevice(SQENDeviceParameters())) {
        if (Device)
            Device->VideoDriver = new test::CMemoryVideoDriver(core::size2du(800, 600));
    }
    ~SScreenDevice() {
        if (Device)
            Device->releaseRef();
    }
    CQENDevice* Device;
};

// A view in an open scene, on a device whose driver's screen is 800 x 600.
class OptimizedViewNodeTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Screen.Device, nullptr);
        View = new GOptimizedViewNode(SContentKey(), Scene.scene.get());
        View->releaseRef();
    }

    // A rectangle of 100 x 100 that draws, named and placed under the parent.
    static GRectangleNode* addBox(BaseNode* parent, const char* name, f32 x, f32 y, f32 rotation = 0.f) {
        GRectangleNode* box = test::addNamed<GRectangleNode>(parent, name);
        box->setFillColor(core::color(0xFF808080u));
        box->setPosition(core::vector3df(x, y, 0.f));
        box->setRotation(core::vector3df(0.f, 0.f, rotation));
        return box;
    }

    std::vector<std::string> collectedNames() const {
        std::vector<std::string> names;
        for (const SRenderListEntry& entry : Scene.collect())
            names.push_back(entry.node->getName().getName().c_str());
        std::sort(names.begin(), names.end());
        return names;
    }

    test::SDeviceSingletonKeeper Singleton;
    SScreenDevice Screen;
    test::SOpenScene Scene;
    GOptimizedViewNode* View = nullptr;
};

TEST_F(OptimizedViewNodeTest, OnlyChildrenThatCanBeOnTheScreenAreCollected) {
    struct SCase {
        const char* name;
        f32 x;
        f32 y;
        f32 rotation;
        bool collected;
    };
    const SCase cases[] = {
        {"inside", 100.f, 100.f, 0.f, true},
        {"wholly left, far corner on the edge", -100.f, 0.f, 0.f, false},
        {"straddling the left edge", -50.f, 0.f, 0.f, true},
        {"straddling the bottom edge", 0.f, 550.f, 0.f, true},
        {"right of the screen", 800.f, 0.f, 0.f, false},
        {"just inside the right edge", 799.f, 0.f, 0.f, true},
        {"below the screen", 0.f, 600.f, 0.f, false},
        {"above the screen", 0.f, -100.f, 0.f, false},
        // Turned half round: it covers (-50..50) on both axes, but its far
        // corner lies off the screen.
        {"rotated, partly visible", 50.f, 50.f, 180.f, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        GRectangleNode* box = addBox(View, c.name, c.x, c.y, c.rotation);
        const std::vector<std::string> names = collectedNames();
        EXPECT_EQ(std::count(names.begin(), names.end(), std::string(c.name)), c.collected ? 1 : 0);
        View->removeChild(box);
    }
}

TEST_F(OptimizedViewNodeTest, GameObjectsAreJudgedByTheirScreenRectangle) {
    auto* inView = test::addNamed<FixedRectObject>(View, "ObjectNodeOffRectOn");
    inView->setPosition(core::vector3df(-1000.f, -1000.f, 0.f));
    inView->Rect = core::rectf(700.f, 500.f, 900.f, 700.f);
    addBox(inView, "InsideOne", 0.f, 0.f);
    auto* outOfView = test::addNamed<FixedRectObject>(View, "ObjectNodeOnRectOff");
    outOfView->Rect = core::rectf(-300.f, 0.f, -100.f, 100.f);
    addBox(outOfView, "InsideOther", 0.f, 0.f);
    EXPECT_EQ(collectedNames(), std::vector<std::string>{"InsideOne"});
}

TEST_F(OptimizedViewNodeTest, ANestedViewFiltersItsOwnChildren) {
    auto* nested = test::addNamed<GOptimizedViewNode>(View, "Nested");
    nested->setPosition(core::vector3df(-1000.f, -1000.f, 0.f));
    addBox(nested, "Gone", 0.f, 0.f);
    addBox(nested, "Back", 1000.f, 1000.f);
    EXPECT_EQ(collectedNames(), std::vector<std::string>{"Back"});
}

TEST_F(OptimizedViewNodeTest, AHiddenViewCollectsNothing) {
    addBox(View, "Box", 0.f, 0.f);
    View->setVisible(false);
    EXPECT_TRUE(collectedNames().empty());
}

} // namespace
