/*
 * Fills a worker description from its XML element. readXml walks the children and stores the plain
 * values itself, while readAvailableDirections handles each animation's entry with a walk of its
 * own on the same reader.
 */
#include "game/app/GWorkerDescription.h"

#include "core/xml/IXMLReader.h"
#include "game/app/GConfigXml.h"

namespace qen {

namespace {

// AvailableDirections: every direction on, then each direction-named child
// sets its own flag.
void readAvailableDirections(GWorkerDescription& worker, IXMLReader& reader) {
    // The attributes belong to the element the reader stands on now, so they are read before the
    // walk moves it.
    const SNameId animation = attributeNameId(reader, L"AnimationName");
    GDirectionFlags& flags = worker.AvailableDirections[animation];
    // An animation listed twice starts over here, so its last entry decides.
    flags.fill(true);
    worker.AnimationSoundCues[animation] = attributeNameId(reader, L"SoundCueName");
    GElementWalk walk(reader, L"AvailableDirections");
    while (walk.next()) {
        if (!walk.isElement())
            continue;
        for (u32 direction = 0; direction < DirectionCount; ++direction) {
            if (walk.isElement(DirectionNames[direction])) {
                // A named direction with any value but "true" is switched off; unnamed ones stay
                // on.
                flags[direction] = valueIs(reader, L"true");
                break;
            }
        }
    }
}

} // namespace

void GWorkerDescription::readXml(IXMLReader& reader) {
    // Fields whose element is absent keep their present values, which are the defaults on a new
    // object.
    AvailableDirections.clear();
    GElementWalk walk(reader, L"Worker");
    while (walk.next()) {
        if (walk.isElement(L"Name"))
            Name = valueNameId(reader);
        else if (walk.isElement(L"TemplateID"))
            TemplateID = valueNameId(reader);
        else if (walk.isElement(L"Velocity"))
            Velocity = valueInt(reader);
        else if (walk.isElement(L"MinimumVelocity"))
            MinimumVelocity = valueInt(reader);
        else if (walk.isElement(L"MaximumVelocity"))
            MaximumVelocity = valueInt(reader);
        else if (walk.isElement(L"AvailableDirections"))
            readAvailableDirections(*this, reader);
    }
}

} // namespace qen
