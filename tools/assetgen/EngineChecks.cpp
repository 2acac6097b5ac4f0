/*
 * Loads the generated output through the engine's own services and appends a line to the caller's
 * fault list for whatever goes wrong. A run registers services and node classes, makes a device,
 * mounts the output folders, then loads texts, atlases, fonts, particles, sounds and scenes while
 * a log sink collects the engine's warnings for the file at hand. With the content manager still
 * alive it checks the roads of each level. It then parses the scene files again as plain XML and
 * compares every value with the property table of a freshly made node or emitter, which finds
 * mistakes that loading passes over in silence.
 */
#include "tools/assetgen/EngineChecks.h"

#include "tools/assetgen/ClipChecks.h"
#include "tools/assetgen/LevelLayout.h"
#include "tools/assetgen/RoadChecks.h"
#include "tools/assetgen/ValidationVideoDriver.h"
#include "tools/assetgen/XmlDom.h"

#include "audio/AudioServices.h"
#include "audio/CSoundDecoderRegistry.h"
#include "audio/ISoundDecoder.h"
#include "content/CContentManager.h"
#include "content/CContentProcessorsManager.h"
#include "content/CDictionary.h"
#include "content/ContentTypes.h"
#include "core/Log.h"
#include "core/io/IFileSystem.h"
#include "core/refptr.h"
#include "device/CQENDevice.h"
#include "device/DeviceServices.h"
#include "game/app/GGlobalConfig.h"
#include "game/app/GLevelConfiguration.h"
#include "game/app/GLogosConfig.h"
#include "game/app/GObjectsConfiguration.h"
#include "game/level/GGameLevelScene.h"
#include "game/scenes/GameClassRegistration.h"
#include "nodes/BaseEmitter.h"
#include "nodes/CEmitterFactory.h"
#include "scene/BaseNode.h"
#include "scene/CNodeFactory.h"
#include "scene/SceneServices.h"
#include "scene/TemplateCollectionNode.h"
#include "setup/EngineNodeServices.h"
#include "video/VideoServices.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <functional>

namespace qen {
namespace assetgen {

namespace {

// Values that a class reads by hand and accepts in another class as well.
struct SAllowedValue {
    const char* Property;
    const char* ValueClass;
};
// Looked up by property name alone, whatever the node's class: a string element named Text passes
// even when the getter reports another value class.
const SAllowedValue OtherAcceptedValues[] = {{"Text", "string"}, {"Vertices", "string"}, {"SubtitleTimes", "string"}};

// Keys a class reads from files by hand, outside its property table.
struct SHandReadKey {
    const char* ClassName;
    const char* Property;
};
// Consulted only after the property table has no row for the name. For these pairs the class of
// the value is not checked at all.
const SHandReadKey HandReadKeys[] = {{"GSplineNode", "Vertices"},
                                     {"GOnRoadLocationNode", "IsPickUp"},
                                     {"GOnRoadLocationNode", "IsAltAnimAndDropValue"},
                                     {"GVideoNode", "SubtitleTimes"}};

// Both names must match exactly, case included, so the same key on another class is still reported
// as unknown.
bool isHandReadKey(const std::string& className, const std::string& property) {
    for (const SHandReadKey& key : HandReadKeys)
        if (className == key.ClassName && property == key.Property)
            return true;
    return false;
}

// Keeps every warning and error line the engine logs while it is registered.
class CWarningRecorder : public core::ILogSink {
public:
    // Registration lasts as long as the object, so a recorder belongs in a block scope around the
    // work it listens to.
    CWarningRecorder() : Previous(core::getLogSink()) { core::setLogSink(this); }
    ~CWarningRecorder() { core::setLogSink(Previous); }
    // A copy would put the previous sink back when destroyed, while the first recorder was still
    // listening.
    CWarningRecorder(const CWarningRecorder&) = delete;
    CWarningRecorder& operator=(const CWarningRecorder&) = delete;

    void logFormatV(s32 level, const char* format, va_list arguments) override {
        // Longer messages are cut to 1023 characters and a terminator, which is enough for a fault
        // line.
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, arguments);
        if (level >= ELL_WARNING && level <= ELL_ERROR)
            Lines.push_back(text);
    }
    void logFormatV(s32 level, const wchar_t* format, va_list arguments) override {
        // vswprintf returns an error, not a shortened text, when the message does not fit. The
        // zeroed buffer gives the loop below a terminator even if nothing was written.
        wchar_t text[1024] = {};
        std::vswprintf(text, 1024, format, arguments);
        if (level < ELL_WARNING || level > ELL_ERROR)
            return;
        // Fault lines are narrow strings, so a character outside ASCII is kept as a question mark
        // and the message keeps its length.
        std::string narrow;
        for (const wchar_t* c = text; *c; ++c)
            narrow += *c < 128 ? static_cast<char>(*c) : '?';
        Lines.push_back(narrow);
    }

    // Shared with load(), decode() and readWith(): each clears it before its work and turns what
    // is left into faults under its own path.
    std::vector<std::string> Lines;

private:
    // Not owned; it must outlive the recorder, whose destructor hands it back to the log.
    core::ILogSink* Previous;
};

// Widens byte by byte without decoding UTF-8. The cast through unsigned char stops sign extension:
// byte 0xC3 becomes 0x00C3 and not a huge or negative character.
core::stringw wide(const std::string& text) {
    core::stringw out;
    for (char c : text)
        out += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return out;
}

void registerServices() {
    registerDeviceServices();
    registerVideoServices();
    registerAudioServices();
    registerEngineNodeServices();
    registerEngineContentProcessors();
    registerSceneServices();
}

// Must run before any scene is loaded or checked, since a class the factory does not know is
// reported as a fault.
void registerClasses(CNodeFactory& factory) {
    registerEngineNodeClasses(factory);
    // The game's scenes and its node library, as the game registers them.
    registerGameClasses(factory);
}

class CEngineChecker {
public:
    // Keeps references to both arguments, so they must outlive the checker.
    CEngineChecker(const SGenContext& context, std::vector<std::string>& faults) : Context(context), Faults(faults) {}

    // The order matters: services before the factory is fetched, classes before scenes, mounts
    // before loads, and the releases last. Without a factory or a device there is nothing to load
    // with, so the run ends there with that single fault.
    void run() {
        registerServices();
        CNodeFactory* factory = getNodeFactory();
        if (!factory) {
            Faults.push_back("the engine's node factory is missing");
            return;
        }
        registerClasses(*factory);
        CQENDevice* device = CQENDevice::createDevice(SQENDeviceParameters());
        if (!device) {
            Faults.push_back("the headless device could not be made");
            return;
        }
        // After mounting, the engine is given paths relative to these roots, such as
        // scenes/ParticleCollection.xml. A failed mount is recorded and the run goes on, so faults
        // for the files below that root can follow from it.
        for (const char* root : {"assets_en", "assets"})
            if (!device->FileSystem->addArchive(wide(Context.OutDir + "/" + root), nullptr))
                Faults.push_back("cannot mount " + Context.OutDir + "/" + root);
        // The headless device makes no video driver, and the null driver no
        // textures; this one does, so that frames are made as in the game.
        auto* driver = new CValidationVideoDriver(device->FileSystem);
        auto* processors = new CContentProcessorsManager(driver, nullptr, device->FileSystem, factory);
        auto* manager = new CContentManager(driver, device->FileSystem, processors);
        {
            // The block ends the recording before checkRoads() asks for the level scenes again;
            // warnings logged from there on go to the earlier sink and do not become faults.
            CWarningRecorder recorder;
            loadAll(manager, recorder);
        }
        checkRoads(manager);
        // These checks work on the files on disk and need only the factory, not the loaded
        // content.
        for (const char* folder : {"/assets/scenes", "/assets/levels"})
            for (const std::string& path : listFiles(Context.OutDir + folder, ".qscn", true))
                checkTables(path, *factory);
        // The emitters live in an .xml file, which the .qscn listing above does not pick up.
        checkEmitterTables("scenes/ParticleCollection.xml");
        checkClips(Context, *device->FileSystem, Faults);
        // Released in the reverse order of creation: the manager was given the processors, both
        // were given the driver, and the driver was given the device's file system.
        manager->releaseRef();
        processors->releaseRef();
        driver->releaseRef();
        device->releaseRef();
    }

private:
    void load(CContentManager* manager, CWarningRecorder& recorder, u32 type, const std::string& path) {
        // Drops lines left by the file before, which would otherwise be reported under this path.
        recorder.Lines.clear();
        core::refptr<IContent> content(manager->getContent(type, wide(path), false));
        if (!content)
            Faults.push_back(path + ": the engine did not load it");
        // Warnings count even when the content did load, so one file can give several faults.
        for (const std::string& line : recorder.Lines)
            Faults.push_back(path + ": the engine warned: " + line);
    }

    // A file that does not open, a missing decoder registry, a format without a decoder and a
    // sound of zero frames all end in the same fault.
    void decode(IFileSystem* files, CWarningRecorder& recorder, const std::string& path) {
        recorder.Lines.clear();
        core::refptr<IReadFile> file(files->openRead(wide(path)));
        CSoundDecoderRegistry* decoders = getSoundDecoderRegistry();
        // The test of file and decoders comes first so that neither null pointer is used.
        core::refptr<ISoundDecoder> decoder(file && decoders ? decoders->createDecoder(file.get(), SContentKey())
                                                             : nullptr);
        if (!decoder || decoder->getFrameCount() == 0)
            Faults.push_back(path + ": the engine's decoders cannot play it");
        for (const std::string& line : recorder.Lines)
            Faults.push_back(path + ": the engine warned: " + line);
    }

    // Lists files on disk but returns them as the engine names them: with the output folder "out",
    // "out/assets/fonts/a.qfnt" becomes "fonts/a.qfnt". Only the "assets" root is listed, not
    // "assets_en".
    std::vector<std::string> mounted(const std::string& folder, const std::string& suffix) {
        std::vector<std::string> paths;
        const std::string root = Context.OutDir + "/assets/";
        for (const std::string& full : listFiles(root + folder, suffix, true))
            paths.push_back(full.substr(root.size()));
        return paths;
    }

    // A file read by its reader outside the content manager: the dictionary
    // and the game's configuration.
    void readWith(IFileSystem* files,
                  CWarningRecorder& recorder,
                  const std::string& path,
                  const std::function<bool(IXMLReader*)>& read) {
        recorder.Lines.clear();
        core::refptr<IXMLReader> reader(files->createXMLReader(wide(path)));
        // The callback runs only with a valid reader. A callback that just returns true leaves
        // warnings as the only sign of bad content.
        if (!reader || !read(reader.get()))
            Faults.push_back(path + ": its reader refused it");
        for (const std::string& line : recorder.Lines)
            Faults.push_back(path + ": the reader warned: " + line);
    }

    // The dictionary is loaded into the engine's shared instance and so stays in place for the
    // fonts and scenes that follow; the configuration objects are local and are dropped after
    // reading.
    void readTexts(IFileSystem* files, CWarningRecorder& recorder) {
        readWith(files, recorder, "strings/Dictionary.xml", [](IXMLReader* reader) {
            return getDictionary() && getDictionary()->load(reader);
        });
        core::refptr<GGlobalConfig> global(new GGlobalConfig());
        readWith(files, recorder, "levels/common/GlobalConfig.xml", [&](IXMLReader* reader) {
            return global->readXml(reader, files);
        });
        core::refptr<GLogosConfig> logos(new GLogosConfig());
        readWith(files, recorder, "logos/Logos.xml", [&](IXMLReader* reader) { return logos->readXml(reader); });
        // A single object reads all the documents in the order of DocumentPaths, so they add up in
        // it.
        core::refptr<GObjectsConfiguration> objects(new GObjectsConfiguration());
        for (const wchar_t* document : GObjectsConfiguration::DocumentPaths) {
            const std::string path = core::stringc(document).c_str();
            // These documents are optional: an absent one is skipped without a fault.
            if (files->fileExists(document, true))
                readWith(files, recorder, path, [&](IXMLReader* reader) {
                    objects->readXml(*reader);
                    return true;
                });
        }
        for (const std::string& path : mounted("levels", "LevelConfiguration.xml")) {
            // A fresh object for each file, so that no value read for one level carries over into
            // the next.
            core::refptr<GLevelConfiguration> level(new GLevelConfiguration());
            readWith(files, recorder, path, [&](IXMLReader* reader) {
                level->readXml(*reader);
                return true;
            });
        }
    }

    // Atlases and fonts are requested on their own before the scenes, so their faults appear under
    // their own paths and not only under a scene that uses them.
    void loadAll(CContentManager* manager, CWarningRecorder& recorder) {
        readTexts(manager->getFileSystem(), recorder);
        for (const std::string& path : mounted("atlases", ".xml"))
            load(manager, recorder, ECT_ATLAS_COLLECTION, path);
        for (const std::string& path : mounted("fonts", ".qfnt"))
            load(manager, recorder, ECT_FONT, path);
        load(manager, recorder, ECT_PARTICLE_COLLECTION, "scenes/ParticleCollection.xml");
        // The null audio driver makes no sounds: every sound goes through the
        // engine's decoders instead.
        for (const std::string& path : mounted("sounds", ".wav"))
            decode(manager->getFileSystem(), recorder, path);
        for (const std::string& path : mounted("sounds", ".ogg"))
            decode(manager->getFileSystem(), recorder, path);
        // Template collections first, as the loading scene has them.
        std::vector<std::string> scenes = mounted("scenes", ".qscn");
        for (const std::string& path : mounted("levels", ".qscn"))
            scenes.push_back(path);
        // The partition is stable, so both groups keep the order of the listing. For example,
        // levels/common/TemplateCollection.qscn moves ahead of every ordinary scene although the
        // level files were appended last. The test is on the start of the base name, not on the
        // folder.
        std::stable_partition(scenes.begin(), scenes.end(), [](const std::string& path) {
            return baseName(path).find("TemplateCollection") == 0;
        });
        // A file with an unknown root class is not loaded: rootIsRegistered() has already reported
        // it, and a load would only add a second fault for the same cause.
        for (const std::string& path : scenes)
            if (rootIsRegistered(path))
                load(manager, recorder, ECT_SCENE_NODE, path);
    }

    // Every level's roads, on the level scene the engine loads.
    void checkRoads(CContentManager* manager) {
        // This reference keeps the collection alive through the loop, because templates below is a
        // plain pointer into it. If the cast fails, templates is null and is passed on as null.
        core::refptr<IContent> collection(
            manager->getContent(ECT_SCENE_NODE, wide("levels/common/TemplateCollection.qscn"), false));
        const auto* templates = dynamic_cast<const TemplateCollectionNode*>(collection.get());
        for (const std::string& path : mounted("levels", "Level.qscn")) {
            core::refptr<IContent> content(manager->getContent(ECT_SCENE_NODE, wide(path), false));
            // The cast gives null both for content that did not load and for a scene of another
            // class, so one fault covers both.
            auto* level = dynamic_cast<GGameLevelScene*>(content.get());
            if (!level) {
                Faults.push_back(path + ": the engine did not load it as a level scene");
                continue;
            }
            // In "levels/level01/Level.qscn" parts[1] is "level01", the folder under which the
            // level's layout is looked up in the source content.
            const std::vector<std::string> parts = split(path, "/");
            SLevelLayout layout;
            std::string error;
            const std::string layoutPath = Context.content("levels/" + parts[1] + "/layout.xml");
            // A level whose layout cannot be read still has its roads checked, with a null layout.
            const bool hasLayout = readLevelLayout(layoutPath, layout, error);
            checkLevelRoads(path, *level, templates, hasLayout ? &layout : nullptr, Faults);
        }
    }

    // Tells loadAll() whether a load is worth trying. False means either that the XML does not
    // parse or that the root class is unknown; only the second is reported here.
    bool rootIsRegistered(const std::string& path) {
        SXmlDocument document;
        std::string text, error;
        readFile(Context.OutDir + "/assets/" + path, text);
        if (!parseXml(text, document, error))
            return false; // reported by the data checks
        const std::string type = document.Root.attributeOr("Type", "");
        if (getNodeFactory()->isNodeRegistered(wide(type)))
            return true;
        Faults.push_back(path + ": the root class " + type + " is not registered: the file does not load");
        return false;
    }

    // Expects a path below the output's assets folder, since it cuts that prefix off by length to
    // get the short path used in faults. A file that does not parse is skipped here.
    void checkTables(const std::string& fullPath, CNodeFactory& factory) {
        const std::string path = fullPath.substr(Context.OutDir.size() + std::string("/assets/").size());
        SXmlDocument document;
        std::string text, error;
        readFile(fullPath, text);
        if (parseXml(text, document, error))
            checkNode(path, document.Root, factory, true);
    }

    // The emitters' values against their classes' tables: a misspelt name
    // is ignored without a log line.
    void checkEmitterTables(const std::string& path) {
        SXmlDocument document;
        std::string text, error;
        if (!readFile(Context.OutDir + "/assets/" + path, text) || !parseXml(text, document, error))
            return;
        // Without an emitter factory each emitter below is reported as having no class.
        CEmitterFactory* emitters = getEmitterFactory();
        for (const SXmlElement& element : document.Root.Children) {
            if (element.Name != "ParticleEmitter")
                continue;
            const std::string type = element.attributeOr("Type", "");
            // The instance exists only to supply its property table and the current values whose
            // classes are compared.
            core::refptr<BaseEmitter> emitter(emitters ? emitters->createEmitter(wide(type), SContentKey()) : nullptr);
            if (!emitter) {
                Faults.push_back(path + ":" + std::to_string(element.Line) + ": no emitter class " + type);
                continue;
            }
            if (const SXmlElement* properties = element.child("Properties"))
                for (const SXmlElement& value : properties->Children)
                    checkValue(path, value, *emitter, type);
        }
    }

    // `deafAncestor` names the class of the nearest node above that hears no
    // mouse (empty while every node up to the file's root does): input goes
    // down a scene only through nodes that want it, so a control below
    // such a node is never pressed. Files whose root hears no mouse
    // (template collections) are not checked for it.
    void checkNode(const std::string& path,
                   const SXmlElement& element,
                   CNodeFactory& factory,
                   bool isRoot,
                   const std::string& deafAncestor = std::string()) {
        // A copy for the children only: siblings of this node must still get the value that came
        // from the parent.
        std::string deafBelow = deafAncestor;
        // A node with a File attribute is not checked itself, but its children are, and they
        // inherit deafAncestor unchanged.
        if (element.Name == "SceneNode" && !element.attribute("File")) {
            const std::string type = element.attributeOr("Type", "");
            // The root is left out because rootIsRegistered() reports it for the same files.
            if (!isRoot && !factory.isNodeRegistered(wide(type)))
                Faults.push_back(path + ":" + std::to_string(element.Line) + ": the class " + type +
                                 " is not registered: the node becomes a BaseNode");
            // A throwaway node for reading the property table and the mouse category. For an
            // unregistered class it stays null: the node's values are skipped and the walk goes on
            // below it.
            core::refptr<BaseNode> node(
                factory.isNodeRegistered(wide(type)) ? factory.createNode(wide(type), SContentKey()) : nullptr);
            if (node) {
                checkValuesOf(path, element, *node);
                const bool hearsMouse = (node->getCategoryMask() & EEC_MOUSE) != 0;
                // From here down the marker replaces the ancestor's name. As it is not empty, no
                // deaf node below can overwrite it, and the comparison further down keeps controls
                // from being reported.
                if (isRoot && !hearsMouse)
                    return checkChildren(path, element, factory, NoMouseCheck);
                if (hearsMouse && !deafAncestor.empty() && deafAncestor != NoMouseCheck)
                    Faults.push_back(path + ":" + std::to_string(element.Line) + ": the control " + nodeName(element) +
                                     " (" + type + ") is never pressed: it lies below a " + deafAncestor +
                                     ", which passes no mouse events down");
                // Set only while nothing above is deaf, so the name passed on is the first deaf
                // node counted from the root. If deaf A holds deaf B and B holds a button, the
                // fault for the button names A.
                if (!hearsMouse && deafAncestor.empty())
                    deafBelow = type + " (" + nodeName(element) + ", line " + std::to_string(element.Line) + ")";
            }
        }
        checkChildren(path, element, factory, deafBelow);
    }

    void checkChildren(const std::string& path,
                       const SXmlElement& element,
                       CNodeFactory& factory,
                       const std::string& deafAncestor) {
        // Goes down only through direct SceneNode children; Properties and States are handled by
        // checkValuesOf() for the node that owns them.
        for (const SXmlElement& child : element.Children)
            if (child.Name == "SceneNode")
                checkNode(path, child, factory, false, deafAncestor);
    }

    // Only for messages. The fallback is worded to fit the fault's sentence: "the control without
    // a name".
    static std::string nodeName(const SXmlElement& element) {
        if (const SXmlElement* properties = element.child("Properties"))
            for (const SXmlElement& value : properties->Children)
                if (value.attributeOr("Name", "") == "Name")
                    return value.attributeOr("Value", "");
        return "without a name";
    }

    // Stands for a deaf ancestor in files that are not checked for the mouse.
    static constexpr const char* NoMouseCheck = "-";

    // The node's own Properties, and the values its states set.
    void checkValuesOf(const std::string& path, const SXmlElement& element, const BaseNode& node) {
        // Child nodes are left to checkChildren(), because their values belong to another class's
        // table.
        for (const SXmlElement& child : element.Children) {
            if (child.Name == "Properties")
                for (const SXmlElement& value : child.Children)
                    checkValue(path, value, node);
            if (child.Name == "States")
                for (const SXmlElement& state : child.Children)
                    for (const SXmlElement& animator : state.Children)
                        checkAnimatorValues(path, animator, node);
        }
    }

    // The two types store their values differently: SetProps has them as direct children, KeyFrame
    // inside a Properties element. An animator of any other type is passed over.
    void checkAnimatorValues(const std::string& path, const SXmlElement& animator, const BaseNode& node) {
        const std::string type = animator.attributeOr("Type", "");
        if (type == "SetProps")
            for (const SXmlElement& value : animator.Children)
                checkValue(path, value, node);
        if (type == "KeyFrame")
            if (const SXmlElement* properties = animator.child("Properties"))
                for (const SXmlElement& value : properties->Children)
                    checkValue(path, value, node);
    }

    void checkValue(const std::string& path, const SXmlElement& value, const BaseNode& node) {
        // Takes the class name from the node itself and not from the file's Type; emitters use the
        // longer overload and pass their Type.
        checkValue(path, value, node, narrow(node.getTypeName()));
    }

    // A value against the property table of the object's class.
    void checkValue(const std::string& path,
                    const SXmlElement& value,
                    const PropertyContainer& node,
                    const std::string& className) {
        const std::string name = value.attributeOr("Name", "");
        const std::string where = path + ":" + std::to_string(value.Line) + ": ";
        // A negative row means the class has no such property.
        const s32 row = node.findProperty(core::stringc(name.c_str()));
        // Must come before the unknown-name fault: Vertices on a GSplineNode has no row in the
        // table yet is a valid key.
        if (row < 0 && isHandReadKey(className, name))
            return;
        if (row < 0) {
            Faults.push_back(where + className + " has no property " + name + " (names are case-sensitive)");
            return;
        }
        // The expected class is that of the value the getter returns for a new object. Without a
        // value there is nothing to compare, so the entry passes.
        const core::refptr<IPropertyData> current = node.getPropertyTable()[row].getter(node);
        if (!current)
            return;
        const std::string expected = narrow(current->getTypeName());
        if (expected == value.Name)
            return;
        // Reached only on a mismatch. The element's name is the value's class, so a string element
        // named Text is accepted here, while any other mismatch becomes a fault.
        for (const SAllowedValue& allowed : OtherAcceptedValues)
            if (name == allowed.Property && value.Name == allowed.ValueClass)
                return;
        Faults.push_back(where + className + "." + name + " takes a " + expected + " value, not " + value.Name +
                         " (another class sets it to zero)");
    }

    // Loses everything outside ASCII, which matters because checkValue() compares the result with
    // element names as well as printing it.
    static std::string narrow(const core::stringw& text) {
        std::string out;
        for (u32 i = 0; i < text.size(); ++i)
            out += text[i] < 128 ? static_cast<char>(text[i]) : '?';
        return out;
    }

    const SGenContext& Context;
    // The caller's list; the checker only appends, so earlier entries stay in front.
    std::vector<std::string>& Faults;
};

} // namespace

void checkWithEngine(const SGenContext& context, std::vector<std::string>& faults) {
    CEngineChecker checker(context, faults);
    checker.run();
}

} // namespace assetgen
} // namespace qen
