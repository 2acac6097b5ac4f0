#pragma once

#include "content/IContentProcessor.h"
#include "content/events/CEventSystemDriver.h"
#include "core/containers/Array.h"
#include "core/events/EventMap.h"

namespace qen {

class IFileSystem;
class IVideoDriver;
class IAudioDriver;
class CNodeFactory;

// Owns the content processors (one reference each, in registration order),
// finds the one of a type code for the content manager and passes driver
// events on to the processors that want them. The device registers it as a
// receiver ahead of all others, so the processors hold the new driver before
// the content manager hands them their cached contents.
//
// The processors themselves live in the libraries of what they load (video,
// scene, content nodes, audio). Each library registers a creator for its
// slots once, before the device is made (registerProcessorCreator); the
// constructor then makes and registers the processors of every filled slot
// in slot order, which is the engine's order of processors. The file system
// is grabbed; the drivers and the node factory belong to libraries above
// this one and are kept as plain pointers, which the driver events keep
// current.
class CContentProcessorsManager : public IContentProcessorsManager {
public:
    // The engine's processors in their order of registration.
    enum EProcessorSlot : u32 {
        EPS_IMAGE_TEXTURE = 0,
        EPS_ATLAS_TEXTURE,
        EPS_ATLAS_COLLECTION,
        EPS_IMAGE,
        EPS_SCENE_NODE,
        EPS_FONT,
        EPS_PARTICLE_COLLECTION,
        EPS_PARTICLE_EMITTER,
        EPS_SOUND,
        EPS_SOUND_PACK,
        EPS_COUNT
    };

    // Makes a new processor (one reference for the caller) from the
    // manager's services, or null.
    typedef IContentProcessor* (*ProcessorCreator)(const CContentProcessorsManager& manager);

    // Sets the creator of a slot for every manager made from now on. The
    // same creator again is harmless; another creator for a filled slot,
    // and a slot out of range, are refused (false). Main thread only.
    static bool registerProcessorCreator(EProcessorSlot slot, ProcessorCreator creator);

    CContentProcessorsManager(IVideoDriver* videoDriver,
                              IAudioDriver* audioDriver,
                              IFileSystem* fileSystem,
                              CNodeFactory* nodeFactory);
    ~CContentProcessorsManager() override;

    static const EventMap& getEventMap();
    bool onEvent(CEvent* event) override { return dispatchThroughMap(getEventMap(), event); }
    // Offers the event to each processor that wants it, in registration
    // order; always false, so routing goes on.
    bool forwardToChildren(u32 mode, CEvent* event) override;

    IContentProcessor* findProcessor(u32 type) const override;
    void registerProcessor(IContentProcessor* processor) override;

    virtual bool onVideoDriverDestroyed(CEventSystemDriverVideoRemoving* event);
    virtual bool onVideoDriverCreated(CEventSystemDriverVideoCreated* event);
    // The audio driver is followed the same way, so that the pointer handed
    // to processors registered later is never one of a released driver.
    virtual bool onAudioDriverDestroyed(CEventSystemDriverAudioRemoving* event);
    virtual bool onAudioDriverCreated(CEventSystemDriverAudioCreated* event);

    IVideoDriver* getVideoDriver() const { return VideoDriver; }
    IAudioDriver* getAudioDriver() const { return AudioDriver; }
    IFileSystem* getFileSystem() const { return FileSystem; }
    CNodeFactory* getNodeFactory() const { return NodeFactory; }
    u32 getProcessorCount() const { return Processors.size(); }
    // Registration order; null past the end. No reference for the caller.
    IContentProcessor* getProcessor(u32 index) const { return index < Processors.size() ? Processors[index] : nullptr; }

    CContentProcessorsManager(const CContentProcessorsManager&) = delete;
    CContentProcessorsManager& operator=(const CContentProcessorsManager&) = delete;

private:
    IVideoDriver* VideoDriver;
    IAudioDriver* AudioDriver;
    IFileSystem* FileSystem;
    CNodeFactory* NodeFactory;
    core::array<IContentProcessor*> Processors;
};

} // namespace qen
