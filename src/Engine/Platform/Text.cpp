/*
 * Converts between UTF-8 and UTF-16, measures and cuts text in UTF-16 units, and does ASCII case
 * folding and trimming. DecodeAt is the single UTF-8 reader: Utf8ToUtf16, Utf16Length,
 * TruncateUtf16 and Trim step through their input by the length it returns, so they agree on where
 * characters begin and how invalid bytes count. AppendUtf8 is the matching writer. The case
 * functions work on bytes and need no decoding. No state is shared between calls.
 */
#include "Engine/Platform/Text.h"

#include <algorithm>
#include <cstdint>

namespace Tessaron::Engine::Text {

namespace {

// One decoded character: its value and how many bytes it took (at least 1).
struct Decoded {
    char32_t cp;
    size_t length;
};

// Decodes the character at text[i] (i < size). The accepted ranges follow the table of
// well-formed byte sequences in the Unicode standard, so an invalid prefix stops at the
// first byte that cannot continue it.
Decoded DecodeAt(std::string_view text, size_t i) {
    // The casts to uint8_t matter where char is signed: a byte such as 0xE2 would otherwise be
    // negative and miss the range tests.
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b0 = byte(i);
    if (b0 < 0x80) return {b0, 1};
    size_t need;
    char32_t cp;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;       // no overlongs
        else if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;       // no overlongs
        else if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        // Bytes that cannot start a character: 0x80 to 0xC1 and 0xF5 to 0xFF. One byte is
        // consumed, so the caller moves on.
        return {ReplacementChar, 1};
    }
    size_t k = i + 1;
    for (size_t n = 0; n < need; ++n, ++k) {
        if (k >= text.size()) return {ReplacementChar, k - i};
        uint8_t b = byte(k);
        uint8_t l = n == 0 ? lo : 0x80, h = n == 0 ? hi : 0xBF;
        // The offending byte is left out of the length, as it may begin a character of its own: E2
        // 82 41 gives U+FFFD with length 2, then "A". A failure at the second byte still returns
        // length 1, so callers' loops always advance.
        if (b < l || b > h) return {ReplacementChar, k - i};
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, k - i};
}

size_t Utf16Units(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// Expects a code point up to U+10FFFF that is not a surrogate; neither is checked here, so callers
// must replace bad values first.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a character of up to three bytes, or an invalid run, gives one unit,
    // and four bytes give two.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        Decoded d = DecodeAt(utf8, i);
        i += d.length;
        if (d.cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into two tens: U+1F600 leaves 0xF600,
            // giving 0xD83D and 0xDE00.
            char32_t v = d.cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(d.cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // The increment consumes the low unit, which would otherwise be met again as an
            // unpaired surrogate. 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            char32_t lowUnit = utf16[++i];
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lowUnit - 0xDC00));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, ReplacementChar);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

size_t Utf16Length(std::string_view utf8) {
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        Decoded d = DecodeAt(utf8, i);
        i += d.length;
        units += Utf16Units(d.cp);
    }
    return units;
}

std::string TruncateUtf16(std::string_view utf8, int maxUnits) {
    std::string out;
    if (maxUnits <= 0) return out;
    size_t budget = static_cast<size_t>(maxUnits);
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        Decoded d = DecodeAt(utf8, i);
        size_t u = Utf16Units(d.cp);
        // Stops at the first character that does not fit, even if a later, narrower one would.
        // With a limit of 3, "ab" plus an emoji needs 4 units and comes back as "ab".
        if (units + u > budget) break;
        units += u;
        // Invalid bytes go out as U+FFFD (a real U+FFFD in the input has the same bytes).
        if (d.cp == ReplacementChar) AppendUtf8(out, ReplacementChar);
        else out.append(utf8.substr(i, d.length));
        i += d.length;
    }
    return out;
}

std::string ToUpperInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string ToLowerInvariant(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
    // Folding a-z never changes the length, so texts of different byte counts cannot match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string Trim(std::string_view text) {
    // These start crossed, so empty or all-blank text leaves begin >= end and returns an empty
    // string. For "  a b " they become 2 and 5, giving "a b".
    size_t begin = text.size(), end = 0;
    for (size_t i = 0; i < text.size();) {
        Decoded d = DecodeAt(text, i);
        // Tests whole characters because some white space takes several bytes, such as C2 A0 for
        // U+00A0. Invalid bytes decode to U+FFFD, which is not white space, so they are kept.
        if (!IsWhiteSpace(d.cp)) {
            begin = std::min(begin, i);
            end = i + d.length;
        }
        i += d.length;
    }
    if (begin >= end) return {};
    return std::string(text.substr(begin, end - begin));
}

}  // namespace Tessaron::Engine::Text
