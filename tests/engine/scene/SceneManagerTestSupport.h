#pragma once

// A small running world for the scene manager's tests: scene files, atlas
// collections and PNG pages in memory, loaded through the real processors
// with a node factory that knows the scene classes and a few test classes,
// a memory video driver that records its draws, and a scene manager ticked
// through the device like the game's.

#include "core/events/CEventSystemFlow.h"
#include "core/events/RouteEvent.h"
#include "core/properties/CPropertyData.h"
#include "core/refptr.h"
#include "core/threads/CScheduler.h"
#include "device/CQENDevice.h"
#include "engine/scene/SceneFileTestSupport.h"
#include "scene/CContentProcessorAtlasTextureCollection.h"
#include "scene/CContentProcessorSceneNode.h"
#include "scene/KeyFrameAnimator.h"
#include "scene/NodeState.h"
#include "scene/SceneManager.h"
#include "scene/SceneNode.h"
#include "scene/events/CEventControl.h"
#include "scene/events/CEventScene.h"
#include "support/ImageContentWorld.h"
#include "support/ImageFiles.h"
#include "support/MemoryVideoDriver.h"
#include "video/CContentProcessorImage.h"
#include "video/CQuadBatch2D.h"
#include "video/textures/AtlasTextureResource.h"
#include "video/textures/CContentProcessorImageTexture.h"
#include "video/textures/CPropertyDataAtlasTexture.h"
#include "video/textures/ImageTextureResource.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace qen {
namespace scenetest {

// The node a control event is about: the transfer events' gainer (else
// loser), the click and value events' control; null for other events.
inline BaseNode* controlEventSource(CEvent* event) {
    const u32 type = event->getTypeId();
    if (type >= EET_CONTROL_PRESSED && type <= EET_CONTROL_FOCUS_OUT) {
        auto* transfer = static_cast<CEventControlTransfer*>(event);
        return transfer->gained ? transfer->gained : transfer->lost;
    }
    if (type == EET_CONTROL_CLICK_STARTED)
        return static_cast<CEventControlClickStarted*>(event)->control;
    if (type == EET_CONTROL_CLICK_DONE || type == EET_CONTROL_CLICKED)
        return static_cast<CEventControlClickDone*>(event)->control;
    if (type == EET_CONTROL_VALUE_CHANGED)
        return static_cast<CEventControlValueChanged*>(event)->control;
    return nullptr;
}

// A scene that keeps the type ids of the events it handles (all but the
// state protocol's) in a log shared by the test.
class TestSceneNode : public SceneNode {
    QEN_REFLECTIVE_CLASS(TestSceneNode, SceneNode, 2001, L"TestScene")
    QEN_NODE_CLONE(TestSceneNode)

public:
    using SceneNode::SceneNode;

    struct SHeard {
        std::string scene;
        u32 typeId;
        s32 result;
        // The name of the node a control event is about; empty for others.
        std::string source;
    };

    bool handleEvent(CEvent* event) override {
        const u32 type = event->getTypeId();
        const bool stateProtocol = type >= EET_ANIMATOR_FINISHED && type <= EET_NODE_STATE_FINISHED;
        if (log && !stateProtocol) {
            const auto* boxResult = eventCast<CEventSceneMessageBoxResult>(event);
            const BaseNode* source = controlEventSource(event);
            log->push_back({getName().getName().c_str(),
                            type,
                            boxResult ? boxResult->result : -1,
                            source ? source->getName().getName().c_str() : ""});
        }
        return SceneNode::handleEvent(event);
    }

    static inline std::vector<SHeard>* log = nullptr;
};

// The events of the ids a test watches, in the order the scenes heard them,
// as "scene:id".
inline std::vector<std::string> heardOf(const std::vector<TestSceneNode::SHeard>& heard,
                                        std::initializer_list<u32> ids) {
    std::vector<std::string> out;
    for (const TestSceneNode::SHeard& h : heard) {
        if (std::find(ids.begin(), ids.end(), h.typeId) != ids.end())
            out.push_back(h.scene + ":" + std::to_string(h.typeId));
    }
    return out;
}

// A box hit anywhere inside its bounds, as the faces of a control's
// template are, that keeps the states it entered.
class TestHitBox : public BaseNode {
    QEN_REFLECTIVE_CLASS(TestHitBox, BaseNode, 2003, L"TestHitBox")
    QEN_NODE_CLONE(TestHitBox)

public:
    using BaseNode::BaseNode;
    bool isHitAt(const core::vector2df& point) const override { return isVisible() && isPointInside(point); }
    bool onStateStarted(CEventNodeStateStarted* event) override {
        started.push_back(event->state->getNameId().getName().c_str());
        return BaseNode::onStateStarted(event);
    }

    // The names of the states it entered, in order.
    std::vector<std::string> started;
};

// A quad of one atlas frame, named by its "Frame" property: what sprites
// will do, small enough to see the draw order in the driver's record.
class TestQuadNode : public BaseNode {
    QEN_REFLECTIVE_CLASS(TestQuadNode, BaseNode, 2002, L"TestQuad", QEN_PROPERTY_FIELD("Frame", Frame))
    QEN_NODE_CLONE(TestQuadNode)

public:
    using BaseNode::BaseNode;

    void readProperties(const CProperties& in) override {
        BaseNode::readProperties(in);
        setPropertyByName("Frame", in.get("Frame"));
    }
    void onLoaded() override { resolveFrame(); }
    void copyValuesFrom(const BaseNode* source) override {
        BaseNode::copyValuesFrom(source);
        if (const auto* quad = dynamic_cast<const TestQuadNode*>(source))
            Frame = quad->Frame;
    }

    void resolveFrame() {
        CContentManager* contents = getContentKey().manager;
        if (!contents || Frame.empty())
            return;
        core::refptr<IContent> frame(contents->getContent(ECT_ATLAS_TEXTURE, core::stringw(Frame), false));
        auto* atlas = dynamic_cast<AtlasTextureResource*>(frame.get());
        ImageTextureResource* image = atlas ? atlas->getImageTexture() : nullptr;
        Material.textureLayers[0].texture = image ? image->getTexture() : nullptr;
        Material.materialType = EMT_SPRITE_COLOR_MODULATE;
    }

    void collectRenderItems(RenderList& list) override {
        if (!isVisible())
            return;
        updateDirty();
        list.push_back({this, Material.textureLayers[0].texture, getAbsoluteTransform()[14]});
        BaseNode::collectRenderItems(list);
    }

    void render(IVideoDriver* driver) override {
        SQuadBatchEntry quad;
        quad.material = &Material;
        const core::matrix4& m = getAbsoluteTransform();
        for (u32 i = 0; i < 4; ++i) {
            quad.vertices[i].x = m[12];
            quad.vertices[i].y = m[13];
            quad.vertices[i].z = m[14];
        }
        driver->getQuadBatch()->addQuadVertices(&quad);
        clippedAtRender = driver->isClipRectEnabled();
        clipAtRender = driver->getClipRect();
    }

    bool clippedAtRender = false;
    core::recti clipAtRender;

    core::stringc Frame;
    SVideoMaterial Material;
};

// Everything the tests of one world share; made per test.
class SceneWorld : public test::ImageContentWorld<test::CSceneMemoryFileSystem> {
public:
    // Registers node classes of the libraries above with the factory.
    using ClassRegistration = void (*)(CNodeFactory& factory);

    explicit SceneWorld(ClassRegistration moreClasses = nullptr) : ImageContentWorld(makeFactory(moreClasses)) {
        Factory = Processors->getNodeFactory();
        addProcessor(new CContentProcessorAtlasTextureCollection(Files));
        addProcessor(new CContentProcessorSceneNode(Files, Driver, Factory));
        Manager = new SceneManager();
        Manager->setDepthSorting(true);
        Ticker = new CScheduler();
        Manager->setScheduler(Ticker);
        getDevice()->addEventReceiver(Ticker, ManagerTickerPriority);
        getDevice()->addEventReceiver(Manager, ManagerPriority);
    }

    ~SceneWorld() {
        getDevice()->removeEventReceiver(Manager);
        getDevice()->removeEventReceiver(Ticker);
        Manager->setScheduler(nullptr);
        Manager->releaseRef();
        Ticker->releaseRef();
        Factory->releaseRef();
    }

    SceneWorld(const SceneWorld&) = delete;
    SceneWorld& operator=(const SceneWorld&) = delete;

    static constexpr s32 ManagerTickerPriority = 2;
    static constexpr s32 ManagerPriority = 2;

    void addFile(const wchar_t* path, const std::string& text) { Files->files[path] = text; }

    // A scene of the file, as the content manager hands it out.
    core::refptr<SceneNode> loadScene(const wchar_t* path) {
        core::refptr<IContent> content(Contents->getContent(ECT_SCENE_NODE, path, false));
        SceneNode* scene = nodeCast<SceneNode>(dynamic_cast<BaseNode*>(content.get()));
        if (scene)
            scene->grab();
        return core::refptr<SceneNode>(scene);
    }

    // One update of `ms` milliseconds through the device, as the run loop
    // sends it: the manager's ticker first, then the scenes' schedulers.
    void advance(u32 ms) {
        auto* update = new CEventSystemFlowUpdate(ms);
        getDevice()->dispatchToReceivers(ERM_TUNNEL, update);
        update->releaseRef();
    }

    // Updates in steps of `step` until `ms` have passed.
    void run(u32 ms, u32 step = 10) {
        for (u32 done = 0; done < ms; done += step)
            advance(step);
    }

    // A transition and the time for its states (100 ms) to finish.
    void openEntered(SceneNode* scene) {
        Manager->setScene(scene);
        run(110);
    }

    // Ours: the processors manager only points at it.
    CNodeFactory* Factory = nullptr;
    SceneManager* Manager = nullptr;
    CScheduler* Ticker = nullptr;

private:
    // The scene classes, the test classes, the key-frame animator and the
    // caller's classes.
    static CNodeFactory* makeFactory(ClassRegistration moreClasses) {
        CNodeFactory* factory = new CNodeFactory();
        registerNode<BaseNode>(factory);
        registerNode<TemplateCollectionNode>(factory);
        registerNode<ControlNode>(factory);
        registerNode<SceneNode>(factory);
        registerNode<TestSceneNode>(factory);
        registerNode<TestQuadNode>(factory);
        registerNode<TestHitBox>(factory);
        factory->registerAnimator(KeyFrameAnimator::staticTypeName(), &KeyFrameAnimator::create);
        if (moreClasses)
            moreClasses(*factory);
        return factory;
    }

public:
    template <class T>
    static void registerNode(CNodeFactory* factory) {
        factory->registerNode(T::staticTypeName(), &core::createInstance<T, BaseNode, const SContentKey&>);
    }
};

// A state of the panel that moves it over `ms` milliseconds.
inline std::string movingState(const char* name, u32 ms) {
    return std::string("<State Name=\"") + name +
           "\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" Value=\"0;0;0\" /></Properties>"
           "<KeyFrame t=\"0\" Value0=\"0;0;0\" /><KeyFrame t=\"" +
           std::to_string(ms) + "\" i=\"0\" Value0=\"0;10;0\" /></Animator></State>";
}

// A test scene named `name` whose panel plays NavTo and NavFrom over `ms`
// (NavBackTo and NavBackFrom over half of it), with `extra` inside.
inline std::string sceneFile(const char* name, u32 ms = 100, const std::string& extra = std::string()) {
    return std::string("<?xml version=\"1.0\"?>\n<SceneNode Type=\"TestScene\">\n"
                       "  <Properties><string Name=\"Name\" Value=\"") +
           name +
           "\" /></Properties>\n"
           "  <SceneNode Type=\"BaseNode\">\n"
           "    <Properties><string Name=\"Name\" Value=\"Panel\" /></Properties>\n"
           "    <States>" +
           movingState("NavTo", ms) + movingState("NavFrom", ms) + movingState("NavBackTo", ms / 2) +
           movingState("NavBackFrom", ms / 2) +
           "</States>\n"
           "  </SceneNode>\n" +
           extra + "</SceneNode>\n";
}

} // namespace scenetest
} // namespace qen
