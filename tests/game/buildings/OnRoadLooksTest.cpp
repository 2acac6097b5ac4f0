// How an on-road location binds its template (bars, markers, footprint,
// quest hint, mirrored or not) and which looks it plays for the pointer.

#include "game/buildings/GOnRoadLocationNode.h"

#include "core/properties/CProperties.h"
#include "device/events/CEventMouseInput.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GWGridNode.h"
#include "game/nodes/GProgressBarWithSignNode.h"
#include "nodes/TextNode.h"
#include "scene/TemplateCollectionNode.h"

#include "game/buildings/OnRoadTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using core::refptr;

// The look "Ruin" of 100 x 80 with its markers 10 from the left, the look
// "Well" with a quest hint of its own, and the quest hint template whose
// "Bg" is 40 x 20.
refptr<TemplateCollectionNode> makeTemplates() {
    refptr<TemplateCollectionNode> templates(new TemplateCollectionNode());
    BaseNode* ruin = test::addNamed(templates.get(), "Ruin");
    ruin->setBounds(core::vector3df(100.f, 80.f, 0.f));
    test::addNamed(ruin, "MarkerContainer")->setPosition(core::vector3df(10.f, 5.f, 0.f));
    BaseNode* well = test::addNamed(templates.get(), "Well");
    test::addNamed(well, "GameQuestHint");
    // A copy of this template keeps the type, which the cast in the mirrored test relies on to
    // read the states the hint was given.
    BaseNode* hint = test::addNamed<test::RecordingIcon>(templates.get(), "GameQuestHint");
    test::addNamed(hint, "Bg")->setBounds(core::vector3df(40.f, 20.f, 0.f));
    templates->onLoaded();
    return templates;
}

// Holds the templates, the scene opened on them and one level with its configuration; place() puts
// a location in that scene and binds its look. The templates are declared first because the
// scene's member takes their pointer in the constructor.
class OnRoadLooksTest : public testing::Test {
protected:
    OnRoadLooksTest() : templates(makeTemplates()), open(templates.get()) {
        // Without a main office the workers count as covered.
        configuration->WorkersName = Worker1;
        level->setLevelConfiguration(configuration.get());
    }

    // A location of the scene with the first tutorial given, mirrored when
    // asked, with its own work bar 50 wide and a footprint marker.
    test::StateRecordingLocation* place(const char* look, const wchar_t* firstTutorial, bool mirrored) {
        auto* location = test::addNamed<test::StateRecordingLocation>(open.scene.get(), "Place");
        CProperties properties;
        properties.setStringW("FirstTutorialFileName", firstTutorial);
        location->readProperties(properties);
        location->setLevel(level.get());
        if (mirrored)
            location->setScale(core::vector3df(-1.f, 1.f, 1.f));
        test::addNamed<GProgressBarWithSignNode>(location, "ProgressBar")->setBounds(core::vector3df(50.f, 10.f, 0.f));
        test::addNamed(location, "UnwalkableRect")->setPosition(core::vector3df(3.f, 4.f, 0.f));
        // Comes last, since giving the name binds the template: the scale, the work bar and the
        // footprint marker have to be there by then. Binding again later is allowed and is how
        // other children, such as a plate, are picked up.
        location->setTemplateName(SNameId(look));
        return location;
    }

    refptr<TemplateCollectionNode> templates;
    test::SOpenScene open;
    refptr<GGameLevelScene> level{new GGameLevelScene()};
    refptr<GLevelConfiguration> configuration{new GLevelConfiguration()};
};

TEST_F(OnRoadLooksTest, TheQuestHintSitsOverTheVisualMirroredWithTheLocationAndTheMarkersReadUnmirrored) {
    struct SCase {
        bool mirrored;
        f32 hintX;
        f32 hintScaleX;
        f32 markersX;
        f32 markersScaleX;
        f32 barX;
        f32 barScaleX;
    };
    // Visual 100 wide, the hint's Bg 40: (100 - 40) / 2, or (40 + 100) / 2
    // mirrored; the markers at 100 - 10; the work bar moved by its width.
    for (const SCase& c :
         {SCase{false, 30.f, 1.f, 10.f, 1.f, 0.f, 1.f}, SCase{true, 70.f, -1.f, 90.f, -1.f, 50.f, -1.f}}) {
        SCOPED_TRACE(c.mirrored);
        test::StateRecordingLocation* location = place("Ruin", L"first.xml", c.mirrored);
        auto* hint = static_cast<test::RecordingIcon*>(location->getQuestHintNode());
        ASSERT_NE(hint, nullptr);
        EXPECT_FLOAT_EQ(hint->getPosition().x, c.hintX);
        EXPECT_FLOAT_EQ(hint->getPosition().y, -20.f);
        // The y above is minus the height of the Bg, 20, and z is the visual's height of 80 plus
        // the same 20.
        EXPECT_FLOAT_EQ(hint->getPosition().z, 80.f + 20.f);
        EXPECT_FLOAT_EQ(hint->getScale().x, c.hintScaleX);
        EXPECT_EQ(hint->states, test::StateLog{"Show"}) << "an available location shows it";

        // Placing it, or binding the template, again keeps everything where
        // it is.
        location->ensureQuestHint();
        // Binding twice must give the result of once: turned a second time, a mirrored hint would
        // have the scale 1 again and the markers would go from 90 back to 10.
        location->applyTemplate();
        EXPECT_FLOAT_EQ(hint->getScale().x, c.hintScaleX);
        EXPECT_FLOAT_EQ(hint->getPosition().x, c.hintX);

        const BaseNode* markers = location->getTemplateRoot()->findChildByName(SNameId("MarkerContainer"), 1);
        ASSERT_NE(markers, nullptr);
        EXPECT_FLOAT_EQ(markers->getPosition().x, c.markersX);
        // Inside a location scaled by -1 a scale of -1 comes to 1, so the markers read the right
        // way round. The bar is turned back in the same way and moved by its 50 to cover the same
        // stretch.
        EXPECT_FLOAT_EQ(markers->getScale().x, c.markersScaleX);
        GProgressBarWithSignNode* bar = location->getWorkProgressBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPosition().x, c.barX);
        EXPECT_FLOAT_EQ(bar->getScale().x, c.barScaleX);
        EXPECT_FALSE(bar->isVisible());

        ASSERT_EQ(location->getFootprintPoints().size(), 1u);
        // The marker's position is kept in the location's own coordinates, so the mirrored row
        // expects the same 3 and 4.
        EXPECT_TRUE(location->getFootprintPoints()[0].equals(core::vector2df(3.f, 4.f), 1e-6f));
        EXPECT_EQ(location->states.back(), "FirstOnRoadOff");
        location->complete(false);
        EXPECT_EQ(hint->states.back(), "Hide") << "a finished location has no quest";
        open.scene->removeChild(location);
    }
}

TEST_F(OnRoadLooksTest, WithoutAFirstTutorialTheVisualsQuestHintIsHidden) {
    test::StateRecordingLocation* location = place("Well", L"", false);
    // The look brings a hint of its own, yet with no first tutorial the location does not take it
    // up and hides it.
    EXPECT_EQ(location->getQuestHintNode(), nullptr);
    const BaseNode* hint = location->getTemplateRoot()->findChildByName(SNameId("GameQuestHint"), 1);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible());

    // The second tutorial's hint comes once the level can afford the work.
    CProperties properties;
    properties.setStringW("TutorialFileName", L"second.xml");
    properties.setInt("BuildGold", 5);
    // Read into a location that is already placed: the ticks below work with the new entries
    // without the template being named again.
    location->readProperties(properties);
    location->update(50);
    EXPECT_EQ(location->getQuestHintNode(), nullptr);
    // Exactly the price of 5 is enough; the tick before, with no Gold in stock, brought no hint,
    // and the location is otherwise the same.
    level->addStockAmount(Gold, 5);
    location->update(50);
    // It is the hint of the look itself, hidden until now, and not a new one made from the
    // template GameQuestHint.
    EXPECT_EQ(location->getQuestHintNode(), hint);
}

TEST_F(OnRoadLooksTest, TheFootprintMovesIntoTheWorldWithTheAnchorPoints) {
    test::StateRecordingLocation* location = place("Ruin", L"", false);
    // Moved after binding, when the footprint point had been read as 3, 4. The conversion adds the
    // position of the location: 3 + 100 and 4 + 50.
    location->setPosition(core::vector3df(100.f, 50.f, 0.f));
    refptr<GWGridNode> grid(new GWGridNode());
    location->convertAnchorPoints(grid.get(), open.scene.get());
    ASSERT_EQ(location->getFootprintPoints().size(), 1u);
    EXPECT_TRUE(location->getFootprintPoints()[0].equals(core::vector2df(103.f, 54.f), 1e-4f));
}

TEST_F(OnRoadLooksTest, ThePopupShowsTheLastResourceHeldButNeverForTheCraftGnome) {
    for (const char* name : {"Place", "CraftGnome"}) {
        test::StateRecordingLocation* location = place("Ruin", L"", false);
        location->setName(SNameId(name));
        auto* plate = test::addNamed<test::RecordingIcon>(location, "ProducePlate");
        test::addNamed(plate, "Container");
        location->setTemplateName(SNameId("Ruin")); // binds the plate
        // A single kind in the store leaves the random choice one outcome, so the plate's state
        // can be compared exactly.
        location->getResourceAmounts()[SNameId("Key")] = 2;
        location->showRandomResourcePopup(false, false);
        const bool gnome = std::string(name) == "CraftGnome";
        EXPECT_EQ(plate->isVisible(), !gnome) << name;
        EXPECT_EQ(plate->states, gnome ? test::StateLog{} : test::StateLog{"Big"}) << name;
        open.scene->removeChild(location);
    }
}

TEST_F(OnRoadLooksTest, AFinishedResourcePickupShowsWhatItGave) {
    BaseNode* look = test::addNamed(templates.get(), "OnRoadGold");
    test::addNamed<TextNode>(test::addNamed<ControlNode>(look, "Label"), "Text");
    // Called once more because the look was added after the fixture had loaded its templates.
    templates->onLoaded();
    auto* pickup = test::addNamed<test::StateRecordingLocation>(open.scene.get(), "OnRoadGold");
    pickup->setPickUp(true);
    pickup->setLevel(level.get());
    pickup->setTemplateName(SNameId("OnRoadGold"));
    auto* label = nodeCast<ControlNode>(pickup->getTemplateRoot()->findChildByName(SNameId("Label"), 1));
    ASSERT_NE(label, nullptr);
    // The label is a control of the template "Resource".
    CProperties resource;
    resource.setString("TemplateName", "Resource");
    label->readProperties(resource);
    pickup->getResourceAmounts()[Gold] = 4;
    // Taking all 4 leaves the pickup with nothing; a single tick then brings it to GORW_DONE, and
    // the label shows the amount given, not what is left, with a plus sign.
    pickup->takeResources(test::amounts({{Gold, 4}}));
    pickup->update(50);
    EXPECT_EQ(pickup->getWorkState(), GORW_DONE);
    auto* text = nodeCast<TextNode>(label->findChildByName(SNameId("Text")));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getText(), core::stringw(L"+4"));
}

// The looks of the pointer on a location without a scene: the state it is
// in, what it is and whether the pointer is over it or pressing it.
TEST(OnRoadLocationPointer, TheHoverAndPressLooksFollowTheLocationsState) {
    struct SCase {
        const char* what;
        s32 workState;
        bool pickUp;
        bool reachable;
        bool hovered;
        bool pressed;
        test::StateLog states;
    };
    // The rows show what goes before what: a pickup looks normal though unreachable, an
    // unreachable location ignores the press, and the working and finished ones play nothing. With
    // the pointer gone, the hover is ended first and then the press.
    const SCase cases[] = {
        {"pickup", GORW_AVAILABLE, true, false, true, false, {"NormalHover"}},
        {"work the level cannot pay", GORW_AVAILABLE, false, true, true, false, {"DeficitHover"}},
        {"unreachable", GORW_AVAILABLE, false, false, true, true, {"DisableHover"}},
        {"pressed", GORW_AVAILABLE, false, true, true, true, {"DeficitHover", "Pressed"}},
        {"left", GORW_AVAILABLE, false, true, false, false, {"NormalKillHover"}},
        {"left pressed", GORW_AVAILABLE, false, true, false, true, {"NormalKillHover", "KillPressed"}},
        {"working", GORW_WORKING, false, true, true, false, {}},
        {"done, hidden when unreachable", GORW_DONE, false, true, true, false, {}},
    };
    refptr<GGameLevelScene> level(new GGameLevelScene());
    for (const SCase& c : cases) {
        refptr<test::StateRecordingLocation> location(new test::StateRecordingLocation());
        location->setLevel(level.get());
        location->setPickUp(c.pickUp);
        location->setWorkState(static_cast<GOnRoadWorkState>(c.workState));
        location->makeReachable(c.reachable);
        location->setHovered(c.hovered);
        location->setPressed(c.pressed);
        // The setters above may play looks of their own; clearing here leaves those of the one
        // call under test.
        location->states.clear();
        location->enterHoverVisualState();
        EXPECT_EQ(location->states, c.states) << c.what;
    }

    // A paused level plays nothing.
    refptr<test::StateRecordingLocation> location(new test::StateRecordingLocation());
    location->setLevel(level.get());
    location->setHovered(true);
    location->states.clear();
    // The location is hovered and would play a look if the level ran, so the empty log comes from
    // the pause.
    level->setPaused(true);
    location->enterHoverVisualState();
    EXPECT_TRUE(location->states.empty());
}

TEST(OnRoadLocationPointer, TheCraftGnomeLooksReadyOnlyWithSomethingToCraft) {
    refptr<GGameLevelScene> level(new GGameLevelScene());
    refptr<test::StateRecordingLocation> gnome(new test::StateRecordingLocation());
    gnome->setName(SNameId("CraftGnome"));
    gnome->setLevel(level.get());
    gnome->makeReachable(true);
    gnome->setHovered(true);
    gnome->states.clear();
    gnome->enterHoverVisualState();
    EXPECT_EQ(gnome->states, test::StateLog{"DeficitHover"});
    core::array<SNameId> ready;
    ready.push_back(SNameId("Key"));
    // One item ready is enough for the change from DeficitHover to NormalHover; the location and
    // the pointer stay the same, so the list alone decides.
    gnome->setItemsReadyForCrafting(ready);
    gnome->states.clear();
    gnome->enterHoverVisualState();
    EXPECT_EQ(gnome->states, test::StateLog{"NormalHover"});
}

TEST(OnRoadLocationPointer, AClickLocksAnUnreachableLocationButNotAPickupOrTheCraftGnome) {
    struct SCase {
        const char* name;
        bool pickUp;
        bool reachable;
        test::StateLog states;
    };
    // Lock comes after Press and needs both an ordinary location and no way to reach it. The
    // second Ruin differs from the first in being reachable, the last two in what they are.
    const SCase cases[] = {
        {"Ruin", false, false, {"Press", "Lock"}},
        {"Ruin", false, true, {"Press"}},
        {"Chest", true, false, {"Press"}},
        {"CraftGnome", false, false, {"Press"}},
    };
    refptr<GGameLevelScene> level(new GGameLevelScene());
    for (const SCase& c : cases) {
        refptr<test::StateRecordingLocation> location(new test::StateRecordingLocation());
        location->setName(SNameId(c.name));
        location->setLevel(level.get());
        location->setPickUp(c.pickUp);
        location->makeReachable(c.reachable);
        location->states.clear();
        location->enterClickVisualState();
        EXPECT_EQ(location->states, c.states) << c.name << c.reachable;
    }
}

// A child that the pointer hits left of x 50.
class HitArea : public BaseNode {
public:
    using BaseNode::BaseNode;
    // The height is ignored: the test's x of 10 hits and its 90 misses. The location is hit
    // through this child.
    bool isHitAt(const core::vector2df& point) const override { return point.x < 50.f; }
};

TEST(OnRoadLocationPointer, ReleasingTheButtonClicksOnlyAnAvailableLocation) {
    struct SCase {
        const char* what;
        s32 workState;
        bool enabled;
        bool pressed;
        s32 x;
        bool handled;
        bool clicked;
        bool stillPressed;
    };
    // A click passes the event on as not handled and lets go of the press. A working location does
    // the opposite: it keeps the event and stays pressed. Released at x 90 or disabled, the
    // location drops the press without a click.
    const SCase cases[] = {
        {"available", GORW_AVAILABLE, true, true, 10, false, true, false},
        {"working", GORW_WORKING, true, true, 10, true, false, true},
        {"not pressed", GORW_AVAILABLE, true, false, 10, false, false, false},
        {"released beside it", GORW_AVAILABLE, true, true, 90, false, false, false},
        {"disabled", GORW_AVAILABLE, false, true, 10, false, false, false},
    };
    refptr<GGameLevelScene> level(new GGameLevelScene());
    for (const SCase& c : cases) {
        refptr<test::StateRecordingLocation> location(new test::StateRecordingLocation());
        location->setLevel(level.get());
        test::addNamed<HitArea>(location.get(), "Area");
        location->setWorkState(static_cast<GOnRoadWorkState>(c.workState));
        location->setPressed(c.pressed);
        location->setEnabled(c.enabled);
        location->states.clear();
        refptr<CEventMouseInputLeftUp> up(new CEventMouseInputLeftUp(c.x, 10));
        EXPECT_EQ(location->onMouseUp(up.get()), c.handled) << c.what;
        // Press marks a click. The locations here are not made reachable, so a Lock may follow it,
        // and the first entry alone is compared; the empty log of the other rows is ruled out
        // before it is indexed.
        const bool clicked = !location->states.empty() && location->states[0] == "Press";
        EXPECT_EQ(clicked, c.clicked) << c.what;
        EXPECT_EQ(location->isPressed(), c.stillPressed) << c.what;
    }
    refptr<test::StateRecordingLocation> location(new test::StateRecordingLocation());
    location->setLevel(level.get());
    // No child to hit and no press are set up, and the event is still taken, so the pause is
    // decided on before either.
    level->setPaused(true);
    refptr<CEventMouseInputLeftUp> up(new CEventMouseInputLeftUp(10, 10));
    EXPECT_TRUE(location->onMouseUp(up.get())) << "a paused level keeps the button";
}

} // namespace
} // namespace qen
