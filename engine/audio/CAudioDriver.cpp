/*
 * Gives the concrete drivers their shared base: one reference on each non-null service for the
 * driver's lifetime, and loading by file name through the derived class's createSound.
 */
#include "audio/CAudioDriver.h"

#include "audio/CSoundDecoderRegistry.h"
#include "audio/ISound.h"
#include "core/io/IFileSystem.h"

namespace qen {

CAudioDriver::CAudioDriver(IFileSystem* fileSystem, CSoundDecoderRegistry* decoders)
    : FileSystem(fileSystem), Decoders(decoders) {
    if (FileSystem)
        FileSystem->grab();
    if (Decoders)
        Decoders->grab();
    addCategories(EEC_DRIVER | EEC_SYSTEM_FLOW);
}

CAudioDriver::~CAudioDriver() {
    if (FileSystem)
        FileSystem->releaseRef();
    if (Decoders)
        Decoders->releaseRef();
}

const EventMap& CAudioDriver::getEventMap() {
    static const EventMap map(EventMap::getEmptyMap(), {EventMap::row<&IAudioDriver::onUpdateEvent>()});
    return map;
}

ISound* CAudioDriver::loadSound(const core::stringw& fileName, const SContentKey& key) {
    IReadFile* file = FileSystem ? FileSystem->openRead(fileName) : nullptr;
    if (!file)
        return nullptr;
    ISound* sound = createSound(file, key);
    // Released whether or not a sound was made, so a sound that goes on reading the file needs its
    // own reference.
    file->releaseRef();
    return sound;
}

} // namespace qen
