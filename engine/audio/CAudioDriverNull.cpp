/*
 * Passes both services to the base class and ignores the audio parameters.
 */
#include "audio/CAudioDriverNull.h"

namespace qen {

CAudioDriverNull::CAudioDriverNull(const SQENAudioParameters&, IFileSystem* fileSystem, CSoundDecoderRegistry* decoders)
    : CAudioDriver(fileSystem, decoders) {}

} // namespace qen
