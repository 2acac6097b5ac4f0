#pragma once

#include "core/Types.h"
#include "core/containers/irrAllocator.h"

#include <cassert>
#include <cstring>
#include <cwchar>
#include <type_traits>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "string order scans words little-endian");

namespace qen {
namespace core {

namespace detail {

// Buffer sizes of the number texts. "%f" of the largest double is a sign,
// 309 digits, the point and six decimals.
constexpr u32 IntegerTextCapacity = 24;
constexpr u32 FloatTextCapacity = 352;

// Write the decimal text of a number into `out` and return its length. The
// text is not terminated; `out` holds the capacity named above.
u32 formatInteger(s64 value, c8* out);
u32 formatUnsigned(u64 value, c8* out);
// "%0f" with trailing zeros, and then a trailing point, removed.
u32 formatFloat(f64 value, c8* out);

// One character converted between widths: narrow characters widen with their
// sign (0x80-0xFF become negative), other widenings add zeros, and narrowing
// keeps the low bits.
template <typename To, typename From>
inline To convertChar(From c) {
    if constexpr (sizeof(From) == 1 && sizeof(To) > 1) {
        return static_cast<To>(static_cast<signed char>(c));
    } else if constexpr (sizeof(From) < sizeof(To)) {
        return static_cast<To>(static_cast<std::make_unsigned_t<From>>(c));
    } else {
        return static_cast<To>(c);
    }
}

// The value a character sorts by: narrow characters as signed bytes.
template <typename T>
inline s64 orderValue(T c) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<signed char>(c);
    } else {
        return static_cast<s64>(c);
    }
}

template <typename B>
inline u32 textLength(const B* text) {
    if constexpr (std::is_same_v<B, char>) {
        return static_cast<u32>(std::strlen(text));
    } else if constexpr (std::is_same_v<B, wchar_t>) {
        return static_cast<u32>(std::wcslen(text));
    } else {
        u32 length = 0;
        while (text[length] != 0) {
            ++length;
        }
        return length;
    }
}

// Length of a text cut at `limit` characters, never read past its terminator.
template <typename B>
inline u32 textLength(const B* text, u32 limit) {
    u32 length = 0;
    while (length < limit && text[length] != 0) {
        ++length;
    }
    return length;
}

template <typename T>
inline bool isAsciiUpper(T c) {
    return c >= T('A') && c <= T('Z');
}

template <typename T>
inline T asciiLower(T c) {
    return isAsciiUpper(c) ? static_cast<T>(c - T('A') + T('a')) : c;
}

template <typename T>
inline T asciiUpper(T c) {
    return (c >= T('a') && c <= T('z')) ? static_cast<T>(c - T('a') + T('A')) : c;
}

} // namespace detail

// Engine text over one character type: narrow names and paths (stringc), the
// UTF-32 user text (stringw) and UTF-16 as a step to and from the system
// (string16). Short texts live in an 8-byte inline buffer; longer ones in a
// heap block the string owns. Copies are deep; appends grow the block to
// exactly the needed size, so building long texts piece by piece reallocates.
template <typename T>
class string {
public:
    static constexpr u32 InlineBytes = 8;
    static constexpr u32 InlineCapacity = InlineBytes / sizeof(T);

    string() : Characters(Inline), Allocated(InlineCapacity), Used(1) { Inline[0] = 0; }

    string(const string& other) : string() { *this = other; }

    string(string&& other) noexcept : string() { takeBlock(other); }

    template <typename B>
    string(const string<B>& other) : Characters(nullptr), Allocated(0), Used(0) {
        assign(other.c_str(), static_cast<s32>(other.size()));
    }

    template <typename B>
    string(const B* text) : Characters(nullptr), Allocated(0), Used(0) {
        assign(text, -1);
    }

    template <typename B>
    string(const B* text, s32 length) : Characters(nullptr), Allocated(0), Used(0) {
        assign(text, length);
    }

    explicit string(int value) : string(static_cast<long long>(value)) {}
    explicit string(long value) : string(static_cast<long long>(value)) {}
    explicit string(long long value) : Characters(nullptr), Allocated(0), Used(0) {
        c8 text[detail::IntegerTextCapacity];
        assign(text, static_cast<s32>(detail::formatInteger(value, text)));
    }
    explicit string(unsigned value) : string(static_cast<unsigned long long>(value)) {}
    explicit string(unsigned long value) : string(static_cast<unsigned long long>(value)) {}
    explicit string(unsigned long long value) : Characters(nullptr), Allocated(0), Used(0) {
        c8 text[detail::IntegerTextCapacity];
        assign(text, static_cast<s32>(detail::formatUnsigned(value, text)));
    }
    explicit string(double value) : Characters(nullptr), Allocated(0), Used(0) {
        c8 text[detail::FloatTextCapacity];
        assign(text, static_cast<s32>(detail::formatFloat(value, text)));
    }

    ~string() { freeBlock(); }

    // Copies the other string's characters; the capacity only ever grows.
    string& operator=(const string& other) {
        if (this == &other) {
            return *this;
        }
        if (Allocated < other.Used) {
            freeBlock();
            takeCapacity(other.Used);
        }
        Used = other.Used;
        std::memcpy(Characters, other.Characters, Used * sizeof(T));
        return *this;
    }

    // Takes the other's heap block when that keeps at least this capacity.
    string& operator=(string&& other) noexcept {
        if (this != &other) {
            if (other.onHeap() && other.Allocated >= Allocated) {
                freeBlock();
                Characters = Inline;
                takeBlock(other);
            } else {
                *this = static_cast<const string&>(other);
            }
        }
        return *this;
    }

    template <typename B>
    string& operator=(const string<B>& other) {
        assign(other.c_str(), static_cast<s32>(other.size()));
        return *this;
    }

    template <typename B>
    string& operator=(const B* text) {
        assign(text, -1);
        return *this;
    }

    // Replaces the text by `length` characters of `text` (-1: up to its
    // terminator), converting them to this width. A null text empties the
    // string; text inside this string's own block is copied safely.
    template <typename B>
    void assign(const B* text, s32 length = -1) {
        if (text == nullptr) {
            if (Characters == nullptr) {
                Characters = Inline;
                Allocated = InlineCapacity;
            }
            Used = 1;
            Characters[0] = 0;
            return;
        }
        if (static_cast<const void*>(text) == static_cast<const void*>(Characters)) {
            return;
        }
        const u32 count = length < 0 ? detail::textLength(text) : detail::textLength(text, static_cast<u32>(length));
        if constexpr (std::is_same_v<B, T>) {
            assignRun(text, count);
        } else {
            T* oldBlock = Characters;
            Used = count + 1;
            if (Allocated < Used) {
                takeCapacity(Used);
            }
            for (u32 i = 0; i < count; ++i) {
                Characters[i] = detail::convertChar<T>(text[i]);
            }
            Characters[count] = 0;
            if (oldBlock != Characters && oldBlock != nullptr && oldBlock != Inline) {
                Allocator.deallocate(oldBlock);
            }
        }
    }

    // Replaces the text by exactly `count` characters of this width, which
    // must hold no terminator: for parsers that have measured the run
    // already, so that it is not scanned a second time. The run may lie
    // inside this string's own block.
    void assignRun(const T* text, u32 count) {
        T* oldBlock = Characters;
        Used = count + 1;
        if (Allocated < Used) {
            takeCapacity(Used);
        }
        std::memmove(Characters, text, count * sizeof(T));
        Characters[count] = 0;
        if (oldBlock != Characters && oldBlock != nullptr && oldBlock != Inline) {
            Allocator.deallocate(oldBlock);
        }
    }

    // Capacity becomes exactly `capacity` characters, terminator included
    // (the inline buffer up to its size). A cut keeps the string terminated.
    void setCapacity(u32 capacity) {
        if (capacity == 0) {
            capacity = 1;
        }
        const u32 kept = Used < capacity ? Used : capacity;
        if (capacity <= InlineCapacity) {
            if (onHeap()) {
                std::memcpy(Inline, Characters, kept * sizeof(T));
                Allocator.deallocate(Characters);
                Characters = Inline;
            }
            Allocated = InlineCapacity;
        } else if (capacity != Allocated || !onHeap()) {
            T* block = Allocator.allocate(capacity);
            std::memcpy(block, Characters, kept * sizeof(T));
            freeBlock();
            Characters = block;
            Allocated = capacity;
        }
        if (kept < Used) {
            Used = kept;
            Characters[Used - 1] = 0;
        }
    }

    // --- appending -------------------------------------------------------

    template <typename B>
    string& append(const B* text) {
        if (text == nullptr) {
            return *this;
        }
        return appendCharacters(text, detail::textLength(text));
    }

    template <typename B>
    string& append(const string<B>& other) {
        return appendCharacters(other.c_str(), other.size());
    }

    // Single characters grow the block geometrically, as insert does, so
    // that text built character by character stays linear.
    string& append(T character) {
        if (Used + 1 > Allocated) {
            setCapacity(2 * Used + 1);
        }
        Characters[Used - 1] = character;
        Characters[Used] = 0;
        ++Used;
        return *this;
    }

    string& append(int value) { return append(string(value)); }
    string& append(unsigned value) { return append(string(value)); }
    string& append(double value) { return append(string(value)); }

    template <typename B>
    string& operator+=(const B* text) {
        return append(text);
    }
    template <typename B>
    string& operator+=(const string<B>& other) {
        return append(other);
    }
    string& operator+=(T character) { return append(character); }
    string& operator+=(int value) { return append(value); }
    string& operator+=(unsigned value) { return append(value); }
    string& operator+=(double value) { return append(value); }

    template <typename B>
    string operator+(const B* text) const {
        string result(*this);
        result.append(text);
        return result;
    }

    template <typename B>
    string operator+(const string<B>& other) const {
        string result(*this);
        result.append(other);
        return result;
    }

    string operator+(T character) const {
        string result(*this);
        result.append(character);
        return result;
    }

    // --- access ----------------------------------------------------------

    const T* c_str() const { return Characters; }
    u32 size() const { return Used - 1; }
    bool empty() const { return Used <= 1; }
    u32 allocatedSize() const { return Allocated; }

    T& operator[](u32 index) {
        assert(index < Used);
        return Characters[index];
    }
    const T& operator[](u32 index) const {
        assert(index < Used);
        return Characters[index];
    }

    static const string& emptyString() {
        static const string empty;
        return empty;
    }

    // --- comparison ------------------------------------------------------

    bool operator==(const string& other) const {
        return Used == other.Used && std::memcmp(Characters, other.Characters, Used * sizeof(T)) == 0;
    }
    bool operator!=(const string& other) const { return !(*this == other); }

    // A null text equals nothing; otherwise both must end at the same place.
    template <typename B>
    bool operator==(const B* text) const {
        if (text == nullptr) {
            return false;
        }
        for (u32 i = 0; i < Used; ++i) {
            if (Characters[i] != detail::convertChar<T>(text[i])) {
                return false;
            }
            if (text[i] == 0) {
                return true;
            }
        }
        return false;
    }
    template <typename B>
    bool operator!=(const B* text) const {
        return !(*this == text);
    }

    // Map-key order: the first differing character decides (narrow ones as
    // signed bytes); a prefix sorts before the longer text.
    bool operator<(const string& other) const {
        const u32 common = (Used < other.Used ? Used : other.Used) - 1;
        // Keys often share long prefixes: skip equal 8-byte runs first.
        constexpr u32 PerWord = sizeof(u64) / sizeof(T);
        u32 i = 0;
        for (; i + PerWord <= common; i += PerWord) {
            u64 a;
            u64 b;
            std::memcpy(&a, Characters + i, sizeof(a));
            std::memcpy(&b, other.Characters + i, sizeof(b));
            if (a != b) {
                // On little-endian machines the lowest differing bit lies in
                // the first differing character.
                i += static_cast<u32>(__builtin_ctzll(a ^ b)) / (8 * sizeof(T));
                return detail::orderValue(Characters[i]) < detail::orderValue(other.Characters[i]);
            }
        }
        for (; i < common; ++i) {
            const s64 a = detail::orderValue(Characters[i]);
            const s64 b = detail::orderValue(other.Characters[i]);
            if (a != b) {
                return a < b;
            }
        }
        return Used < other.Used;
    }

    // Equal when the letters A to Z match regardless of case.
    bool equalsIgnoreCase(const string& other) const {
        if (Used != other.Used) {
            return false;
        }
        for (u32 i = 0; i < Used; ++i) {
            if (detail::asciiLower(Characters[i]) != detail::asciiLower(other.Characters[i])) {
                return false;
            }
        }
        return true;
    }

    // --- searching -------------------------------------------------------

    // Index of the first occurrence of `text`; -1 when null, empty or absent.
    template <typename B>
    s32 find(const B* text, u32 start = 0) const {
        if (text == nullptr || text[0] == 0) {
            return -1;
        }
        const u32 length = detail::textLength(text);
        const u32 count = size();
        if (length > count) {
            return -1;
        }
        for (u32 i = start; i + length <= count; ++i) {
            u32 j = 0;
            while (j < length && Characters[i + j] == detail::convertChar<T>(text[j])) {
                ++j;
            }
            if (j == length) {
                return static_cast<s32>(i);
            }
        }
        return -1;
    }

    s32 findFirst(T character) const {
        for (u32 i = 0; i < size(); ++i) {
            if (Characters[i] == character) {
                return static_cast<s32>(i);
            }
        }
        return -1;
    }

    // Last occurrence at or before `start`; a negative start means the end.
    s32 findLast(T character, s32 start = -1) const {
        if (empty()) {
            return -1;
        }
        const s32 last = static_cast<s32>(size()) - 1;
        for (s32 i = (start < 0 || start > last) ? last : start; i >= 0; --i) {
            if (Characters[i] == character) {
                return i;
            }
        }
        return -1;
    }

    s32 findFirstNotOf(const c8* list, u32 count) const {
        for (u32 i = 0; i < size(); ++i) {
            if (!inList(Characters[i], list, count)) {
                return static_cast<s32>(i);
            }
        }
        return -1;
    }

    s32 findLastNotOf(const c8* list, u32 count) const {
        for (s32 i = static_cast<s32>(size()) - 1; i >= 0; --i) {
            if (!inList(Characters[i], list, count)) {
                return i;
            }
        }
        return -1;
    }

    // `count` characters from `index`, cut at the end of the text.
    string subString(u32 index, s32 count) const {
        if (count <= 0 || index >= size()) {
            return string();
        }
        const u32 available = size() - index;
        const u32 taken = static_cast<u32>(count) < available ? static_cast<u32>(count) : available;
        return string(Characters + index, static_cast<s32>(taken));
    }

    // --- editing ---------------------------------------------------------

    // Removes leading and trailing space, tab, line feed and carriage return.
    string& trim() {
        static const c8 whitespace[] = " \t\n\r";
        const s32 first = findFirstNotOf(whitespace, 4);
        if (first < 0) {
            Used = 1;
            Characters[0] = 0;
            return *this;
        }
        const s32 last = findLastNotOf(whitespace, 4);
        const u32 length = static_cast<u32>(last - first + 1);
        std::memmove(Characters, Characters + first, length * sizeof(T));
        Characters[length] = 0;
        Used = length + 1;
        return *this;
    }

    // Inserts one character before `index` (at the end when past it).
    void insert(T character, u32 index) {
        if (index > size()) {
            index = size();
        }
        if (Used + 1 > Allocated) {
            setCapacity(2 * Used + 1);
        }
        std::memmove(Characters + index + 1, Characters + index, (Used - index) * sizeof(T));
        Characters[index] = character;
        ++Used;
    }

    void erase(u32 index) { erase(index, 1); }

    // Removes `count` characters from `index`, cut at the end of the text.
    void erase(u32 index, s32 count) {
        if (count <= 0 || index >= size()) {
            return;
        }
        const u32 available = size() - index;
        const u32 removed = static_cast<u32>(count) < available ? static_cast<u32>(count) : available;
        std::memmove(Characters + index, Characters + index + removed, (Used - index - removed) * sizeof(T));
        Used -= removed;
    }

    // Case changes touch the letters A to Z only.
    string& makeLower() {
        for (u32 i = 0; i + 1 < Used; ++i) {
            Characters[i] = detail::asciiLower(Characters[i]);
        }
        return *this;
    }

    string& makeUpper() {
        for (u32 i = 0; i + 1 < Used; ++i) {
            Characters[i] = detail::asciiUpper(Characters[i]);
        }
        return *this;
    }

private:
    bool onHeap() const { return Characters != nullptr && Characters != Inline; }

    void freeBlock() {
        if (onHeap()) {
            Allocator.deallocate(Characters);
        }
    }

    // Points at a block of `capacity` characters without copying or freeing.
    void takeCapacity(u32 capacity) {
        if (capacity <= InlineCapacity) {
            Characters = Inline;
            Allocated = InlineCapacity;
        } else {
            Characters = Allocator.allocate(capacity);
            Allocated = capacity;
        }
    }

    // Moves the other's text into this string, which holds no heap block;
    // the other is left empty and inline.
    void takeBlock(string& other) {
        if (other.onHeap()) {
            Characters = other.Characters;
            Allocated = other.Allocated;
        } else {
            Characters = Inline;
            Allocated = InlineCapacity;
            std::memcpy(Inline, other.Inline, sizeof(Inline));
        }
        Used = other.Used;
        other.Characters = other.Inline;
        other.Allocated = InlineCapacity;
        other.Used = 1;
        other.Inline[0] = 0;
    }

    // Appends `count` characters; the block grows to exactly what is needed.
    // The text may lie inside this string's own block.
    template <typename B>
    string& appendCharacters(const B* text, u32 count) {
        if (count == 0) {
            return *this;
        }
        const u32 needed = Used + count;
        if (Allocated < needed) {
            const bool own = ownsText(text);
            const std::ptrdiff_t offset = own ? reinterpret_cast<const T*>(text) - Characters : 0;
            setCapacity(needed);
            if (own) {
                text = reinterpret_cast<const B*>(Characters + offset);
            }
        }
        T* end = Characters + Used - 1;
        if constexpr (std::is_same_v<B, T>) {
            std::memmove(end, text, count * sizeof(T));
        } else {
            for (u32 i = 0; i < count; ++i) {
                end[i] = detail::convertChar<T>(text[i]);
            }
        }
        end[count] = 0;
        Used += count;
        return *this;
    }

    template <typename B>
    bool ownsText(const B* text) const {
        if constexpr (std::is_same_v<B, T>) {
            return text >= Characters && text < Characters + Allocated;
        } else {
            return false;
        }
    }

    static bool inList(T c, const c8* list, u32 count) {
        for (u32 i = 0; i < count; ++i) {
            if (c == detail::convertChar<T>(list[i])) {
                return true;
            }
        }
        return false;
    }

    T Inline[InlineCapacity];
    T* Characters;
    u32 Allocated;
    u32 Used;
    irrAllocator<T> Allocator;
};

template <typename T>
inline string<T> operator+(const T* text, const string<T>& other) {
    string<T> result(text);
    result.append(other);
    return result;
}

template <typename T>
inline bool operator==(const T* text, const string<T>& other) {
    return other == text;
}

template <typename T>
inline bool operator!=(const T* text, const string<T>& other) {
    return !(other == text);
}

using stringc = string<c8>;
using stringw = string<wchar_t>;
using string16 = string<char16_t>;

// Decimal integer of a string: optional sign, digits up to the first other
// character; values past 2147483647 give 2147483647 (-2147483647 after "-").
s32 toInt(const stringw& text);
s32 toInt(const stringc& text);

// Parses a decimal number (no leading "+") into `out` and returns the
// position after it; null text gives null and 0.
const wchar_t* parseFloat(const wchar_t* text, f32& out);
const c8* parseFloat(const c8* text, f32& out);

// Reads up to `count` numbers of a list into `out`, whatever separates them:
// a number starts at a '-' or a digit and is read by parseFloat, every other
// character is passed over. Numbers that are missing, and those that are not
// finite, are 0; surplus numbers are ignored. Returns how many were read.
u32 readNumberList(const wchar_t* text, f32* out, u32 count);
u32 readNumberList(const c8* text, f32* out, u32 count);

// Decimal text with `separator` between groups of three digits, e.g.
// 1234567 -> "1,234,567"; -999 to 999 or a separator of 0 give plain text.
stringw formatThousands(s32 value, wchar_t separator);

} // namespace core
} // namespace qen
