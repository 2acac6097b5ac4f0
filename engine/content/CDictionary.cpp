#include "content/CDictionary.h"

#include "core/Log.h"
#include "core/xml/IXMLReader.h"

namespace qen {

namespace {

constexpr wchar_t ReferenceMark = L'%';
constexpr wchar_t ArgumentMark = L'#';

// Element and attribute names of the two section forms of a dictionary file.
constexpr const wchar_t* KeyedSection = L"Dictionary";
constexpr const wchar_t* KeyedEntry = L"s";
constexpr const wchar_t* KeyedEntryKey = L"n";
constexpr const wchar_t* PhraseSection = L"texts";
constexpr const wchar_t* PhraseEntry = L"phrase";
constexpr const wchar_t* PhraseEntryKey = L"tag";
constexpr const wchar_t* PhraseEntryText = L"text";

bool isElement(const IXMLReader* reader, const wchar_t* name) {
    return reader->getNodeType() == EXNT_ELEMENT && reader->getNodeName() == name;
}

bool isElementEnd(const IXMLReader* reader, const wchar_t* name) {
    return reader->getNodeType() == EXNT_ELEMENT_END && reader->getNodeName() == name;
}

// Index of the first `mark` in text[from..last], or -1. Signed bounds, so a
// range that ends before it begins (short texts) simply finds nothing.
s32 findMark(const core::stringw& text, wchar_t mark, s32 from, s32 last) {
    for (s32 i = from; i <= last; ++i) {
        if (text[static_cast<u32>(i)] == mark) {
            return i;
        }
    }
    return -1;
}

// Index of the first #P or #p whose '#' lies in text[from..length-2], or -1.
s32 findArgumentMarker(const core::stringw& text, s32 from) {
    const s32 length = static_cast<s32>(text.size());
    for (s32 i = from; i + 1 < length; ++i) {
        const wchar_t next = text[static_cast<u32>(i + 1)];
        if (text[static_cast<u32>(i)] == ArgumentMark && (next == L'P' || next == L'p')) {
            return i;
        }
    }
    return -1;
}

// Appends text[from..to) to `out`.
void appendRange(core::stringw& out, const core::stringw& text, s32 from, s32 to) {
    if (to > from) {
        out.append(text.subString(static_cast<u32>(from), to - from));
    }
}

// Keys are 8-bit: each wide character keeps its low byte.
core::stringc narrowKey(const core::stringw& text, s32 from, s32 to) {
    core::stringc key;
    for (s32 i = from; i < to; ++i) {
        key.append(static_cast<char>(text[static_cast<u32>(i)] & 0xFF));
    }
    return key;
}

} // namespace

CDictionary::~CDictionary() = default;

core::stringw CDictionary::expand(const core::stringw& text) {
    const s32 length = static_cast<s32>(text.size());
    core::stringw result;
    s32 position = 0;
    for (;;) {
        // A '%' in the last position cannot open a reference and stays.
        const s32 open = findMark(text, ReferenceMark, position, length - 2);
        if (open < 0) {
            appendRange(result, text, position, length);
            return result;
        }
        if (text[static_cast<u32>(open + 1)] == ReferenceMark) {
            appendRange(result, text, position, open + 1);
            position = open + 2;
            continue;
        }
        appendRange(result, text, position, open);
        const s32 close = findMark(text, ReferenceMark, open + 1, length - 1);
        if (close < 0) {
            return result;
        }
        result.append(lookup(narrowKey(text, open + 1, close)));
        position = close + 1;
    }
}

core::stringw CDictionary::lookup(const core::stringc& key) {
    const auto* node = Texts.find(key);
    if (node != nullptr) {
        return node->getValue();
    }
    // Widen each key byte as unsigned, so that a reference to a missing key
    // with characters from 128 to 255 is written back as it came in.
    core::stringw reference;
    reference.append(ReferenceMark);
    for (u32 i = 0; i < key.size(); ++i) {
        reference.append(static_cast<wchar_t>(static_cast<unsigned char>(key[i])));
    }
    reference.append(ReferenceMark);
    return reference;
}

core::stringw CDictionary::format(const core::stringc& key,
                                  const core::stringw& first,
                                  const core::stringw& second,
                                  const core::stringw& third,
                                  const core::stringw& fourth) {
    const core::stringw* arguments[MaxFormatArguments] = {&first, &second, &third, &fourth};
    const core::stringw text = lookup(key);
    const s32 length = static_cast<s32>(text.size());
    core::stringw result;
    s32 position = 0;
    for (u32 index = 0; index < MaxFormatArguments; ++index) {
        const s32 marker = findArgumentMarker(text, position);
        if (marker < 0) {
            break;
        }
        appendRange(result, text, position, marker);
        result.append(*arguments[index]);
        position = marker + 2;
    }
    appendRange(result, text, position, length);
    return result;
}

void CDictionary::set(const core::stringc& key, const core::stringw& text) { Texts[key] = text; }

bool CDictionary::load(IXMLReader* reader) {
    if (reader == nullptr) {
        core::log(core::ELL_WARNING, "Dictionary: no XML reader to load from");
        return false;
    }
    while (reader->read()) {
        // A section written as an empty element has nothing in it; reading
        // on to its missing end tag would swallow the sections after it.
        if (isElement(reader, KeyedSection) && !reader->isEmptyElement()) {
            readKeyedSection(reader);
        } else if (isElement(reader, PhraseSection) && !reader->isEmptyElement()) {
            readPhraseSection(reader);
        }
    }
    return true;
}

// <s n="KEY">text</s> entries up to the section's end tag. Only the first
// text of an entry counts; an entry without text gets the empty text.
void CDictionary::readKeyedSection(IXMLReader* reader) {
    core::stringc key;
    bool pending = false;
    while (reader->read()) {
        switch (reader->getNodeType()) {
        case EXNT_ELEMENT:
            if (reader->getNodeName() == KeyedEntry) {
                key = core::stringc(reader->getAttributeValue(KeyedEntryKey));
                // An entry without a key, or one that closes itself, takes no
                // text: otherwise the next text met (the indentation before
                // the following entry) would become the text of this key or
                // of one left waiting before it.
                pending = !key.empty() && !reader->isEmptyElement();
            }
            break;
        case EXNT_TEXT:
        case EXNT_CDATA:
            if (pending) {
                set(key, reader->getNodeData());
                pending = false;
            }
            break;
        case EXNT_ELEMENT_END:
            if (reader->getNodeName() == KeyedSection) {
                return;
            }
            if (pending && reader->getNodeName() == KeyedEntry) {
                set(key, core::stringw());
                pending = false;
            }
            break;
        default:
            break;
        }
    }
}

// <phrase tag="KEY" text="text"/> entries up to the section's end tag.
void CDictionary::readPhraseSection(IXMLReader* reader) {
    while (reader->read()) {
        if (isElementEnd(reader, PhraseSection)) {
            return;
        }
        if (isElement(reader, PhraseEntry)) {
            set(core::stringc(reader->getAttributeValue(PhraseEntryKey)), reader->getAttributeValue(PhraseEntryText));
        }
    }
}

void CDictionary::clear() { Texts.clear(); }

} // namespace qen
