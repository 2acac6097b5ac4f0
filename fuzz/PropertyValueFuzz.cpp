// Every property value class of the factory from any text, in both of its
// forms: the text form and the XML element. The text of a value must read
// back through text and XML and be that of its copies; classes that hold
// whole numbers and texts must give exactly the same text again (the float
// reader is allowed to round, so float classes only have to read back
// without harm). Interpolation and easing run between two values.

#include "FuzzSupport.h"

#include "core/CEngineServices.h"
#include "core/properties/CPropertyDataFactory.h"
#include "core/properties/IPropertyData.h"

#include "engine/core/properties/PropertyXmlHelpers.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace qen;

namespace {

struct SValueClass {
    const wchar_t* TypeName;
    // Its text reads back as the same value.
    bool ExactText;
};

// The factory's classes; a name it does not know is passed over.
const SValueClass Classes[] = {
    {L"bool", true},
    {L"int", true},
    {L"float", false},
    {L"color", true},
    {L"colorf", false},
    {L"vector2d", false},
    {L"vector3d", false},
    {L"rect", false},
    {L"string", true},
    {L"stringw", true},
    {L"stringwArray", true},
    {L"properties", false},
};
constexpr u32 ClassCount = sizeof(Classes) / sizeof(Classes[0]);
constexpr u32 MaxTextLength = 64;
// Easing kinds are small numbers; a few past the last are tried too.
constexpr u32 EasingChoices = 48;

// Wide text for a value. Narrow classes keep each character's low byte, so
// a character such as U+0100 would put a zero inside their text, which no
// file can hold; such characters are left out.
core::stringw valueText(fuzz::ByteSource& in) {
    std::wstring text = in.text(MaxTextLength);
    text.erase(std::remove_if(text.begin(), text.end(), [](wchar_t c) { return (c & 0xFF) == 0; }), text.end());
    return core::stringw(text.c_str());
}

core::refptr<IPropertyData> make(const wchar_t* type) {
    return core::refptr<IPropertyData>(CEngineServices::instance()->getPropertyDataFactory()->create(type, nullptr));
}

// The value's element written and read into a new value of the class.
core::refptr<IPropertyData> throughXml(const IPropertyData& value, const wchar_t* type) {
    proptest::XmlOutput output;
    value.writeXml(output.writer(), core::stringc("Value"));
    proptest::XmlInput input(output.bytes());
    core::refptr<IPropertyData> read = make(type);
    if (input.toElement())
        read->readXml(input.reader());
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteSource in(data, size);
    const SValueClass& valueClass = Classes[in.choice(ClassCount)];
    const wchar_t* type = valueClass.TypeName;
    const bool wide = in.choice(2) == 0;
    core::refptr<IPropertyData> value = make(type);
    core::refptr<IPropertyData> other = make(type);
    if (!value || !other)
        return 0;
    if (wide)
        value->fromStringW(valueText(in));
    else
        value->fromString(core::stringc(in.narrowText(MaxTextLength).c_str()));
    other->fromStringW(valueText(in));

    // A value may change once on its way to text (text it cannot hold is
    // dropped), never after.
    const core::stringw once = value->toStringW();
    value->toString();
    core::refptr<IPropertyData> reread = make(type);
    reread->fromStringW(once);
    const core::refptr<IPropertyData> fromXml = throughXml(*reread, type);
    if (valueClass.ExactText) {
        fuzz::require(reread->toStringW() == once, "text form is stable");
        fuzz::require(fromXml->toStringW() == once, "XML form reads back");
        fuzz::require(reread->equals(value.get()), "a value read from its text equals it");
    }
    const core::refptr<IPropertyData> copy(reread->clone());
    fuzz::require(copy->equals(reread.get()) == reread->equals(reread.get()), "a clone equals its original");
    fuzz::require(copy->toStringW() == reread->toStringW(), "a clone has the text of its original");

    core::refptr<IPropertyData> out = make(type);
    f32 t = 0.f;
    const u8 raw[4] = {in.byte(), in.byte(), in.byte(), in.byte()};
    std::memcpy(&t, raw, sizeof(t));
    value->prepareInterpolation(other.get());
    value->interpolate(other.get(), out.get(), t);
    value->interpolateEased(other.get(), out.get(), in.choice(EasingChoices), t);
    value->interpolate(nullptr, out.get(), t);
    return 0;
}
