/*
 * Runs a crafting window: it shows the recipes of collected items against the level's stock, pays
 * for a chosen one and hands it to the craft gnome. Objective events supply item names,
 * fillRecipes turns them into Recipes, and those not yet in Crafted become the rows. The order of
 * getUncraftedItems ties a row number to its item across the lists, the ingredient rows and the
 * click handler. open asks the level to pause and close lifts that, also when tick finds the time
 * is up. Beside this, a spider hangs on a spring thread that tick simulates, the mouse drags and
 * render draws.
 */
#include "game/level/GCraftWindowNode.h"

#include "audio/CSoundManager.h"
#include "controls/ListNode.h"
#include "controls/events/CEventList.h"
#include "core/events/EventMap.h"
#include "core/math/Rounding.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "device/ICursor.h"
#include "device/events/CEventMouseInput.h"
#include "game/app/DeviceSoundManager.h"
#include "game/app/GameNameConstants.h"
#include "game/level/ICraftGnome.h"
#include "game/level/events/GameEvents.h"
#include "game/nodes/GNodeDrawing.h"
#include "game/nodes/GSpringBody.h"
#include "nodes/NodeScheduling.h"
#include "nodes/TextNode.h"
#include "scene/events/CEventControl.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace qen {

namespace {

// The spider's thread.
constexpr f32 kThreadRestLength = 5.f;
constexpr f32 kThreadStiffness = 25.f;
constexpr f32 kThreadDamping = 1.7f;
// A pull grows "SpiderBackward" only beyond this many units since the last
// check.
constexpr f32 kPullGrowth = 1.f;
// A last pull this close to zero counts as not measured yet.
constexpr f32 kNoPull = 0.000001f;
// The item and ingredient states are played on the element's children and
// their children.
constexpr s32 kItemStateDepth = 2;
const SNameId kUserStageCompleteObjective("UserStageCompleteObjective");

// numberedName("Recipe", 2) gives "Recipe2". The results have to match names of nodes and states
// in the window's content.
SNameId numberedName(const char* prefix, size_t number) {
    return SNameId((std::string(prefix) + std::to_string(number)).c_str());
}

// Node positions are in pixels while the simulation works in spring units; render multiplies by
// the same factor on the way back.
core::vector2df unitsOf(const core::vector3df& position) {
    return core::vector2df(position.x / kSpringUnitPixels, position.y / kSpringUnitPixels);
}

// Amounts are added rather than assigned, so an ingredient listed twice with 2 and 3 asks for 5.
GResourceAmounts ingredientsOf(const GCollectedItemConfig& recipe) {
    GResourceAmounts demand;
    for (const GItemAmount& ingredient : recipe.Items)
        demand[ingredient.Item] += ingredient.Amount;
    return demand;
}

// Moves the node's pivot so that it sits centred on the part "Bg" of its
// template (or of itself without one).
void centreOn(BaseNode* node, SNameId part) {
    if (!node)
        return;
    const ControlNode* control = nodeCast<ControlNode>(node);
    const BaseNode* root = control && control->getTemplateRoot() ? control->getTemplateRoot() : node;
    const BaseNode* bg = root->findChildByName(part, 1);
    if (!bg)
        return;
    const core::vector3df& size = node->getBounds();
    const core::vector3df& bgSize = bg->getBounds();
    // A node 100 wide whose "Bg" is 60 wide gets a pivot x of -20, half the difference; rounding
    // keeps it on whole pixels.
    node->setPivotPoint(core::vector2df(-core::roundToPixel((size.x - bgSize.x) / 2.f),
                                        -core::roundToPixel((size.y - bgSize.y) / 2.f)));
}

// Takes null, so the result of getElementNode can be passed in without a check.
BaseNode* firstChild(const BaseNode* node) {
    return node && !node->getChildren().empty() ? node->getChildren()[0] : nullptr;
}

// A part of the control's template root, or of the control itself.
BaseNode* templatePart(BaseNode* node, SNameId part) {
    if (!node)
        return nullptr;
    const ControlNode* control = nodeCast<ControlNode>(node);
    const BaseNode* root = control && control->getTemplateRoot() ? control->getTemplateRoot() : node;
    return root->findChildByName(part, 1);
}

} // namespace

GCraftWindowNode::GCraftWindowNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : ControlNode(key, parent, manager) {
    addCategories(EEC_GAME);
    // This sets the interval alone; the scheduler is attached later, in collectRenderItems.
    setInterval(kTickIntervalMs);
}

GCraftWindowNode::~GCraftWindowNode() {
    releaseSpider();
    // Leaves the scheduler so that it holds no client that has been destroyed.
    TimerClient::setScheduler(nullptr);
}

// --- Binding ----------------------------------------------------------------------

void GCraftWindowNode::onLoaded() {
    ControlNode::onLoaded();
    // The parts come first, because buildSpider reads the spider and its link point from them.
    bindParts();
    buildSpider();
}

void GCraftWindowNode::bindParts() {
    // Everything is reset before the search, so a repeated load neither keeps parts that are gone
    // nor appends the recipe lists a second time.
    CollectList = nullptr;
    ButtonsList = nullptr;
    CloseButton = nullptr;
    RecipeLists.clear();
    LinkPoint = nullptr;
    Spider = nullptr;
    if (const BaseNode* collect = findChildByName(QEN_NAME_ID("CollectContainer"), 1)) {
        CollectList = collect->findChildByName(QEN_NAME_ID("CollectList"), 1);
        ButtonsList = collect->findChildByName(QEN_NAME_ID("CollectButtonsList"), 1);
    }
    if (const BaseNode* recipes = findChildByName(QEN_NAME_ID("RecipeContainer"), 1)) {
        CloseButton = recipes->findChildByName(QEN_NAME_ID("ButtonClose"), 1);
        // The number of children bounds the numbers tried. Gaps close up: with "Recipe0" and
        // "Recipe2" alone, the latter lands at index 1 of RecipeLists.
        for (size_t i = 0; i < recipes->getChildren().size(); ++i) {
            NodeWatchPtr<ListNode> list(recipes->findChildByName(numberedName("Recipe", i), 1));
            if (list)
                RecipeLists.push_back(list);
        }
    }
    if (const BaseNode* holder = findChildByName(QEN_NAME_ID("PaukHolder"), 1)) {
        LinkPoint = holder->findChildByName(QEN_NAME_ID("PaukLinkPoint"), 1);
        Spider = holder->findChildByName(QEN_NAME_ID("Pauk"), 1);
    }
}

void GCraftWindowNode::releaseSpider() {
    // Walls was built on Body, so it is released first. Both pointers are nulled below, since this
    // runs before each build and again in the destructor.
    if (Walls)
        Walls->releaseRef();
    if (Body)
        Body->releaseRef();
    Walls = nullptr;
    Body = nullptr;
}

void GCraftWindowNode::buildSpider() {
    releaseSpider();
    // Body and Walls are plain pointers that each stand for one reference, given back in
    // releaseSpider; replacing either without that call would leak it.
    Body = new SpringBody();
    Walls = new SpringWalls(Body);
    if (BaseNode* spider = Spider.get()) {
        Body->Node = spider;
        Body->Position = unitsOf(spider->getPosition());
    }
    core::refptr<SpringAnchor> thread(new SpringAnchor());
    // The link point and the spider are children of the same holder, so their positions share one
    // space and can serve as the two ends of the thread.
    if (const BaseNode* link = LinkPoint.get())
        thread->Anchor = unitsOf(link->getPosition());
    thread->RestLength = kThreadRestLength;
    thread->Stiffness = kThreadStiffness;
    thread->Damping = kThreadDamping;
    Body->addSpring(thread.get());
}

// --- Recipes and the craft gnome ------------------------------------------------------

bool GCraftWindowNode::isCrafted(SNameId item) const {
    return std::find(Crafted.begin(), Crafted.end(), item) != Crafted.end();
}

core::array<SNameId> GCraftWindowNode::getUncraftedItems() const {
    core::array<SNameId> items;
    for (auto it = Recipes.getConstIterator(); !it.atEnd(); ++it)
        if (!isCrafted(it->getKey()))
            items.push_back(it->getKey());
    return items;
}

void GCraftWindowNode::fillRecipes() {
    GGameLevelScene* level = Level.get();
    // Filled recipes are left as they are, which makes repeated calls cheap. Whoever changes
    // CollectedItems has to clear Recipes first, as takeCollectedItems does, or the old set stays.
    if (!Recipes.empty() || !level || !level->getLevelConfiguration())
        return;
    const auto& known = level->getLevelConfiguration()->CollectedItems;
    for (SNameId item : CollectedItems) {
        if (isCrafted(item))
            continue;
        // A name that the level's configuration does not know is skipped and gets no row.
        if (const auto* recipe = known.find(item))
            Recipes.insert(item, recipe->getValue());
    }
}

// Searches the plain places before the grouped ones and returns the first with the level's gnome
// name. Callers still have to cast it, as a place with that name need not be an ICraftGnome.
GObjectNode* GCraftWindowNode::findCraftGnome() const {
    const GGameLevelScene* level = Level.get();
    if (!level)
        return nullptr;
    const SNameId name = level->getCraftGnomeName();
    for (GObjectNode* place : level->getPlaces())
        if (place->getName() == name)
            return place;
    for (auto it = level->getPlacesByGroup().getConstIterator(); !it.atEnd(); ++it)
        for (GObjectNode* place : it->getValue())
            if (place->getName() == name)
                return place;
    return nullptr;
}

void GCraftWindowNode::updateReadyState(GGameLevelScene* level) {
    if (!level)
        return;
    Level = level;
    GObjectNode* gnomeNode = findCraftGnome();
    // The cast yields null both for a missing node and for one of another kind, so the single
    // check below covers the two.
    ICraftGnome* gnome = dynamic_cast<ICraftGnome*>(gnomeNode);
    if (!gnome)
        return;
    fillRecipes();
    // Held by value, so that the amounts passed to takeResources are not the gnome's own, which
    // change in the loop below.
    const GResourceAmounts held = gnomeNode->getResourceAmounts();
    gnome->takeResources(held);
    core::array<SNameId> craftable;
    for (SNameId item : getUncraftedItems()) {
        const GCollectedItemConfig& recipe = Recipes.find(item)->getValue();
        // Each uncrafted recipe adds its value here, affordable or not; the stock decides just
        // about the craftable list.
        gnomeNode->getResourceAmounts()[item] += recipe.Value;
        // Recipes are tested one at a time with nothing set aside. With 5 of an ingredient in
        // stock, two recipes that need 4 each are both listed, although crafting one rules out the
        // other.
        if (level->canAfford(ingredientsOf(recipe)))
            craftable.push_back(item);
    }
    if (gnomeNode->isVisible()) {
        gnome->setCraftState(craftable.empty() ? QEN_NAME_ID("Idle") : QEN_NAME_ID("Ready"), false);
        gnome->setItemsReadyForCrafting(craftable);
    }
}

void GCraftWindowNode::takeCollectedItems(const core::stringw& text, bool lockHide) {
    // Clearing lets fillRecipes build the new set. Crafted is kept, so items already made in this
    // stage do not come back.
    Recipes.clear();
    CollectedItems = parseNameIdList(core::stringc(text), true);
    LockHide = lockHide;
    // An open window still shows rows of the old list, so it is closed instead of refilled.
    if (Open)
        close();
    updateReadyState(Level.get());
}

// --- Opening and closing ---------------------------------------------------------------

void GCraftWindowNode::open(GGameLevelScene* level) {
    if (Open)
        return;
    // The simulation stands still while the window is closed. On opening, the body is lined up
    // with its node again and loses the speed left from last time.
    if (BaseNode* spider = Spider.get(); spider && Body) {
        spider->setOwnState(QEN_NAME_ID("Default"));
        Body->Velocity = zeroVector2d;
        Body->Position = unitsOf(spider->getPosition());
    }
    Level = level;
    fillRecipes();
    const size_t count = getUncraftedItems().size();
    // With nothing left to craft, the window stays closed and an event says so; no pause is
    // requested on this path.
    if (count == 0) {
        deliverGameEvent(this, new GEventCraftNoRecipes());
        return;
    }
    // Has to be set before refreshLists, which returns at once for a closed window.
    Open = true;
    if (CSoundManager* sounds = deviceSoundManager())
        sounds->playCue(GameNameConstants::ObjectiveWindow.getId());
    refreshLists();
    if (Level) {
        auto* pause = new GEventPauseRequest();
        pause->Pause = true;
        deliverGameEvent(Level.get(), pause);
    }
    if (getParent()) {
        setOwnState(numberedName("CraftShowCount", count));
        // The hiding state is fixed now because crafting adds to Crafted before it closes the
        // window. Opened with 3 items, it closes with "CraftHideCount3", although 2 are left by
        // then.
        HideState = numberedName("CraftHideCount", count);
        setEnabled(true);
    }
    // Starting below zero adds kOpenGraceMs to the time before the window hides by itself.
    OpenTime = -kOpenGraceMs;
}

void GCraftWindowNode::close() {
    if (BaseNode* parent = getParent()) {
        parent->setOwnState(HideState);
        // The inventory state is numbered by the items held: 4 of them play "InvCountAppear4", and
        // without a level the number is 0.
        const size_t items = Level ? Level->getInventoryItems(true).size() : 0;
        parent->setOwnState(numberedName("InvCountAppear", items));
        setEnabled(false);
    }
    Open = false;
    if (Level) {
        auto* pause = new GEventPauseRequest();
        pause->Pause = false;
        deliverGameEvent(Level.get(), pause);
    }
}

// --- Lists -----------------------------------------------------------------------------

void GCraftWindowNode::updateLists() {
    if (CollectList)
        CollectList->updateElements();
    if (ButtonsList)
        ButtonsList->updateElements();
}

void GCraftWindowNode::refreshLists() {
    if (!Open)
        return;
    const core::array<SNameId> items = getUncraftedItems();
    const s32 count = static_cast<s32>(items.size());
    // All lists are emptied before any is filled, so a recipe list beyond the new count stays
    // empty instead of keeping rows from an earlier opening.
    for (ListNode* list : {CollectList.get(), ButtonsList.get()})
        if (list)
            list->setItemsCount(0);
    for (const NodeWatchPtr<ListNode>& list : RecipeLists)
        if (list)
            list->setItemsCount(0);
    for (ListNode* list : {CollectList.get(), ButtonsList.get()})
        if (list)
            list->setItemsCount(count);
    for (s32 k = 0; k < count; ++k) {
        BaseNode* element = CollectList ? CollectList->getElementNode(k) : nullptr;
        if (BaseNode* item = element ? element->findChildByName(QEN_NAME_ID("Item"), 1) : nullptr) {
            item->setState(items[k], nullptr, kItemStateDepth);
            centreOn(item, QEN_NAME_ID("Bg"));
        }
    }
    updateLists();
    for (s32 k = 0; k < count; ++k)
        fillRecipeRows(k, Recipes.find(items[k])->getValue());
    updateLists();
    // Has to follow fillRecipeRows, which puts each ingredient back to "NormalState" and would
    // wipe the shortage marks.
    markShortages();
    updateLists();
}

void GCraftWindowNode::fillRecipeRows(s32 index, const GCollectedItemConfig& recipe) {
    const size_t ingredients = recipe.Items.size();
    const SNameId countState = numberedName("EllementCount", ingredients);
    // There is one close button for all the recipes, so the first recipe alone decides its state.
    if (index == 0 && CloseButton)
        CloseButton->setOwnState(countState);
    if (BaseNode* element = CollectList ? CollectList->getElementNode(index) : nullptr)
        if (BaseNode* first = firstChild(element))
            first->setOwnState(countState);
    // A recipe without a list of its own keeps its item row but shows no ingredients.
    if (static_cast<size_t>(index) >= RecipeLists.size() || !RecipeLists[index])
        return;
    ListNode* list = RecipeLists[index].get();
    list->setItemsCount(static_cast<s32>(ingredients));
    list->setOwnState(countState);
    const GGameLevelScene* level = Level.get();
    for (size_t j = 0; j < ingredients; ++j) {
        const GItemAmount& ingredient = recipe.Items[j];
        BaseNode* control = firstChild(list->getElementNode(static_cast<s32>(j)));
        if (!control)
            continue;
        control->setState(ingredient.Item, nullptr, kItemStateDepth);
        control->setState(QEN_NAME_ID("NormalState"));
        centreOn(templatePart(control, QEN_NAME_ID("Icon")), QEN_NAME_ID("Bg"));
        if (TextNode* text = nodeCast<TextNode>(templatePart(control, QEN_NAME_ID("Text")))) {
            const s32 stock = level ? level->getStockAmount(ingredient.Item) : 0;
            // The stock shown is capped at the need: 12 in stock for a need of 5 reads "5/5",
            // while 3 reads "3/5".
            core::stringw shown(std::min(stock, ingredient.Amount));
            shown += L"/";
            shown += ingredient.Amount;
            text->setText(shown);
        }
    }
}

void GCraftWindowNode::markShortages() {
    const core::array<SNameId> items = getUncraftedItems();
    const GGameLevelScene* level = Level.get();
    // Recipes and lists may differ in number, so the loop ends with the shorter of the two.
    for (size_t k = 0; k < items.size() && k < RecipeLists.size(); ++k) {
        ListNode* list = RecipeLists[k].get();
        if (!list)
            continue;
        const GCollectedItemConfig& recipe = Recipes.find(items[k])->getValue();
        for (size_t j = 0; j < recipe.Items.size(); ++j) {
            BaseNode* control = firstChild(list->getElementNode(static_cast<s32>(j)));
            if (!control)
                continue;
            const GItemAmount& ingredient = recipe.Items[j];
            // Without a level nothing counts as available and the ingredient is marked short.
            const bool enough = level && level->hasStockAmount(ingredient.Item, ingredient.Amount);
            control->setState(enough ? QEN_NAME_ID("NormalState") : QEN_NAME_ID("Shortage"));
        }
    }
}

// --- Events ---------------------------------------------------------------------------

const EventMap& GCraftWindowNode::getEventMap() {
    // Built once, on first use, on top of ControlNode's map. A handler added to the class is not
    // reached through this map until it has a row here.
    static const EventMap map(ControlNode::getEventMap(),
                              {
                                  EventMap::row<&GCraftWindowNode::onButtonClick>(),
                                  EventMap::row<&GCraftWindowNode::onListSelectionChanged>(),
                                  EventMap::row<&GCraftWindowNode::onListItemChosen>(),
                                  EventMap::row<&GCraftWindowNode::onObjectiveGroupStarted>(),
                                  EventMap::row<&GCraftWindowNode::onStageCompleted>(),
                                  EventMap::row<&GCraftWindowNode::onObjectiveCompleted>(),
                              });
    return map;
}

bool GCraftWindowNode::handleEvent(CEvent* event) { return dispatchThroughMap(getEventMap(), event); }

bool GCraftWindowNode::onClickCompleted(CEventControlClickDone* /*event*/) { return false; }

bool GCraftWindowNode::onButtonClick(CEventControlClicked* event) {
    if (!event->control || event->control->getName() != QEN_NAME_ID("ButtonClose"))
        return false;
    close();
    return true;
}

bool GCraftWindowNode::onListSelectionChanged(CEventListSelectionChanged* /*event*/) { return false; }

bool GCraftWindowNode::onListItemChosen(CEventListItemClicked* event) {
    // Rows of "CollectList" use the same numbering but do not craft; a click there is turned away
    // here.
    if (!event->list || event->list->getName() != QEN_NAME_ID("CollectButtonsList"))
        return false;
    const core::array<SNameId> items = getUncraftedItems();
    GGameLevelScene* level = Level.get();
    // The number still fits the rows on screen, because the handlers that change Recipes or
    // Crafted close the window as well. The range check covers a click that comes once the rows
    // are gone.
    if (event->item < 0 || static_cast<size_t>(event->item) >= items.size() || !level)
        return false;
    const SNameId item = items[event->item];
    // A copy, so it stays valid for the calls below whatever happens to Recipes meanwhile.
    const GCollectedItemConfig recipe = Recipes.find(item)->getValue();
    const GResourceAmounts ingredients = ingredientsOf(recipe);
    // Rows with a shortage remain clickable, so the stock is tested again before anything is
    // spent.
    if (!level->canAfford(ingredients))
        return false;
    level->spendStock(ingredients);
    level->addCraftedItem(item, recipe.Value);
    if (ICraftGnome* gnome = dynamic_cast<ICraftGnome*>(findCraftGnome()))
        gnome->startCraft(item, recipe.Value);
    deliverGameEvent(this, new GEventResourcesChanged());
    // From here on the item is left out of getUncraftedItems, so the next opening shows one row
    // fewer.
    Crafted.push_back(item);
    close();
    return false;
}

bool GCraftWindowNode::onObjectiveGroupStarted(GEventObjectiveGroupStarted* event) {
    // An event without items leaves the present recipes and the hide lock untouched.
    if (!event->CollectedItems.empty())
        takeCollectedItems(event->CollectedItems, event->LockHideCraftOnTimer);
    return false;
}

bool GCraftWindowNode::onObjectiveCompleted(GEventObjectiveCompleted* event) {
    // This objective just closes the window; any items it names are not read.
    if (event->ObjectiveName == kUserStageCompleteObjective) {
        if (Open)
            close();
        return false;
    }
    if (!event->CollectedItems.empty())
        takeCollectedItems(event->CollectedItems, event->LockHideCraftOnTimer);
    return false;
}

bool GCraftWindowNode::onStageCompleted(GEventStageCompleted* /*event*/) {
    Recipes.clear();
    CollectedItems.clear();
    // Crafted lasts for one stage, so an item made in this one can be offered again in the next.
    Crafted.clear();
    if (Open)
        close();
    return false;
}

// --- Time -------------------------------------------------------------------------------

bool GCraftWindowNode::tick(u32 elapsed) {
    // While closed, neither the hide clock nor the spider advances.
    if (!Open)
        return true;
    // Hovering stops the clock without resetting it, so it goes on from the same value once the
    // pointer leaves. LockHide keeps it stopped until another item list arrives with the lock off.
    if (!isHovered() && !LockHide) {
        OpenTime += static_cast<s32>(elapsed);
        const GGameLevelScene* level = Level.get();
        // Without a level or its configuration, the value of a default GGlobalConfig applies.
        const s32 hideAfter = level && level->getGlobalConfig() ? level->getGlobalConfig()->TimeToHideCraftWindow
                                                                : GGlobalConfig().TimeToHideCraftWindow;
        if (OpenTime >= hideAfter) {
            close();
            return true;
        }
    }
    if (Body && Spider) {
        Body->step(elapsed);
        // The walls come after the step, so they act on the position the body has just reached.
        Walls->collide();
    }
    PullCheckElapsed += static_cast<s32>(elapsed);
    // Growth of the pull is measured between these checks, so a change of the interval also
    // changes how fast a pull must be to sound.
    if (PullCheckElapsed > kPullCheckIntervalMs) {
        PullCheckElapsed = 0;
        checkPullCue();
    }
    return true;
}

// Gives the place of the grabbed body in spring units: where it was at the press, plus the
// pointer's travel since, brought into the space of the spider's parent. Without a parent or an
// invertible transform it gives the place at the press, so the body stays put.
core::vector2df GCraftWindowNode::pointerInBodySpace(const core::vector2di& pointer) const {
    const BaseNode* space = Spider ? Spider->getParent() : nullptr;
    core::matrix4 inverse;
    if (!space || !space->getAbsoluteTransform().getInverse2D(inverse))
        return GrabOffset;
    // An offset has no place: rotation and scale only.
    const f32 dx = static_cast<f32>(pointer.x - GrabPoint.x);
    const f32 dy = static_cast<f32>(pointer.y - GrabPoint.y);
    // In a parent scaled by 2, a pointer travel of 40 pixels becomes 20 here, which keeps the
    // spider under the pointer.
    const core::vector2df offset(inverse[0] * dx + inverse[4] * dy, inverse[1] * dx + inverse[5] * dy);
    return offset * (1.f / kSpringUnitPixels) + GrabOffset;
}

void GCraftWindowNode::checkPullCue() {
    CQENDevice* device = getDevice();
    ICursor* cursor = device ? device->CursorControl.get() : nullptr;
    // Without a cursor the press point stands in, which amounts to no travel at all.
    checkPullAt(cursor ? cursor->getPosition() : GrabPoint);
}

void GCraftWindowNode::checkPullAt(const core::vector2di& pointer) {
    if (!Grabbed || !Body || Body->getSprings().empty()) {
        // Forgetting the pull between drags keeps the first check of a new drag from being
        // compared with the old one.
        LastPull = 0.f;
        return;
    }
    const core::vector2df at = pointerInBodySpace(pointer);
    const core::vector2df link = LinkPoint ? unitsOf(LinkPoint->getPosition()) : zeroVector2d;
    const f32 distance = (at - link).getLength();
    // Below its rest length the thread is not stretched, so there is no cue and the last pull is
    // kept.
    if (distance < Body->getSprings()[0]->RestLength)
        return;
    // Pulls of 8, 8.5 and 10 at three checks sound once: the first has nothing to compare with,
    // the second grew by 0.5 and the third by 1.5. As each check replaces the last pull, a slow
    // steady pull stays silent however far it goes.
    if (std::fabs(LastPull) > kNoPull && distance - LastPull > kPullGrowth)
        if (CSoundManager* sounds = deviceSoundManager())
            sounds->playCue(GameNameConstants::SpiderBackward.getId(), true);
    LastPull = distance;
}

// --- Dragging ---------------------------------------------------------------------------

bool GCraftWindowNode::forwardToChildren(u32 mode, CEvent* event) {
    if (!event)
        return false;
    // Listeners go first, and one that takes the event also keeps it from the spider and the
    // children.
    for (IEventHandler* listener : getPreHandlers())
        if (listener->onEvent(event))
            return true;
    const CEventMouseInput* mouse = eventCast<CEventMouseInput>(event);
    BaseNode* spider = Spider.get();
    if (mouse && spider && Body) {
        const core::vector2di pointer(mouse->x, mouse->y);
        switch (event->getTypeId()) {
        case EET_MOUSE_INPUT_MOVE:
            if (Grabbed)
                Body->Position = pointerInBodySpace(pointer);
            break;
        case EET_MOUSE_INPUT_LEFT_DOWN:
            if (spider->findHitNode(core::vector2df(static_cast<f32>(pointer.x), static_cast<f32>(pointer.y)))) {
                Grabbed = true;
                Body->Fixed = true;
                // Dropping the speed here means that motion from before the grab does not return
                // at the release.
                Body->Velocity = zeroVector2d;
                // The body's place and the pointer's are recorded together, since
                // pointerInBodySpace adds travel from the one to the other.
                GrabOffset = Body->Position;
                GrabPoint = pointer;
            }
            break;
        // No hit test here: the drag ends wherever the button is let go, even away from the
        // spider.
        case EET_MOUSE_INPUT_LEFT_UP:
            Grabbed = false;
            Body->Fixed = false;
            break;
        default:
            break;
        }
    }
    // The mouse event goes on to the children in each case, so dragging does not block the
    // controls.
    return ControlNode::forwardToChildren(mode, event);
}

// --- Drawing ----------------------------------------------------------------------------

void GCraftWindowNode::collectRenderItems(RenderList& list) {
    ControlNode::collectRenderItems(list);
    BaseNode* spider = Spider.get();
    if (!isVisible() || !spider)
        return;
    // Both nodes are brought up to date before the colour and depth below are read from them.
    updateDirty();
    spider->updateDirty();
    // Element 14 is the spider's z translation, so the thread is listed at the spider's depth and
    // not the window's. A fully transparent window lists no thread.
    if (getAbsoluteColor().getAlpha() != 0)
        list.push_back({this, nullptr, spider->getAbsoluteTransform()[14]});
    // The timer joins the scene's scheduler at the first draw that finds one; the check keeps
    // later draws from attaching it again. Thread drawing and ticking therefore both begin here.
    if (!getScheduler())
        if (CScheduler* scheduler = getOwningSceneScheduler(*this))
            TimerClient::setScheduler(scheduler);
}

void GCraftWindowNode::render(IVideoDriver* driver) {
    if (!driver || !Body)
        return;
    // Quads queued so far are drawn before the mode changes, so the lines land on top of them and
    // not beneath.
    driver->getQuadBatch()->flushNow();
    driver->setRenderMode2D();
    const core::matrix4& transform = getAbsoluteTransform();
    auto toScreen = [&transform](const core::vector2df& units) {
        // The scale back to pixels has to come before the transform, which works on pixel
        // positions.
        const core::vector3df at =
            transform.transformVect(core::vector3df(units.x * kSpringUnitPixels, units.y * kSpringUnitPixels, 0.f));
        return core::vector2di(static_cast<s32>(at.x), static_cast<s32>(at.y));
    };
    const core::vector2di body = toScreen(Body->Position);
    for (const SpringAnchor* thread : Body->getSprings())
        driver->drawLine2D(toScreen(thread->Anchor), body, core::color(255, 255, 255, 255));
}

} // namespace qen
