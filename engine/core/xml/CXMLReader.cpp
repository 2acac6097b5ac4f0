/*
 * Turns an XML file into nodes, one per read call. Construction loads and decodes the text, then P
 * walks through it: parseNode reports or skips the text before the next "<" and picks a parser by
 * the character after it. That parser leaves P just past the node, or at End when the text runs
 * out. Elements fill reusable attribute slots, and CurrentAttributes selects the list the getters
 * show. Texts and attribute values have their entities replaced, while comments and CDATA are
 * copied as they stand.
 */
#include "core/xml/CXMLReader.h"

#include "core/Log.h"

#include <cwchar>
#include <limits>
#include <new>

namespace qen {

namespace {

// Text shorter than this that holds only whitespace is layout between tags,
// not a text node.
constexpr ptrdiff_t MinReportedWhitespaceRun = 3;
// "![CDATA[" from the "!" on.
constexpr ptrdiff_t CDataOpeningLength = 8;
// "<!--" before a comment's text.
constexpr ptrdiff_t CommentOpeningLength = 4;
// "--" before a comment's closing ">".
constexpr ptrdiff_t CommentClosingLength = 2;

bool isWhiteSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The entity table shared by every reader; built with the first one and kept
// until the process ends.
core::array<core::stringw>& specialCharacterTable() {
    static core::array<core::stringw> table = [] {
        core::array<core::stringw> entries;
        // Each entry is the replacement character followed by the entity's text after its "&":
        // "<lt;" turns "&lt;" into "<". Entries are tried in order and the first match wins.
        for (const wchar_t* entry : {L"&amp;", L"<lt;", L">gt;", L"\"quot;", L"'apos;", L"\r#xD;", L"\n#xA;"})
            entries.push_back(core::stringw(entry));
        return entries;
    }();
    return table;
}

// An optional sign, then decimal digits up to the first other character;
// magnitudes past the largest 64-bit value saturate.
s64 toInt64(const wchar_t* p) {
    const bool negative = *p == L'-';
    if (*p == L'-' || *p == L'+')
        ++p;
    constexpr u64 Largest = static_cast<u64>(std::numeric_limits<s64>::max());
    u64 value = 0;
    for (; isDigit(*p); ++p) {
        const u64 digit = static_cast<u64>(*p - L'0');
        // Tested before multiplying, so that value never overflows. At 922337203685477580 a next
        // digit 7 still fits, as (Largest - 7) / 10 is that same number; for a digit 8 the
        // quotient is one less, so the result saturates.
        if (value > (Largest - digit) / 10) {
            value = Largest;
            break;
        }
        value = value * 10 + digit;
    }
    // The magnitude is at most Largest, so negating it cannot overflow; the lowest result is
    // -9223372036854775807.
    const s64 magnitude = static_cast<s64>(value);
    return negative ? -magnitude : magnitude;
}

} // namespace

CXMLReader::CXMLReader(IReadFile* file) {
    specialCharacterTable();
    load(file);
}

void CXMLReader::load(IReadFile* file) {
    // Each early return leaves P and End null, which read takes as the end of the text.
    if (file == nullptr)
        return;
    const s64 size = file->getSize();
    if (size <= 0)
        return;
    if (size > MaxFileSize) {
        core::log(ELL_ERROR, L"XML file too large to read: %ls", file->getFileName().c_str());
        return;
    }
    const u32 byteCount = static_cast<u32>(size);
    // Whole words plus one spare for the terminator UTF-32 text gets in place.
    std::unique_ptr<wchar_t[]> raw(new (std::nothrow) wchar_t[(byteCount + 3) / 4 + 1]);
    if (!raw) {
        core::log(ELL_ERROR, L"Out of memory reading XML file: %ls", file->getFileName().c_str());
        return;
    }
    // A file may hand over its bytes in several pieces.
    u8* bytes = reinterpret_cast<u8*>(raw.get());
    u32 got = 0;
    while (got < byteCount) {
        const s32 n = file->read(bytes + got, byteCount - got);
        // An end or error here is not fatal: the bytes that arrived before it are still parsed.
        if (n <= 0)
            break;
        got += static_cast<u32>(n);
    }
    if (got == 0)
        return;
    // The decoder takes the buffer over. P and End point into Text, so it must stay unchanged
    // while they are in use.
    Text = core::decodeXMLText(std::move(raw), got);
    P = Text.begin;
    End = Text.begin + Text.size;
}

// `from` may equal End but must not lie past it, or the difference would become a huge size_t.
const wchar_t* CXMLReader::find(const wchar_t* from, wchar_t c) const {
    const wchar_t* hit = std::wmemchr(from, c, static_cast<size_t>(End - from));
    return hit ? hit : End;
}

// True means there was text left to parse, not that the node changed: trailing text after the last
// tag leaves the previous node in place.
bool CXMLReader::read() {
    if (P == nullptr || P >= End)
        return false;
    parseNode();
    return true;
}

const wchar_t* CXMLReader::findNoting(const wchar_t* from, wchar_t c, const wchar_t*& entity) const {
    const wchar_t* p = from;
    // Stops at whichever comes first, so an "&" behind the closing `c` is not noted. Entities
    // after the first are left for replaceEntities to find.
    while (p < End && *p != c && *p != L'&')
        ++p;
    entity = nullptr;
    if (p < End && *p == L'&') {
        entity = p;
        p = find(p, c);
    }
    return p;
}

void CXMLReader::parseNode() {
    const wchar_t* start = P;
    const wchar_t* entity;
    P = findNoting(P, L'<', entity);
    // Text after the last tag is never reported, and the last node stays.
    if (P == End)
        return;
    // A reported text leaves P on the "<", so the next read starts with the tag. Text that setText
    // turns down is passed over, and the tag is parsed in this same call.
    if (P > start && setText(start, entity, P))
        return;
    ++P;
    const wchar_t next = P < End ? *P : 0;
    if (next == L'?')
        parseUnknown();
    else if (next == L'/')
        parseClosingTag();
    else if (next == L'!' && P + 1 < End && P[1] == L'[')
        parseCDATA();
    else if (next == L'!')
        parseComment();
    else
        parseElement();
}

bool CXMLReader::setText(const wchar_t* start, const wchar_t* entity, const wchar_t* end) {
    // A line break and one tab are dropped, but with a second tab the run is three long and is
    // reported. A short text such as "ab" counts, because the scan stops before its end.
    if (end - start < MinReportedWhitespaceRun) {
        const wchar_t* p = start;
        while (p != end && isWhiteSpace(*p))
            ++p;
        if (p == end)
            return false;
    }
    NodeType = EXNT_TEXT;
    replaceEntities(start, entity, end, NodeName);
    return true;
}

void CXMLReader::parseCDATA() {
    NodeType = EXNT_CDATA;
    // The opening is not checked letter by letter; its length is skipped.
    P = End - P > CDataOpeningLength ? P + CDataOpeningLength : End;
    const wchar_t* begin = P;
    // The closing "]]>" must lie wholly after the opening.
    for (const wchar_t* q = find(P, L'>'); q != End; q = find(q + 1, L'>')) {
        // The distance test keeps the length from going below zero. In "<![abcde]]>" the eight
        // skipped characters take in the first "]", so this ">" is only 1 past `begin` and is not
        // accepted as the closing.
        if (q - begin >= 2 && q[-1] == L']' && q[-2] == L']') {
            NodeName.assignRun(begin, static_cast<u32>(q - 2 - begin));
            P = q + 1;
            return;
        }
    }
    NodeName = L"";
    P = End;
}

void CXMLReader::parseComment() {
    NodeType = EXNT_COMMENT;
    const wchar_t* open = P - 1;
    // A comment's text may hold any brackets, so only "-->" ends it.
    const bool isComment = End - P >= 3 && P[1] == L'-' && P[2] == L'-';
    const wchar_t* close = isComment ? findCommentClose(P) : findBracketedClose(P);
    // An unclosed comment holds everything to the end of the text.
    const wchar_t* textEnd = End;
    P = End;
    if (close < End) {
        textEnd = close - CommentClosingLength;
        P = close + 1;
    }
    // For "<!-- a -->" `close` is 9 past `open`, so the span is 7 and the three characters from
    // offset 4 are kept. For "<!-->" the opening and closing share their dashes: the span is 2 and
    // the comment is empty.
    const ptrdiff_t span = textEnd - open;
    if (span > CommentOpeningLength)
        NodeName.assignRun(open + CommentOpeningLength, static_cast<u32>(span - CommentOpeningLength));
    else
        NodeName = L"";
}

// Needs three characters from `bang` on, which parseComment checks first; the search then never
// starts past End, and looking back two characters reaches no further than the first dash.
const wchar_t* CXMLReader::findCommentClose(const wchar_t* bang) const {
    // The opening's own dashes may close it: "<!-->" is an empty comment.
    for (const wchar_t* q = find(bang + 3, L'>'); q != End; q = find(q + 1, L'>')) {
        if (q[-1] == L'-' && q[-2] == L'-')
            return q;
    }
    return End;
}

const wchar_t* CXMLReader::findBracketedClose(const wchar_t* bang) const {
    // Nested tags are counted so that "<!DOCTYPE x [<!ENTITY y>]>" is one node.
    s32 depth = 1;
    for (const wchar_t* q = bang + 1; q < End; ++q) {
        if (*q == L'>') {
            // The count starts at 1 for the node's own "<". In the example above the inner tag
            // raises it to 2 and lowers it to 1 again, so only the last ">" reaches 0.
            if (--depth == 0)
                return q;
        } else if (*q == L'<') {
            ++depth;
        }
    }
    return End;
}

// Only the type changes; the name and attributes still show what earlier nodes left.
void CXMLReader::parseUnknown() {
    NodeType = EXNT_UNKNOWN;
    P = find(P, L'>');
    if (P < End)
        ++P;
}

void CXMLReader::parseClosingTag() {
    NodeType = EXNT_ELEMENT_END;
    IsEmptyElement = false;
    CurrentAttributes = &NoAttributes;
    const wchar_t* begin = ++P;
    P = find(P, L'>');
    NodeName.assignRun(begin, static_cast<u32>(P - begin));
    if (P < End)
        ++P;
}

void CXMLReader::parseElement() {
    NodeType = EXNT_ELEMENT;
    IsEmptyElement = false;

    const wchar_t* nameBegin = P;
    while (P < End && *P != L'>' && !isWhiteSpace(*P))
        ++P;
    const wchar_t* nameEnd = P;
    u32 count = 0;
    while (true) {
        // Text that ends inside the tag keeps the attributes read so far.
        if (P == End) {
            keepAttributes(count);
            return;
        }
        if (*P == L'>')
            break;
        if (isWhiteSpace(*P)) {
            ++P;
        } else if (*P == L'/') {
            // Reached when the slash does not touch the name, as in "<a b='1'/>"; whatever follows
            // it up to the ">" is skipped.
            IsEmptyElement = true;
            P = find(P, L'>');
            break;
        } else if (!parseAttribute(count)) {
            keepAttributes(count);
            return;
        }
    }
    // Needed on each way out of the loop: it removes slots left over from the previous element and
    // shows the list again after a closing tag hid it.
    keepAttributes(count);
    // "<name/>": the slash ended up in the name.
    if (nameEnd > nameBegin && nameEnd[-1] == L'/') {
        IsEmptyElement = true;
        --nameEnd;
    }
    NodeName.assignRun(nameBegin, static_cast<u32>(nameEnd - nameBegin));
    if (P < End)
        ++P;
}

bool CXMLReader::parseAttribute(u32& count) {
    const wchar_t* nameBegin = P;
    // For `a = "1"` the name stops at the space; the single step below skips that space, and the
    // next scan passes the "=" to reach the quote.
    while (P < End && !isWhiteSpace(*P) && *P != L'=')
        ++P;
    if (P == End)
        return false;
    const wchar_t* nameEnd = P;
    // The character after the name, "=" in well-formed text, is skipped
    // unseen; the value opens at the next quote of either kind.
    ++P;
    while (P < End && *P != L'"' && *P != L'\'')
        ++P;
    if (P == End)
        return false;
    const wchar_t quote = *P++;
    const wchar_t* valueBegin = P;
    const wchar_t* entity;
    P = findNoting(P, quote, entity);
    if (P == End)
        return false;

    // Counted only now that the closing quote is found, so an attribute cut off by the end of the
    // text never shows.
    SXMLAttribute& attribute = attributeSlot(count++);
    attribute.Name.assignRun(nameBegin, static_cast<u32>(nameEnd - nameBegin));
    replaceEntities(valueBegin, entity, P, attribute.Value);
    ++P;
    return true;
}

SXMLAttribute& CXMLReader::attributeSlot(u32 index) {
    if (index < Attributes.size())
        return Attributes[index];
    // Here `index` equals the list's size, because parseElement counts up from 0 one at a time, so
    // the entry appended is the slot asked for.
    if (SpareAttributes.empty()) {
        Attributes.push_back(SXMLAttribute());
    } else {
        Attributes.push_back(std::move(SpareAttributes.getLast()));
        SpareAttributes.set_used(SpareAttributes.size() - 1);
    }
    return Attributes.getLast();
}

void CXMLReader::keepAttributes(u32 count) {
    // Going from five attributes to two moves slots 4, 3 and 2 to the spares in that order.
    // attributeSlot takes from the end, so slot 2 is the first to come back.
    while (Attributes.size() > count) {
        SpareAttributes.push_back(std::move(Attributes.getLast()));
        Attributes.set_used(Attributes.size() - 1);
    }
    CurrentAttributes = &Attributes;
}

void CXMLReader::replaceEntities(const wchar_t* start,
                                 const wchar_t* firstEntity,
                                 const wchar_t* end,
                                 core::stringw& out) {
    const size_t length = static_cast<size_t>(end - start);
    const wchar_t* amp = firstEntity;
    if (amp == nullptr) {
        out.assignRun(start, static_cast<u32>(length));
        return;
    }
    if (Scratch.size() < length)
        Scratch.set_used(static_cast<u32>(length));
    wchar_t* o = Scratch.pointer();
    const wchar_t* copied = start;
    const core::array<core::stringw>& table = specialCharacterTable();
    // An entity needs at least two characters after its "&".
    while (amp != nullptr && end - amp > 2) {
        const wchar_t* name = amp + 1;
        const wchar_t* next = name;
        for (const core::stringw& entry : table) {
            // The entry's first character is the replacement and takes no part in the comparison.
            // The length is tested first, so that wmemcmp stays before `end`.
            const size_t nameLength = entry.size() - 1;
            if (static_cast<size_t>(end - name) >= nameLength &&
                std::wmemcmp(entry.c_str() + 1, name, nameLength) == 0) {
                // For "a&lt;b" this copies the "a", adds "<" and moves `copied` on to the "b",
                // which the copy after the loop appends.
                o = std::wmemcpy(o, copied, static_cast<size_t>(amp - copied)) + (amp - copied);
                *o++ = entry[0];
                // The search resumes behind the entity, so its replacement is not read again:
                // "&amp;lt;" becomes "&lt;", not "<".
                copied = next = name + nameLength;
                break;
            }
        }
        // Without a match `next` is still just past the "&", which stays in the run to be copied
        // unchanged.
        amp = std::wmemchr(next, L'&', static_cast<size_t>(end - next));
    }
    o = std::wmemcpy(o, copied, static_cast<size_t>(end - copied)) + (end - copied);
    out.assign(Scratch.pointer(), static_cast<s32>(o - Scratch.pointer()));
}

const SXMLAttribute* CXMLReader::findAttribute(const wchar_t* name) const {
    if (name == nullptr || *name == 0)
        return nullptr;
    // When a name occurs twice, the first attribute wins.
    for (const SXMLAttribute& attribute : *CurrentAttributes) {
        if (attribute.Name == name)
            return &attribute;
    }
    return nullptr;
}

const SXMLAttribute* CXMLReader::attributeAt(s32 index) const {
    if (index < 0 || static_cast<u32>(index) >= CurrentAttributes->size())
        return nullptr;
    return &(*CurrentAttributes)[static_cast<u32>(index)];
}

const core::stringw& CXMLReader::getAttributeName(s32 index) const {
    const SXMLAttribute* attribute = attributeAt(index);
    return attribute ? attribute->Name : core::stringw::emptyString();
}

// A missing attribute looks the same here as one with an empty value.
const core::stringw& CXMLReader::getAttributeValue(s32 index) const {
    const SXMLAttribute* attribute = attributeAt(index);
    return attribute ? attribute->Value : core::stringw::emptyString();
}

const core::stringw& CXMLReader::getAttributeValue(const wchar_t* name) const {
    const SXMLAttribute* attribute = findAttribute(name);
    return attribute ? attribute->Value : core::stringw::emptyString();
}

s32 CXMLReader::getAttributeValueAsInt(const wchar_t* name, s32 defaultValue) const {
    const SXMLAttribute* attribute = findAttribute(name);
    return attribute ? core::toInt(attribute->Value) : defaultValue;
}

s32 CXMLReader::getAttributeValueAsInt(s32 index, s32 defaultValue) const {
    const SXMLAttribute* attribute = attributeAt(index);
    return attribute ? core::toInt(attribute->Value) : defaultValue;
}

// The default is used only when the attribute is missing. A present value counts as far as its
// digits go: "12px" gives 12 and "px" gives 0.
s64 CXMLReader::getAttributeValueAsInt64(const wchar_t* name, s32 defaultValue) const {
    const SXMLAttribute* attribute = findAttribute(name);
    return attribute ? toInt64(attribute->Value.c_str()) : defaultValue;
}

s64 CXMLReader::getAttributeValueAsInt64(s32 index, s32 defaultValue) const {
    const SXMLAttribute* attribute = attributeAt(index);
    return attribute ? toInt64(attribute->Value.c_str()) : defaultValue;
}

f32 CXMLReader::getAttributeValueAsFloat(const wchar_t* name, f32 defaultValue) const {
    const SXMLAttribute* attribute = findAttribute(name);
    if (attribute == nullptr)
        return defaultValue;
    // Starts at 0, so a value from which parseFloat stores nothing reads as 0 and not as the
    // default.
    f32 value = 0.f;
    core::parseFloat(attribute->Value.c_str(), value);
    return value;
}

f32 CXMLReader::getAttributeValueAsFloat(s32 index, f32 defaultValue) const {
    const SXMLAttribute* attribute = attributeAt(index);
    if (attribute == nullptr)
        return defaultValue;
    f32 value = 0.f;
    core::parseFloat(attribute->Value.c_str(), value);
    return value;
}

const core::array<core::stringw>& CXMLReader::getSpecialCharacters() const { return specialCharacterTable(); }

void CXMLReader::addSpecialCharacter(const core::stringw& entry) {
    // A one-character entry would leave an empty name that matches at every "&", and for an empty
    // entry the name length in replaceEntities would wrap around.
    if (entry.size() < 2) {
        core::log(ELL_WARNING, L"XML entity entry without a name refused: \"%ls\"", entry.c_str());
        return;
    }
    // Goes behind the existing entries, so it cannot override one with the same name.
    specialCharacterTable().push_back(entry);
}

} // namespace qen
