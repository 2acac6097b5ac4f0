/*
 * Supplies the table by which onEvent routes driver events to the four handlers.
 */
#include "content/IContentProcessor.h"

namespace qen {

const EventMap& IContentProcessor::getEventMap() {
    // Built on the first call and shared by all processors; the rows name virtual methods, so
    // overrides are reached.
    static const EventMap map(EventMap::getEmptyMap(),
                              {
                                  EventMap::row<&IContentProcessor::onVideoDriverDestroyed>(),
                                  EventMap::row<&IContentProcessor::onVideoDriverCreated>(),
                                  EventMap::row<&IContentProcessor::onAudioDriverDestroyed>(),
                                  EventMap::row<&IContentProcessor::onAudioDriverCreated>(),
                              });
    return map;
}

} // namespace qen
