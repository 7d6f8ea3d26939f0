#pragma once
// Text helpers. Wherever the game limits or counts characters (names, callsigns, chat)
// it counts UTF-16 code units, so a character outside the Basic Multilingual Plane
// (most emoji) counts as two.
//
// Decoding UTF-8 is strict: overlong forms, encoded surrogates, values above U+10FFFF,
// stray continuation bytes and cut-off sequences each become one U+FFFD per maximal
// invalid subpart (the Unicode-recommended practice); nothing throws.
#include <cstddef>
#include <string>
#include <string_view>

namespace Tessaron::Engine::Text {

inline constexpr char32_t ReplacementChar = 0xFFFD;

std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Code units of Utf8ToUtf16(utf8), without building it.
size_t Utf16Length(std::string_view utf8);
// The longest leading run of whole characters that fits in maxUnits UTF-16 code units
// (none for maxUnits <= 0), never cutting a character in two. Valid input comes back as
// a byte prefix of itself; invalid sequences come back as U+FFFD.
std::string TruncateUtf16(std::string_view utf8, int maxUnits);
// a-z and A-Z only; every other byte (so every byte of a multi-byte character) is kept.
std::string ToUpperInvariant(std::string_view text);
std::string ToLowerInvariant(std::string_view text);
// Equal ignoring the case of a-z, ordinal otherwise.
bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);
// Strips leading and trailing white space: U+0009..U+000D, U+0020, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000. The inner text is
// returned byte for byte.
std::string Trim(std::string_view text);
// A UTF-16 code unit that is a Unicode letter (Lu, Ll, Lt, Lm, Lo) or decimal digit (Nd),
// from a table built into the game (TextLetters.cpp), never the machine's locale. Taken a
// unit at a time, like every character count here: a surrogate is neither, so characters
// beyond the Basic Multilingual Plane never count as letters.
bool IsLetterOrDigit(char16_t unit);

}  // namespace Tessaron::Engine::Text
