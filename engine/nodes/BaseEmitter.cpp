/*
 * Provides the shared half of particle emission, plus saving and loading of its settings. While
 * attached to a scheduler, an emitter is ticked and the tick goes to emit, which here does nothing
 * but stay attached; overriding kinds can build on the protected helpers, which turn elapsed time
 * into a particle count, make room in the bound array and draw lifetimes. Saving gathers the
 * values in a property set and writes that as XML, and loading goes the same way back. Copies are
 * made from the setting values alone, not from the running state.
 */
#include "nodes/BaseEmitter.h"

#include "core/math/CRandomGenerator.h"
#include "core/properties/CProperties.h"
#include "core/properties/IPropertyData.h"
#include "core/threads/IScheduler.h"
#include "core/xml/IXMLReader.h"
#include "core/xml/IXMLWriter.h"
#include "nodes/NodeProperties.h"
#include "video/textures/AtlasTextureResource.h"

#include <cmath>
#include <cstdio>

namespace qen {

const wchar_t* const BaseEmitter::kEmitterElement = L"ParticleEmitter";
const wchar_t* const BaseEmitter::kTypeAttribute = L"Type";

namespace {

const wchar_t* const kPropertiesElement = L"Properties";
const c8 kColorSeparator = ';';
// These two defaults must stay equal to the member initialisers in the header. A range equal to
// its default is left out when saving, so on loading only the initialiser can supply it.
const core::vector2df kDefaultPPSRange(10.f, 10.f);
const core::vector2df kDefaultLifeTimeRange(2000.f, 3000.f);
constexpr f32 kMillisecondsPerSecond = 1000.f;
// Digits of one colour written as hexadecimal text, and the buffer for it.
constexpr u32 kColorDigits = 8;
constexpr u32 kColorTextSize = kColorDigits + 1;

} // namespace

BaseEmitter::BaseEmitter(const SContentKey& key) : IContent(key) { setInterval(kEmitIntervalMs); }

BaseEmitter::~BaseEmitter() = default;

IContent* BaseEmitter::clone() {
    BaseEmitter* copy = new BaseEmitter(getContentKey());
    copy->copyBaseValuesFrom(this);
    return copy;
}

bool BaseEmitter::emit(u32) { return true; }

bool BaseEmitter::setScheduler(IScheduler* scheduler) {
    // The qualified name is required: a plain setScheduler would resolve to this method and call
    // itself without end.
    TimerClient::setScheduler(scheduler);
    return true;
}

void BaseEmitter::stop() {
    if (IScheduler* scheduler = getScheduler())
        scheduler->remove(this);
}

// EmissionPoint, Particles and Remainder are left alone because they belong to one running
// emitter. A clone therefore starts unbound and with no time carried over.
void BaseEmitter::copyBaseValuesFrom(const BaseEmitter* other) {
    if (!other || other == this)
        return;
    Name = other->Name;
    AtlasTexture = other->AtlasTexture;
    PPSRange = other->PPSRange;
    LifeTimeRange = other->LifeTimeRange;
    Colors = other->Colors;
}

void BaseEmitter::setNameFromValue(const IPropertyData* value) { Name = propertyValueToString(value); }

void BaseEmitter::setAtlasTexture(AtlasTextureResource* texture) { AtlasTexture.share(texture); }

// --- Emission -----------------------------------------------------------------------

f32 BaseEmitter::takeDueParticles(CRandomGenerator& random, u32 elapsedMs) {
    // The time is added before the rate is known, so a tick whose drawn rate makes nothing due
    // still counts towards later ones.
    Remainder += static_cast<f32>(elapsedMs);
    const f32 rate = drawFromRange(random, PPSRange);
    // Also false for a rate that is not a number.
    if (!(rate > 0.f))
        return 0.f;
    const f32 period = kMillisecondsPerSecond / rate;
    // At 10 particles per second the period is 100 ms. Ticks of 30 ms bring the remainder to 30,
    // 60, 90 and 120; the fourth makes one particle due and leaves 20 for the next.
    const f32 due = std::floor(Remainder / period);
    if (due > 0.f)
        Remainder -= period * due;
    return due;
}

// Particles must be bound before this call, as it is used without a null check. With capacity 100,
// 95 in use and 8 due, first is 95 and added is 5. The other 3 are dropped, because
// takeDueParticles has already taken their time from the remainder.
u32 BaseEmitter::appendParticles(f32 due, u32& added) {
    const u32 first = Particles->size();
    const u32 room = Particles->allocatedSize() - first;
    // The comparison is made in floating point, before the cast, because converting a float too
    // large for 32 bits is undefined.
    added = due < static_cast<f32>(room) ? static_cast<u32>(due) : room;
    Particles->set_used(first + added);
    return first;
}

u32 BaseEmitter::drawLifetime(CRandomGenerator& random) const {
    const f32 drawn = drawFromRange(random, LifeTimeRange);
    // Written as a negated comparison so that a draw that is not a number also ends up at the
    // minimum.
    if (!(drawn >= static_cast<f32>(kMinLifetimeMs)))
        return kMinLifetimeMs;
    // Lifetimes beyond what 32 bits of milliseconds hold are held at that.
    constexpr f32 longest = 4294967040.f;
    // The limit is the largest float below 2^32, which keeps the cast within the range of u32.
    return drawn < longest ? static_cast<u32>(drawn) : static_cast<u32>(longest);
}

// --- Saving ---------------------------------------------------------------------------

core::stringc BaseEmitter::formatColorList(const core::array<core::color>& colors) {
    core::stringc text;
    for (u32 i = 0; i < colors.size(); ++i) {
        if (i > 0)
            text += kColorSeparator;
        c8 digits[kColorTextSize];
        // The zero padding gives each colour the same width: 0xFFFF0000 and 0x80 together become
        // "ffff0000;00000080".
        std::snprintf(digits, sizeof(digits), "%08x", colors[i].value);
        text += digits;
    }
    return text;
}

void BaseEmitter::parseColorList(const core::stringc& text, core::array<core::color>& colors) {
    const c8* piece = text.c_str();
    const c8* const end = piece + text.size();
    for (;;) {
        const c8* separator = piece;
        while (separator != end && *separator != kColorSeparator)
            ++separator;
        // The separator is no hexadecimal digit: the piece's reading ends there.
        colors.push_back(core::parseHexColor(piece));
        // The end is tested after the push, so the last piece is kept although no separator
        // follows it.
        if (separator == end)
            return;
        piece = separator + 1;
    }
}

core::stringc BaseEmitter::describe() const {
    core::stringc label(getTypeName().c_str());
    if (!Name.empty()) {
        label += " '";
        label += Name;
        label += "'";
    }
    return label;
}

void BaseEmitter::writeRange(CProperties& out,
                             const c8* name,
                             const core::vector2df& value,
                             const core::vector2df& fallback) {
    if (rangeDiffers(value, fallback))
        out.setVector2d(name, value);
}

void BaseEmitter::writeProperties(CProperties& out) const {
    if (!Name.empty())
        out.setString("Name", Name);
    if (AtlasTexture)
        writeAtlasTexture(out, "AtlasTexture", AtlasTexture.get());
    writeRange(out, "PPSRange", PPSRange, kDefaultPPSRange);
    writeRange(out, "LifeTimeRange", LifeTimeRange, kDefaultLifeTimeRange);
    if (!Colors.empty())
        out.setString("ColorsRange", formatColorList(Colors));
}

void BaseEmitter::readProperties(const CProperties& in) {
    const IPropertyData* value = nullptr;
    if (findPresent(in, "Name", value))
        setNameFromValue(value);
    AtlasTextureResource* texture = nullptr;
    if (readPresent(in, "AtlasTexture", texture))
        setAtlasTexture(texture);
    // Built after the name has been read, so that the label handed to the range readers carries
    // the name just loaded.
    const core::stringc owner = describe();
    readRandomRange(in, "PPSRange", PPSRange, owner);
    readRandomRange(in, "LifeTimeRange", LifeTimeRange, owner);
    core::stringc colors;
    if (readPresent(in, "ColorsRange", colors))
        parseColorList(colors, Colors);
}

void BaseEmitter::writeXml(IXMLWriter* writer) const {
    if (!writer)
        return;
    writer->writeElement(kEmitterElement, false, kTypeAttribute, getTypeName().c_str());
    writer->writeLineBreak();
    core::refptr<CProperties> saved(new CProperties(getContentKey().manager));
    // The set is filled before it is written because its count decides whether a properties
    // element appears at all.
    writeProperties(*saved);
    if (saved->getCount() > 0)
        saved->writeXml(writer);
    writer->writeClosingTag(kEmitterElement);
    writer->writeLineBreak();
}

void BaseEmitter::readXml(IXMLReader* reader) {
    if (!reader)
        return;
    // An element written as <ParticleEmitter ... /> has nothing inside.
    if (reader->getNodeType() == EXNT_ELEMENT && reader->isEmptyElement() && reader->getNodeName() == kEmitterElement)
        return;
    // The loop relies on meeting the end tag, which an empty element does not have; without the
    // return above it would run on into the elements that follow. It also ends when the reader has
    // no more nodes.
    while (reader->read()) {
        const EXML_NODE_TYPE type = reader->getNodeType();
        if (type == EXNT_ELEMENT_END && reader->getNodeName() == kEmitterElement)
            return;
        if (type == EXNT_ELEMENT && reader->getNodeName() == kPropertiesElement) {
            core::refptr<CProperties> loaded(new CProperties(getContentKey().manager));
            if (loaded->readXml(reader))
                readProperties(*loaded);
        }
    }
}

} // namespace qen
