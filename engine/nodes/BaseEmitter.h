#pragma once

#include "content/IContent.h"
#include "core/containers/Array.h"
#include "core/containers/String.h"
#include "core/math/Color.h"
#include "core/math/Vector2d.h"
#include "core/properties/AttributeExchanger.h"
#include "core/properties/PropertyContainer.h"
#include "core/properties/Reflection.h"
#include "core/refptr.h"
#include "core/threads/TimerClient.h"
#include "nodes/Particle.h"
#include "video/textures/CPropertyDataAtlasTexture.h"

namespace qen {

class AtlasTextureResource;
class CProperties;
class CRandomGenerator;
class IScheduler;
class IXMLReader;
class IXMLWriter;

// A named description of how particles are born, loaded from particle files
// as content of type 'pemt' and cached under its name. Cached emitters are
// templates that are never ticked; each particle system node shows a clone,
// binds it to its particle array and attaches it to its scene's scheduler.
// This base holds what every kind shares (rate, lifetime, colour list,
// texture) and emits nothing itself; the concrete kinds add their ranges
// and override emit. Shared through its reference count; holds one
// reference on its atlas texture.
class BaseEmitter : public PropertyContainer, public AttributeExchanger, public IContent, public TimerClient {
    QEN_REFLECTIVE_ROOT(BaseEmitter,
                        0,
                        L"BaseEmitter",
                        QEN_PROPERTY("Name", setNameFromValue, getName),
                        QEN_PROPERTY("AtlasTexture", setAtlasTexture, getAtlasTexture),
                        QEN_PROPERTY("PPSRange", setPPSRange, getPPSRange),
                        QEN_PROPERTY("LifeTimeRange", setLifeTimeRange, getLifeTimeRange))

public:
    // Milliseconds between two emission ticks of an attached emitter.
    static constexpr u32 kEmitIntervalMs = 30;
    // The shortest particle life: drawn lifetimes below it are raised to it.
    static constexpr u32 kMinLifetimeMs = 1;
    // The element of an emitter in particle files and its type attribute.
    static const wchar_t* const kEmitterElement; // "ParticleEmitter"
    static const wchar_t* const kTypeAttribute;  // "Type"

    explicit BaseEmitter(const SContentKey& key = SContentKey());
    ~BaseEmitter() override;

    BaseEmitter(const BaseEmitter&) = delete;
    BaseEmitter& operator=(const BaseEmitter&) = delete;

    u32 getContentType() const override { return ECT_PARTICLE_EMITTER; }
    // A new emitter of the same class, key and values, one reference for the
    // caller; without particle array or scheduler. Each kind overrides it.
    IContent* clone() override;

    // Appends the particles due after `elapsedMs`; false drops the emitter
    // from its scheduler. The base emits nothing and stays attached.
    virtual bool emit(u32 elapsedMs);
    bool tick(u32 elapsed) override { return emit(elapsed); }

    // Attaches the emitter to the scheduler (null: to none), which then
    // calls emit at most every kEmitIntervalMs. Always true.
    // (Hides TimerClient::setScheduler, which it calls.)
    bool setScheduler(IScheduler* scheduler);
    // Leaves the scheduler it is attached to; nothing otherwise.
    void stop();

    // Copies the values every kind shares (name, texture, rate, lifetime,
    // colour list); nothing for null.
    virtual void copyBaseValuesFrom(const BaseEmitter* other);

    // The saved attributes: only those that differ from their defaults.
    void writeProperties(CProperties& out) const override;
    void readProperties(const CProperties& in) override;

    // A "ParticleEmitter" element with the type name and, when anything was
    // saved, its "Properties". Nothing without a writer.
    void writeXml(IXMLWriter* writer) const;
    // Reads the "Properties" inside the current "ParticleEmitter" element
    // and stops at the element's end tag; other elements are passed over.
    void readXml(IXMLReader* reader);

    void setName(const core::stringc& name) { Name = name; }
    const core::stringc& getName() const { return Name; }
    // The name from the text of any value; null gives the empty name.
    void setNameFromValue(const IPropertyData* value);

    // Holds the texture (one reference) and lets go of the previous one.
    void setAtlasTexture(AtlasTextureResource* texture);
    AtlasTextureResource* getAtlasTexture() const { return AtlasTexture.get(); }

    // Particles per second; a new rate is drawn from it on every tick.
    void setPPSRange(const core::vector2df& range) { PPSRange = range; }
    const core::vector2df& getPPSRange() const { return PPSRange; }
    // Milliseconds a particle lives.
    void setLifeTimeRange(const core::vector2df& range) { LifeTimeRange = range; }
    const core::vector2df& getLifeTimeRange() const { return LifeTimeRange; }

    // The colours a particle passes through over its life when there are two
    // or more (the node blends them).
    const core::array<core::color>& getColors() const { return Colors; }
    void setColors(const core::array<core::color>& colors) { Colors = colors; }

    // The colour list as files store it: each colour as eight lower-case
    // hexadecimal digits, joined by ';'.
    static core::stringc formatColorList(const core::array<core::color>& colors);
    // Appends the colours of such a text: one per ';'-separated piece (an
    // empty text or a trailing ';' gives a piece too), each read from its
    // leading hexadecimal digits (none gives 0, more than 32 bits gives
    // 0xFFFFFFFF).
    static void parseColorList(const core::stringc& text, core::array<core::color>& colors);

    // Written by the owning node: where particles are born, in the node's
    // particle space, and the array they are appended to (not owned; null
    // while unbound).
    core::vector2df EmissionPoint;
    ParticleArray* Particles = nullptr;

protected:
    // How many particles are due after `elapsedMs` at a rate drawn now:
    // the time is added to the remainder and the whole periods that fit are
    // taken from it. A rate that is not above 0 (or not a number) makes
    // nothing due. The count may exceed what the particle array can take.
    f32 takeDueParticles(CRandomGenerator& random, u32 elapsedMs);
    // Appends up to `due` default records to the bound particle array,
    // never beyond its capacity; the index of the first, and how many in
    // `added`.
    u32 appendParticles(f32 due, u32& added);
    // The lifetime drawn for a new particle, in whole milliseconds: at least
    // kMinLifetimeMs, also for negative or not-a-number draws.
    u32 drawLifetime(CRandomGenerator& random) const;
    // Time carried towards the next particle, in milliseconds.
    f32 Remainder = 0.f;

    // Writes the named range when it differs from its default.
    static void
    writeRange(CProperties& out, const c8* name, const core::vector2df& value, const core::vector2df& fallback);
    // The label naming this emitter in log lines.
    core::stringc describe() const;

private:
    core::stringc Name;
    core::vector2df PPSRange{10.f, 10.f};
    core::vector2df LifeTimeRange{2000.f, 3000.f};
    core::array<core::color> Colors;
    core::refptr<AtlasTextureResource> AtlasTexture;
};

} // namespace qen
