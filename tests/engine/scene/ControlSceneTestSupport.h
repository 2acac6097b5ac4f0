#pragma once

// Controls inside a running scene manager: scene and template files written
// by the test, input sent through the device as the run loop sends it, and
// the posted control events as the scene heard them.

#include "device/events/CEventKeyInput.h"
#include "device/events/CEventMouseInput.h"
#include "engine/scene/SceneManagerTestSupport.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace qen {
namespace scenetest {

// A state that runs for `ms` without changing anything visible.
inline std::string timedState(const char* name, u32 ms) {
    return std::string("<State Name=\"") + name +
           "\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Scale\" Value=\"1;1;1\" /></Properties>"
           "<KeyFrame t=\"0\" Value0=\"1;1;1\" /><KeyFrame t=\"" +
           std::to_string(ms) + "\" i=\"0\" Value0=\"1;1;1\" /></Animator></State>";
}

inline std::string instantStates(std::initializer_list<const char*> names) {
    std::string states;
    for (const char* name : names)
        states += std::string("<State Name=\"") + name + "\" />";
    return states;
}

// A hit box of 100 x 40 named `name` with the given states.
inline std::string hitBox(const char* name, const std::string& states) {
    return std::string("<SceneNode Type=\"TestHitBox\"><Properties><string Name=\"Name\" Value=\"") + name +
           "\" /><vector3d Name=\"Bounds\" Value=\"100;40;0\" /></Properties><States>" + states +
           "</States></SceneNode>";
}

// A control element: `properties` inside its Properties, `inside` after.
inline std::string control(const char* type,
                           const char* name,
                           const char* position,
                           const std::string& properties = "",
                           const std::string& inside = "") {
    return std::string("<SceneNode Type=\"") + type + "\"><Properties><string Name=\"Name\" Value=\"" + name +
           "\" /><vector3d Name=\"Position\" Value=\"" + position + "\" />" + properties + "</Properties>" + inside +
           "</SceneNode>";
}

inline std::string templateName(const char* name) {
    return std::string("<string Name=\"TemplateName\" Value=\"") + name + "\" />";
}

inline std::string scene(const std::string& properties, const std::string& inside) {
    return "<SceneNode Type=\"TestScene\"><Properties><string Name=\"Name\" Value=\"Menu\" />" + properties +
           "</Properties>" + inside + "</SceneNode>";
}

// The scene manager of a SceneWorld with a template collection, a current
// scene and the scene's log of what it heard.
class ControlSceneWorld : public SceneWorld {
public:
    explicit ControlSceneWorld(const std::string& templates, ClassRegistration moreClasses = nullptr)
        : SceneWorld(moreClasses) {
        TestSceneNode::log = &heard;
        addFile(L"scenes/Templates.qscn", templates);
        core::refptr<IContent> collection(Contents->getContent(ECT_SCENE_NODE, L"scenes/Templates.qscn", false));
        Manager->setTemplateCollection(dynamic_cast<TemplateCollectionNode*>(collection.get()));
    }
    ~ControlSceneWorld() { TestSceneNode::log = nullptr; }

    // Opens the scene of the text as the current one and forgets what was
    // heard on the way.
    void open(const std::string& text) {
        current = load(text);
        Manager->setScene(current.get());
        run(20);
        // Hit tests use the transforms of the last frame drawn.
        Manager->render(Driver);
        heard.clear();
    }

    // The scene of the text, not yet opened.
    core::refptr<SceneNode> load(const std::string& text) {
        // A file of its own: the content manager keeps what it loaded.
        const std::wstring path = L"scenes/Menu" + std::to_wstring(++opened) + L".qscn";
        addFile(path.c_str(), text);
        return loadScene(path.c_str());
    }

    // The control of that name in the current scene; null when absent.
    template <class T = ControlNode>
    T* find(const char* name) const {
        return current ? nodeCast<T>(current->findChildByName(SNameId(name))) : nullptr;
    }

    bool send(CEvent* event) {
        const bool handled = getDevice()->dispatchToReceivers(ERM_TUNNEL, event);
        event->releaseRef();
        return handled;
    }
    bool move(s32 x, s32 y) { return send(new CEventMouseInputMove(x, y)); }
    bool down(s32 x, s32 y) { return send(new CEventMouseInputLeftDown(x, y)); }
    bool up(s32 x, s32 y) { return send(new CEventMouseInputLeftUp(x, y)); }
    bool key(u32 code, u32 character = 0) { return send(new CEventKeyInputDown(character, code, false, false)); }
    // Button down and up at the point, then the posted events delivered.
    void click(s32 x, s32 y) {
        down(x, y);
        up(x, y);
        run(20);
    }

    // The posted control events the scene heard, as "source:id", in order.
    std::vector<std::string> posted() const {
        static const u32 ids[] = {EET_CONTROL_PRESSED,
                                  EET_CONTROL_RELEASED,
                                  EET_CONTROL_HOVER_IN,
                                  EET_CONTROL_HOVER_OUT,
                                  EET_CONTROL_FOCUS_IN,
                                  EET_CONTROL_FOCUS_OUT,
                                  EET_CONTROL_CLICK_STARTED,
                                  EET_CONTROL_CLICKED,
                                  EET_CONTROL_VALUE_CHANGED};
        std::vector<std::string> out;
        for (const auto& h : heard)
            if (std::find(std::begin(ids), std::end(ids), h.typeId) != std::end(ids))
                out.push_back(h.source + ":" + std::to_string(h.typeId));
        return out;
    }

    std::vector<TestSceneNode::SHeard> heard;
    core::refptr<SceneNode> current;
    u32 opened = 0;
};

} // namespace scenetest
} // namespace qen
