/*
 * Connects the node libraries to the engine's services and content processing.
 * registerEngineNodeServices stores a creator function rather than a factory; when that creator
 * runs, it fills a new factory through registerEngineNodeClasses before handing it over.
 * getNodeFactory reads the same slot, while content processors are registered separately.
 */
#include "setup/EngineNodeServices.h"

#include "audio/AudioServices.h"
#include "controls/BackButtonNode.h"
#include "controls/ButtonNode.h"
#include "controls/CheckBoxNode.h"
#include "controls/EditNode.h"
#include "controls/ListNode.h"
#include "controls/MessageBoxNode.h"
#include "controls/ProgressBarNode.h"
#include "controls/SliderNode.h"
#include "controls/TabSceneNode.h"
#include "core/CEngineServices.h"
#include "core/properties/Reflection.h"
#include "nodes/ContentNodeServices.h"
#include "nodes/NineGridSpriteNode.h"
#include "nodes/ParticleSystemNode.h"
#include "nodes/PolygonNode.h"
#include "nodes/SoundNode.h"
#include "nodes/SpawnerNode.h"
#include "nodes/SpriteNode.h"
#include "nodes/TextNode.h"
#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"
#include "scene/ControlNode.h"
#include "scene/KeyFrameAnimator.h"
#include "scene/SceneNode.h"
#include "scene/SceneServices.h"
#include "scene/SetPropsAnimator.h"
#include "scene/SetStatesAnimator.h"
#include "scene/TemplateCollectionNode.h"
#include "video/VideoServices.h"

namespace qen {

namespace {

// Builds the creator from createInstance, with the content key as its argument. A class's own
// static create(), such as TemplateCollectionNode's, is not used on this path.
template <class T>
void registerNodeClass(CNodeFactory& factory) {
    factory.registerNode(T::staticTypeName(), &core::createInstance<T, BaseNode, const SContentKey&>);
}

// Animators supply their own creator: a static create() without arguments, as in
// SetStatesAnimator, so no content key reaches them.
template <class T>
void registerAnimatorClass(CNodeFactory& factory) {
    factory.registerAnimator(T::staticTypeName(), &T::create);
}

CRefCounted* createNodeFactory() {
    CNodeFactory* factory = new CNodeFactory();
    registerEngineNodeClasses(*factory);
    return factory;
}

} // namespace

// A new engine class needs a line here, or this function gives the factory no creator for its type
// name.
void registerEngineNodeClasses(CNodeFactory& factory) {
    registerNodeClass<BaseNode>(factory);
    registerNodeClass<TemplateCollectionNode>(factory);
    registerNodeClass<SpriteNode>(factory);
    registerNodeClass<NineGridSpriteNode>(factory);
    registerNodeClass<PolygonNode>(factory);
    registerNodeClass<TextNode>(factory);
    registerNodeClass<ControlNode>(factory);
    registerNodeClass<ButtonNode>(factory);
    registerNodeClass<BackButtonNode>(factory);
    registerNodeClass<CheckBoxNode>(factory);
    registerNodeClass<EditNode>(factory);
    registerNodeClass<ListNode>(factory);
    registerNodeClass<SliderNode>(factory);
    registerNodeClass<ProgressBarNode>(factory);
    registerNodeClass<SceneNode>(factory);
    registerNodeClass<TabSceneNode>(factory);
    registerNodeClass<ParticleSystemNode>(factory);
    registerNodeClass<SoundNode>(factory);
    registerNodeClass<SpawnerNode>(factory);
    // The animator kinds follow the nodes.
    registerAnimatorClass<KeyFrameAnimator>(factory);
    registerAnimatorClass<SetPropsAnimator>(factory);
    registerAnimatorClass<SetStatesAnimator>(factory);
}

bool registerEngineNodeServices() {
    // Both results are stored before they are combined. Calling the functions inside the && would
    // skip the content nodes whenever the factory slot is refused: with nodes false, contentNodes
    // is still registered and the function returns false.
    const bool nodes = CEngineServices::registerCreator(CEngineServices::ESS_NODE_FACTORY, &createNodeFactory);
    const bool contentNodes = registerContentNodeServices();
    MessageBoxNode::registerMessageBoxLinks();
    return nodes && contentNodes;
}

// The order of these calls decides the order in which the libraries register their creators.
void registerEngineContentProcessors() {
    registerVideoContentProcessors();
    registerSceneContentProcessors();
    registerContentNodeProcessors();
    registerAudioContentProcessors();
}

// The type given to get() must match what createNodeFactory puts in the slot, because the creator
// itself returns only a CRefCounted pointer.
CNodeFactory* getNodeFactory() {
    CEngineServices* services = CEngineServices::instance();
    return services ? services->get<CNodeFactory>(CEngineServices::ESS_NODE_FACTORY) : nullptr;
}

} // namespace qen
