/*
 * Tests an inventory strip that clones slots from a template, fills them from the level's stock
 * and plays named states on them. The fixture builds the templates, configures the level and puts
 * the strip into an open scene; a test then sets the slot count, changes the stock and calls
 * refresh or routes an event. Results are read from the state names logged inside each slot, the
 * list of shown items and the events that reach the scene. Stock changes alone do not touch the
 * strip: a refresh or a routed event has to follow them. The logs grow until they are read, so a
 * test empties them before the step it checks.
 */
#include "game/level/GInventoryNode.h"

#include "core/events/RouteEvent.h"
#include "core/properties/CProperties.h"
#include "game/app/GameNameConstants.h"
#include "game/level/GGameLevelScene.h"
#include "game/level/events/GameEvents.h"
#include "nodes/TextNode.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventNode.h"

#include "engine/nodes/ContentNodesTestSupport.h"
#include "game/level/LevelTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qen {
namespace {

using namespace GameNameConstants;
using test::addNamed;
using test::amounts;

// Notes every state a slot asks of it, whether or not it has the state.
class CStateLog : public BaseNode {
    QEN_REFLECTIVE_CLASS(CStateLog, BaseNode, 2917, L"CStateLog")
    QEN_NODE_CLONE(CStateLog)

public:
    using BaseNode::BaseNode;
    // Logs before handing on to the base class, so the log keeps the order of the requests and
    // holds a state even if the base class finds nothing to play.
    void setOwnState(SNameId stateId, StateFallback fallback, SNameId reportedId) override {
        log.push_back(stateId.getName().c_str());
        BaseNode::setOwnState(stateId, fallback, reportedId);
    }
    std::vector<std::string> log;
};

// The game events of the inventory that reach the scene.
class CInventoryEvents : public IEventHandler {
public:
    bool onEvent(CEvent* event) override {
        const u32 id = event->getTypeId();
        // Other events may pass through the same handler; leaving them out lets a test compare the
        // whole list of ids.
        if (id == GET_INVENTORY_ITEM_HOVER || id == GET_INVENTORY_ITEM_UNHOVER || id == GET_INVENTORY_CLICK)
            ids.push_back(id);
        // Set by a hover and not cleared by an unhover, so it keeps the last item hovered.
        if (auto* hover = eventCast<GEventInventoryItemHover>(event))
            hovered = hover->Item;
        // False lets the event go on, so watching does not change what the scene does with it.
        return false;
    }
    std::vector<u32> ids;
    SNameId hovered;
};

const SNameId kBerries("Berries");
const SNameId kKey("Key");
const SNameId kLamp("Lamp");

// Slots 40 high with a state log and a "TextCount" inside a panel; the
// level's objects configuration shows the amount of berries only.
class InventoryFixture : public ::testing::Test {
protected:
    InventoryFixture() : templates(new TemplateCollectionNode()), open(templates.get()), level(new GGameLevelScene()) {
        // The height of 40 also spaces the strip: slot k is expected at y = 40 * k.
        BaseNode* slot = addNamed(templates.get(), "Slot");
        slot->setBounds(core::vector3df(50.f, 40.f, 0.f));
        addNamed<CStateLog>(slot, "Log");
        addNamed<TextNode>(addNamed(slot, "Panel"), "TextCount");
        addNamed(slot, "RemoveDelay");
        addNamed<ControlNode>(slot, "Icon")->setBounds(core::vector3df(50.f, 40.f, 0.f));
        addNamed<BaseNode>(addNamed(templates.get(), "IconLook"), "Bg")->setBounds(core::vector3df(31.f, 30.f, 0.f));
        templates->onLoaded();

        configuration = core::refptr<GLevelConfiguration>(new GLevelConfiguration());
        // Worker1 has to be known as the workers' resource, because one test expects a change of
        // it to leave the strip alone.
        configuration->WorkersName = Worker1;
        level->setLevelConfiguration(configuration.get());
        core::refptr<GObjectsConfiguration> objects(new GObjectsConfiguration());
        objects->BuildingTemplates[kBerries] = core::refptr<GBuildingConfiguration>(new GBuildingConfiguration());
        core::refptr<GBuildingConfiguration> key(new GBuildingConfiguration());
        // Berries keep the value of a fresh configuration, so their slot is expected to play
        // "AmountVisible" and the key's "AmountNotVisible".
        key->AmountVisible = false;
        objects->BuildingTemplates[kKey] = key;
        level->setObjectsConfiguration(objects.get());

        inventory = new GInventoryNode(SContentKey(), open.scene.get(), open.manager.get());
        // The scene given as parent holds the strip from here on. Giving up the creating reference
        // leaves a plain pointer that is valid as long as the scene keeps the node.
        inventory->releaseRef();
        inventory->setItemTemplate(SNameId("Slot"));
        inventory->setLevel(level.get());
        open.scene->addPreHandler(events.get());
    }
    // Takes the handler off while both the scene and the handler still exist; the members are
    // released after this body.
    ~InventoryFixture() override { open.scene->removePreHandler(events.get()); }

    // What slot k was asked to play since the last call.
    std::vector<std::string> played(u32 k) {
        // Reading empties the log, so two calls in a row give the states once and then nothing.
        // The log node is a direct child of the slot, hence the depth of 1.
        auto* log = nodeCast<CStateLog>(inventory->getSlots()[k]->findChildByName(SNameId("Log"), 1));
        // A slot without a log gives a marker entry, which fails the comparison with a readable
        // text instead of ending in a null access.
        std::vector<std::string> out = log ? log->log : std::vector<std::string>{"<no log>"};
        if (log)
            log->log.clear();
        return out;
    }
    void forget() {
        for (u32 k = 0; k < inventory->getSlots().size(); ++k)
            played(k);
    }
    // The list can be longer than the number of slots, and it still holds items whose removal is
    // playing.
    std::vector<SNameId> shown() const {
        std::vector<SNameId> items;
        for (const GItemAmount& entry : inventory->getShownItems())
            items.push_back(entry.Item);
        return items;
    }
    // Plays the end of a slot's removal by hand, so no clock has to run. The event names the
    // "RemoveDelay" child of slot k as its sender, which ties the end to that slot.
    void endRemoveDelay(u32 k) {
        BaseNode* delay = inventory->getSlots()[k]->findChildByName(SNameId("RemoveDelay"), 1);
        CEventNodeChildStateFinished finished(delay, SNameId("RemoveDelay").getId());
        inventory->onChildStateFinished(&finished);
    }
    // Announces a change without making it: the level's stock stays as it is, so a test adds the
    // stock separately.
    void stockChanged(const GResourceAmounts& change) {
        core::refptr<GEventInventoryChanged> event(new GEventInventoryChanged());
        event->Amounts = change;
        // As the gameplay scene hands it on: routed straight to the strip,
        // whose category mask holds no game events.
        EXPECT_TRUE(RouteEvent(inventory, ERM_DIRECT, event.get()));
    }

    // The order of these members matters: open takes the templates in its constructor, so they
    // have to be built before it, and they are released after it.
    core::refptr<TemplateCollectionNode> templates;
    test::SOpenScene open;
    core::refptr<GGameLevelScene> level;
    core::refptr<GLevelConfiguration> configuration;
    core::refptr<CInventoryEvents> events{new CInventoryEvents()};
    GInventoryNode* inventory = nullptr;
};

} // namespace

TEST_F(InventoryFixture, SlotsAreClonedStackedAndHiddenAndNeverCopied) {
    inventory->setMaxItemCount(3);
    ASSERT_EQ(inventory->getSlots().size(), 3u);
    for (u32 k = 0; k < 3; ++k) {
        const BaseNode* slot = inventory->getSlots()[k];
        EXPECT_EQ(slot->getParent(), inventory);
        EXPECT_TRUE(slot->isTransient());
        EXPECT_FALSE(slot->isVisible());
        // Three slots stand at y 0, 40 and 80 with z 4, 3 and 2, so an earlier slot has the higher
        // z.
        EXPECT_EQ(slot->getPosition(), core::vector3df(0.f, 40.f * static_cast<f32>(k), static_cast<f32>(4 - k)));
    }
    // Had the clone taken over the transient slots as well as making its own, it would have six
    // children.
    core::refptr<BaseNode> copy(inventory->cloneNode(nullptr, open.manager.get()));
    EXPECT_EQ(copy->getChildren().size(), 3u) << "the copy makes its own slots and copies none";

    // The count and the template's name are what a strip needs to make its slots again after
    // reading.
    CProperties saved;
    inventory->writeProperties(saved);
    EXPECT_NE(saved.get("MaxItemCount"), nullptr);
    EXPECT_NE(saved.get("ItemTemplate"), nullptr);

    // Shrinking has to drop the surplus from the slot list and from the node's children alike.
    inventory->setMaxItemCount(1);
    EXPECT_EQ(inventory->getSlots().size(), 1u);
    EXPECT_EQ(inventory->getChildren().size(), 1u);
    // A negative count is taken as 0, which leaves neither slots nor children.
    inventory->setMaxItemCount(-4);
    EXPECT_EQ(inventory->getMaxItemCount(), 0);
    EXPECT_TRUE(inventory->getChildren().empty());
}

TEST_F(InventoryFixture, ACountSetBeforeTheTemplateMakesSlotsOnceTheTemplateIsApplied) {
    auto* strip = new GInventoryNode(SContentKey(), open.scene.get(), open.manager.get());
    strip->releaseRef();
    // Without a template name the count is merely kept; the slots come with applyTemplate().
    strip->setMaxItemCount(2);
    EXPECT_TRUE(strip->getSlots().empty());
    strip->setItemTemplate(SNameId("Slot"));
    strip->applyTemplate();
    EXPECT_EQ(strip->getSlots().size(), 2u);

    // Read from a scene file: the count comes before the template's name.
    struct SCase {
        const char* what;
        bool countIsInt;
        u32 slots;
    };
    // A count stored as text is not taken as a number, so that strip stays without slots even
    // after its template is applied.
    const SCase cases[] = {{"an int", true, 3}, {"a text", false, 0}};
    for (const SCase& row : cases) {
        SCOPED_TRACE(row.what);
        auto* read = new GInventoryNode(SContentKey(), open.scene.get(), open.manager.get());
        read->releaseRef();
        CProperties properties;
        if (row.countIsInt)
            properties.setInt("MaxItemCount", 3);
        else
            properties.setString("MaxItemCount", "3");
        properties.setString("ItemTemplate", "Slot");
        read->readProperties(properties);
        EXPECT_EQ(read->getItemTemplate(), SNameId("Slot"));
        // Reading stores both values but clones nothing yet, even when the count and the name are
        // both valid.
        EXPECT_TRUE(read->getSlots().empty());
        read->applyTemplate();
        EXPECT_EQ(read->getSlots().size(), row.slots);
    }
}

TEST_F(InventoryFixture, ArrivalsFillTheSlotsInOrderAndAmountChangesPlayOnce) {
    inventory->setMaxItemCount(3);
    // Gold is in the stock too, yet the third slot is expected to hide: it is no collected item
    // and takes no slot.
    level->addStock(amounts({{kBerries, 2}, {kKey, 1}, {Gold, 50}}));
    inventory->refresh();
    // Slots follow the order of SNameId, which need not be alphabetical, so the slot numbers are
    // worked out from the same comparison.
    const bool berriesFirst = kBerries < kKey;
    const u32 berries = berriesFirst ? 0 : 1;
    const u32 key = berriesFirst ? 1 : 0;
    EXPECT_EQ(played(berries), (std::vector<std::string>{"Show", "Berries", "AmountVisible", "AddItem"}));
    EXPECT_EQ(played(key), (std::vector<std::string>{"Show", "Key", "AmountNotVisible", "AddItem"}));
    EXPECT_EQ(played(2), (std::vector<std::string>{"Hide"}));
    EXPECT_TRUE(inventory->getSlots()[berries]->isVisible());
    EXPECT_FALSE(inventory->getSlots()[2]->isVisible());
    // The text lies inside "Panel", one level deeper than the log, so the search goes down two
    // levels.
    const auto* count = nodeCast<TextNode>(inventory->getSlots()[berries]->findChildByName(SNameId("TextCount"), 2));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(std::wstring(count->getText().c_str()), std::wstring(L"2"));

    // The amount is added, not set: 2 + 3 gives the 5 expected in the text.
    level->addStockAmount(kBerries, 3);
    inventory->refresh();
    EXPECT_EQ(played(berries), (std::vector<std::string>{"Show", "Berries", "AddAmount", "AmountVisible"}));
    EXPECT_EQ(std::wstring(count->getText().c_str()), std::wstring(L"5"));
    // With the stock unchanged the slot repeats its lasting states, but "AddAmount" must not play
    // again.
    inventory->refresh();
    EXPECT_EQ(played(berries), (std::vector<std::string>{"Show", "Berries", "AmountVisible"}));
    // 5 - 4 leaves one berry, so the slot plays the loss of an amount and not the removal of the
    // item.
    level->addStockAmount(kBerries, -4);
    inventory->refresh();
    EXPECT_EQ(played(berries), (std::vector<std::string>{"Show", "Berries", "RemoveAmount", "AmountVisible"}));
}

TEST_F(InventoryFixture, AShownIconIsCentredInItsWidth) {
    inventory->setMaxItemCount(1);
    auto* icon = nodeCast<ControlNode>(inventory->getSlots()[0]->findChildByName(SNameId("Icon"), 1));
    ASSERT_NE(icon, nullptr);
    // The look has to be in place before the refresh, because the width of its "Bg" enters the
    // icon's offset.
    icon->setTemplateName(SNameId("IconLook"));
    ASSERT_NE(icon->getTemplateRoot(), nullptr);
    level->addStockAmount(kBerries, 1);
    inventory->refresh();
    // (50 - 31) / 2 = 9.5 rounds to 10.
    EXPECT_EQ(icon->getPivotPoint(), core::vector2df(-10.f, 0.f));
}

TEST_F(InventoryFixture, OnlyChangesOfCollectedItemsRefreshTheStrip) {
    inventory->setMaxItemCount(2);
    level->addStock(amounts({{kBerries, 2}}));
    // Berries are already in stock, so an empty strip afterwards shows that this change caused no
    // refresh.
    stockChanged(amounts({{Gold, 5}, {Worker1, 1}}));
    EXPECT_TRUE(inventory->getShownItems().empty());
    // One collected item among the changed amounts is enough.
    stockChanged(amounts({{Gold, 5}, {kBerries, 2}}));
    EXPECT_EQ(shown(), (std::vector<SNameId>{kBerries}));
}

TEST_F(InventoryFixture, RemovedItemsLeaveOneByOneAndTheLastTakesTheGap) {
    inventory->setMaxItemCount(3);
    std::vector<SNameId> items = {kBerries, kKey, kLamp};
    // Sorted like the slots, so items[k] starts out in slot k.
    std::sort(items.begin(), items.end());
    for (SNameId item : items)
        level->addStockAmount(item, 1);
    inventory->refresh();
    forget();

    // The first two go at once: both play their removal, the oldest first.
    level->addStockAmount(items[0], -1);
    level->addStockAmount(items[1], -1);
    inventory->refresh();
    EXPECT_EQ(played(0), (std::vector<std::string>{"RemoveItem"}));
    EXPECT_EQ(played(1), (std::vector<std::string>{"RemoveItem"}));
    ASSERT_EQ(inventory->getPendingRemovals().size(), 2u);
    // The newest removal stands at the front, so items[0], which went first, is at the back.
    EXPECT_EQ(inventory->getPendingRemovals()[0].Item, items[1]);
    EXPECT_EQ(played(2), (std::vector<std::string>{"Show", items[2].getName().c_str(), "AmountNotVisible"}));

    endRemoveDelay(0);
    // The last item moves into the freed place instead of the others moving up: {0, 1, 2} becomes
    // {2, 1}. Items[1] stays in slot 1, where its removal is still playing.
    EXPECT_EQ(shown(), (std::vector<SNameId>{items[2], items[1]}));
    EXPECT_EQ(played(0), (std::vector<std::string>{"Show", items[2].getName().c_str(), "AmountNotVisible"}));
    EXPECT_TRUE(played(1).empty()) << "a slot playing its removal is left alone";
    EXPECT_EQ(played(2), (std::vector<std::string>{"Hide"}));

    endRemoveDelay(1);
    EXPECT_EQ(shown(), (std::vector<SNameId>{items[2]}));
    EXPECT_TRUE(inventory->getPendingRemovals().empty());
    EXPECT_FALSE(inventory->getSlots()[1]->isVisible());

    // Another node's end, or no removal pending, changes nothing.
    endRemoveDelay(0);
    EXPECT_EQ(shown(), (std::vector<SNameId>{items[2]}));
}

TEST_F(InventoryFixture, ItemsBeyondTheSlotsWaitForAPlace) {
    inventory->setMaxItemCount(2);
    std::vector<SNameId> items = {kBerries, kKey, kLamp};
    std::sort(items.begin(), items.end());
    for (SNameId item : items)
        level->addStockAmount(item, 1);
    inventory->refresh();
    // The third item is listed although there are two slots; it has no slot to be seen in yet.
    EXPECT_EQ(inventory->getShownItems().size(), 3u);
    level->addStockAmount(items[0], -1);
    inventory->refresh();
    endRemoveDelay(0);
    EXPECT_EQ(shown(), (std::vector<SNameId>{items[2], items[1]}));
    EXPECT_TRUE(inventory->getSlots()[0]->isVisible());
}

TEST_F(InventoryFixture, HoverOverAnItemSlotAndLeavingAndClicksReachTheScene) {
    inventory->setMaxItemCount(2);
    level->addStockAmount(kBerries, 1);
    inventory->refresh();
    BaseNode* full = inventory->getSlots()[0];
    BaseNode* empty = inventory->getSlots()[1];

    // An empty slot takes the hover but reports nothing, while leaving it is reported. That is why
    // the expected ids begin with the unhover.
    CEventControlHoverIn overEmpty(empty);
    EXPECT_TRUE(inventory->handleEvent(&overEmpty));
    CEventControlHoverOut leaveEmpty(empty);
    EXPECT_TRUE(inventory->handleEvent(&leaveEmpty));
    CEventControlHoverIn overFull(full);
    EXPECT_TRUE(inventory->handleEvent(&overFull));
    CEventControlClicked click(inventory);
    EXPECT_TRUE(inventory->handleEvent(&click));
    // Lets the manager deliver events that were queued rather than sent at once, before the list
    // is compared.
    open.manager->tick(0);
    EXPECT_EQ(events->ids,
              (std::vector<u32>{GET_INVENTORY_ITEM_UNHOVER, GET_INVENTORY_ITEM_HOVER, GET_INVENTORY_CLICK}));
    EXPECT_EQ(events->hovered, kBerries);
}

TEST_F(InventoryFixture, TheLevelMayGoBeforeOrAfterTheStrip) {
    inventory->setMaxItemCount(1);
    level->addStockAmount(kBerries, 1);
    // The fixture gives up its reference and the level goes. The strip must then return null, so
    // it may neither keep the level alive nor hold on to the old pointer.
    level = nullptr;
    EXPECT_EQ(inventory->getLevel(), nullptr);
    inventory->refresh();
    stockChanged(amounts({{kBerries, 1}}));
    EXPECT_TRUE(inventory->getShownItems().empty());

    core::refptr<GGameLevelScene> second(new GGameLevelScene());
    {
        // The other order: the strip goes at the end of this block while its level still exists,
        // and the level is released after it.
        core::refptr<GInventoryNode> own(new GInventoryNode());
        own->setLevel(second.get());
        EXPECT_EQ(own->getLevel(), second.get());
    }
    second = nullptr;
}

} // namespace qen
