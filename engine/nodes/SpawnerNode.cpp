/*
 * Turns elapsed time into copies of template nodes. Each tick adds to TimeAccount, draws a rate,
 * takes out the whole periods that have passed and has spawn clone that many templates; a start
 * delay is simply a negative account. Templates are kept both as names and as referenced nodes,
 * and the nodes are looked up again when the names, the scene or the collection change. Ticking
 * needs the owning scene's scheduler, so collection attaches an enabled spawner that has none yet.
 */
#include "nodes/SpawnerNode.h"

#include "core/CEngineServices.h"
#include "core/Log.h"
#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/properties/CPropertyData.h"
#include "core/properties/CPropertyDataProperties.h"
#include "core/threads/CScheduler.h"
#include "nodes/NodeProperties.h"
#include "nodes/NodeScheduling.h"
#include "nodes/Particle.h"
#include "scene/SceneManager.h"
#include "scene/TemplateCollectionNode.h"

#include <cmath>

namespace qen {

const c8* const SpawnerNode::kLifeTimeProperty = "LifeTime";

namespace {

const c8 kNameSeparator = ';';
const core::vector2df kZeroRange(0.f, 0.f);
const core::vector2df kDefaultRate(1.f, 1.f);
const core::vector2df kDefaultLifeTime(1000.f, 1000.f);
constexpr f32 kMillisecondsPerSecond = 1000.f;

// Null without engine services. Callers check for it: startDelay then sets no delay, and spawnTick
// and spawn make nothing.
CRandomGenerator* engineRandom() {
    CEngineServices* services = CEngineServices::instance();
    return services ? services->getRandomGenerator() : nullptr;
}

TemplateCollectionNode* templatesOf(const SceneManager* manager) {
    return manager ? manager->getTemplateCollection() : nullptr;
}

// The values drawn for one copy, in the order they are drawn.
struct SSpawnDraw {
    u32 templateIndex;
    s32 lifetime;
    f32 y, x, rotation;
};

// Truncated toward zero into an s32; 0 for what an s32 cannot hold.
s32 truncatedMilliseconds(f32 value) {
    // The largest f32 below 2^31, where neighbouring values lie 128 apart; 2147483647 itself would
    // round up to 2^31 and overflow the cast. A NaN fails both comparisons and gives 0, while
    // 1999.9 gives 1999.
    constexpr f32 limit = 2147483520.f;
    return value < limit && value > -limit ? static_cast<s32>(value) : 0;
}

} // namespace

SpawnerNode::SpawnerNode(const SContentKey& key, BaseNode* parent, SceneManager* manager)
    : BaseNode(key, parent, manager) {
    setInterval(kTickIntervalMs);
}

SpawnerNode::~SpawnerNode() { releaseTemplates(); }

// --- Templates ------------------------------------------------------------------------

void SpawnerNode::releaseTemplates() {
    // Templates holds raw pointers that each own the reference taken in resolveTemplates, so they
    // are released by hand before the array forgets them.
    for (BaseNode* node : Templates)
        node->releaseRef();
    Templates.clear();
}

void SpawnerNode::setObjTemplate(const core::stringc& names) {
    // The names are stored even without a scene manager, so that attaching to a scene can resolve
    // them later.
    TemplateNames = parseNameIdList(names, true);
    if (SceneManager* manager = getSceneManager())
        resolveTemplates(manager->getTemplateCollection());
}

core::stringc SpawnerNode::getObjTemplate() const {
    core::stringc text;
    for (u32 i = 0; i < TemplateNames.size(); ++i) {
        if (i > 0)
            text += kNameSeparator;
        text += TemplateNames[i].getName();
    }
    return text;
}

void SpawnerNode::resolveTemplates(TemplateCollectionNode* collection) {
    // Tested before the release, so a null collection leaves the held templates in place.
    if (!collection)
        return;
    releaseTemplates();
    for (SNameId name : TemplateNames) {
        // A name listed twice is held twice, each with its own reference, and is picked twice as
        // often: with a, a and b, a gets two chances in three.
        if (BaseNode* found = collection->findTemplate(name)) {
            found->grab();
            Templates.push_back(found);
        }
    }
}

bool SpawnerNode::onAttachedToScene(CEventNodeAttachedToScene* event) {
    if (event && event->sceneManager)
        resolveTemplates(templatesOf(event->sceneManager));
    return false;
}

bool SpawnerNode::onTemplatesChanged(CEventNodeTemplatesChanged* event) {
    if (event)
        resolveTemplates(event->templates);
    return false;
}

// --- Running --------------------------------------------------------------------------

void SpawnerNode::startDelay() {
    CRandomGenerator* random = engineRandom();
    // A drawn delay of 500 sets the account to -500. With ticks of 30 ms, the 17th brings it to
    // 10, the first value above zero.
    TimeAccount = random ? -drawFromRange(*random, StartDelayRange) : 0.f;
}

void SpawnerNode::setEnabled(bool enabled) {
    Enabled = enabled;
    if (enabled) {
        // Enabling a spawner that already runs also draws a new delay and discards the time
        // gathered so far.
        startDelay();
        TimerClient::setScheduler(getOwningSceneScheduler(*this));
    } else {
        TimeAccount = 0.f;
        TimerClient::setScheduler(nullptr);
    }
}

void SpawnerNode::setSceneManager(SceneManager* manager, SceneNode* scene) {
    // Compared before the base call, which takes over the new scene; afterwards the old one could
    // no longer be told apart.
    const bool leavesScene = scene != getScene();
    BaseNode::setSceneManager(manager, scene);
    // Enabled and TimeAccount are kept, so collection in a new scene resumes the ticks with the
    // same account.
    if (leavesScene)
        TimerClient::setScheduler(nullptr);
}

void SpawnerNode::collectRenderItems(RenderList& list) {
    BaseNode::collectRenderItems(list);
    // Attaches without startDelay, because a delay already drawn still stands in TimeAccount and
    // must not be drawn twice.
    if (Enabled && !getScheduler())
        TimerClient::setScheduler(getOwningSceneScheduler(*this));
}

bool SpawnerNode::spawnTick(u32 elapsedMs) {
    TimeAccount += static_cast<f32>(elapsedMs);
    CRandomGenerator* random = engineRandom();
    // During the start delay the tick ends here, before a rate is drawn.
    if (!(TimeAccount > 0.f) || !random)
        return true;
    const f32 rate = drawFromRange(*random, RateRange);
    // Also false for a rate that is not a number.
    if (!(rate > 0.f))
        return true;
    // A rate of 20 per second gives a period of 50 ms. With 130 ms in the account, 2 copies are
    // due and 30 ms stay for the next tick.
    const f32 period = kMillisecondsPerSecond / rate;
    const f32 due = std::floor(TimeAccount / period);
    // Less than one period has passed: the time stays in the account, and the next tick measures
    // it against a newly drawn rate.
    if (!(due > 0.f))
        return true;
    // All due periods are taken out, even those above the cap, so dropped copies do not pile up
    // for later ticks. With 300 due, 100 are made and 200 are forgotten.
    TimeAccount -= period * due;
    // Compared as f32, so that only a small count reaches the cast to u32 below.
    if (due > static_cast<f32>(kMaxSpawnsPerTick)) {
        if (!CapLogged)
            core::log(ELL_WARNING,
                      "SpawnerNode '%s': %g objects due in one tick; making %u",
                      getName().getName().c_str(),
                      static_cast<double>(due),
                      kMaxSpawnsPerTick);
        CapLogged = true;
        spawn(kMaxSpawnsPerTick);
    } else {
        spawn(static_cast<u32>(due));
    }
    return true;
}

void SpawnerNode::spawn(u32 count) {
    CRandomGenerator* random = engineRandom();
    // The test for empty templates also guards the remainder by Templates.size() below.
    if (Templates.empty() || !random)
        return;
    for (u32 i = 0; i < count; ++i) {
        SSpawnDraw draw;
        // All values are drawn before the clone is made, in a fixed order. Changing that order
        // would give different copies for the same random sequence.
        draw.templateIndex = random->nextMWC() % Templates.size();
        draw.lifetime = truncatedMilliseconds(drawFromRange(*random, LifeTimeRange));
        draw.y = drawFromRange(*random, YDeltaRange);
        draw.x = drawFromRange(*random, XDeltaRange);
        draw.rotation = drawFromRange(*random, RotationDeltaRange);

        // The copy is made first and takes the values, so the template, which
        // every other user of the collection sees, stays as it was.
        BaseNode* templateNode = Templates[draw.templateIndex];
        BaseNode* copy = templateNode->cloneNode(this, templateNode->getSceneManager());
        // One failed clone costs only that copy; the loop goes on with the next.
        if (!copy)
            continue;
        // The shared properties go first, so the spawner's own values below win: a "LifeTime"
        // entry in the set is overwritten by the drawn lifetime.
        if (ObjectsProperties) {
            for (u32 entry = 0; entry < ObjectsProperties->getCount(); ++entry) {
                core::refptr<IPropertyData> value;
                value.share(ObjectsProperties->getValue(entry));
                copy->setPropertyByName(ObjectsProperties->getName(entry), value);
            }
        }
        copy->setPropertyByName(kLifeTimeProperty, core::refptr<IPropertyData>(new CPropertyDataInt(draw.lifetime)));
        // Only x and y are replaced; z stays as the template or the property set gave it.
        copy->setPosition(core::vector3df(draw.x, draw.y, copy->getPosition().z));
        copy->setRotation(core::vector3df(0.f, 0.f, draw.rotation));
        if (GhostCopies)
            copy->setPartNode(true);
        // Set last, so a copy shows even if its template or the property set is hidden.
        copy->setVisible(true);
    }
}

// --- Copying and saving -----------------------------------------------------------------

void SpawnerNode::setObjectsProperties(CProperties* properties) { ObjectsProperties.share(properties); }

void SpawnerNode::copyValuesFrom(const BaseNode* source) {
    BaseNode::copyValuesFrom(source);
    const SpawnerNode* other = nodeCast<SpawnerNode>(source);
    if (!other || other == this)
        return;
    GhostCopies = other->GhostCopies;
    StartDelayRange = other->StartDelayRange;
    startDelay();
    RateRange = other->RateRange;
    LifeTimeRange = other->LifeTimeRange;
    XDeltaRange = other->XDeltaRange;
    YDeltaRange = other->YDeltaRange;
    RotationDeltaRange = other->RotationDeltaRange;
    TemplateNames = other->TemplateNames;
    // Names are copied rather than the other spawner's nodes, and are looked up in this node's own
    // collection. Without a scene manager that waits until the node is attached.
    if (SceneManager* manager = getSceneManager())
        resolveTemplates(manager->getTemplateCollection());
    // Comes after the ranges because enabling draws the start delay from StartDelayRange.
    setEnabled(other->Enabled);
    // Both spawners then hold the same property set, so a change to its entries affects the copies
    // of both.
    setObjectsProperties(other->ObjectsProperties.get());
}

void SpawnerNode::writeProperties(CProperties& out) const {
    BaseNode::writeProperties(out);
    if (!TemplateNames.empty())
        out.setString("ObjTemplate", getObjTemplate());
    if (!GhostCopies)
        out.setBool("IsSpawnedObjectGhost", false);
    if (!Enabled)
        out.setBool("Enabled", false);
    // Only ranges that differ from their fallback are written. The fallbacks must match the
    // members' initial values, or a range left out here would load as something else.
    const struct {
        const c8* name;
        const core::vector2df& value;
        const core::vector2df& fallback;
    } ranges[] = {
        {"ObjectsSpawnStartDelayRange", StartDelayRange, kZeroRange},
        {"ObjectsPerSecRange", RateRange, kDefaultRate},
        {"ObjectsLifeTimeRange", LifeTimeRange, kDefaultLifeTime},
        {"ObjectsXDeltaRange", XDeltaRange, kZeroRange},
        {"ObjectsYDeltaRange", YDeltaRange, kZeroRange},
        {"ObjectsRotationDeltaRange", RotationDeltaRange, kZeroRange},
    };
    for (const auto& range : ranges)
        if (rangeDiffers(range.value, range.fallback))
            out.setVector2d(range.name, range.value);
    if (ObjectsProperties)
        out.set("ObjectsProperties",
                core::refptr<IPropertyData>(new CPropertyDataProperties(ObjectsProperties.get())).get());
}

void SpawnerNode::readProperties(const CProperties& in) {
    BaseNode::readProperties(in);
    const core::stringc owner = core::stringc("SpawnerNode '") + getName().getName() + "'";
    readRandomRange(in, "ObjectsSpawnStartDelayRange", StartDelayRange, owner);
    // Needed even though setEnabled also draws a delay: Enabled is saved only when false, so for a
    // running spawner this call is the one that applies the loaded range.
    startDelay();
    readRandomRange(in, "ObjectsPerSecRange", RateRange, owner);
    readRandomRange(in, "ObjectsLifeTimeRange", LifeTimeRange, owner);
    readRandomRange(in, "ObjectsXDeltaRange", XDeltaRange, owner);
    readRandomRange(in, "ObjectsYDeltaRange", YDeltaRange, owner);
    readRandomRange(in, "ObjectsRotationDeltaRange", RotationDeltaRange, owner);
    const IPropertyData* properties = nullptr;
    if (findPresent(in, "ObjectsProperties", properties)) {
        const auto* held = propertyCast<CPropertyDataProperties>(properties);
        // A present entry of another type clears the set, while an absent one leaves it alone.
        setObjectsProperties(held ? held->getProperties() : nullptr);
    }
    core::stringc names;
    if (readPresent(in, "ObjTemplate", names))
        setObjTemplate(names);
    // Read after the ranges, since setEnabled(true) draws from the loaded delay range and may
    // start the ticks.
    bool flag = true;
    if (readPresent(in, "Enabled", flag))
        setEnabled(flag);
    readPresent(in, "IsSpawnedObjectGhost", GhostCopies);
}

} // namespace qen
