/*
 * Checks the conversions between UTF-8 and UTF-16, then truncation, ASCII case mapping and
 * trimming, mostly by running tables of literal inputs against expected outputs. Lengths and
 * budgets are in UTF-16 units, so a character above U+FFFF counts as two. Malformed input is never
 * an error here: the conversions and truncation put U+FFFD in its place, while trimming leaves it
 * alone.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Engine/Platform/Text.h"

using namespace Tessaron::Engine;

namespace {
// The replacement character U+FFFD in UTF-8: three bytes, but one UTF-16 unit.
const std::string Fffd = "\xEF\xBF\xBD";
}

TEST(Text, DecodesValidUtf8AndRoundTrips) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    // The rows cover one to four byte sequences, including the last code point of three bytes,
    // U+FFFF, and the last of all, U+10FFFF. The row with an embedded NUL passes its length, since
    // building a string from the bare literal would stop after the "a".
    const Case cases[] = {
        {"", u""},
        {"Pilot 7", u"Pilot 7"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Text::Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Text::Utf16ToUtf8(c.utf16), c.utf8);
        EXPECT_EQ(Text::Utf16Length(c.utf8), c.utf16.size());
    }
}

TEST(Text, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    // Bytes that could begin a valid sequence are replaced together, others one by one. E2 82 is a
    // good start of a three-byte character and gives one U+FFFD; in E0 80 AF the second byte
    // already cannot follow E0, so each of the three bytes gives its own.
    const Case cases[] = {
        {"\x80", u"\uFFFD"},
        {"\xFF", u"\uFFFD"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                  // overlong '/'
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},        // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},        // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                        // cut off at the end
        {"\xE2\x82" "A", u"\uFFFDA"},                   // cut off, next character kept
        {"\xF0\x9F\x98", u"\uFFFD"},
        {"a\xC3", u"a\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(Text::Utf8ToUtf16(c.in), c.out);
        EXPECT_EQ(Text::Utf16Length(c.in), c.out.size());
    }
}

TEST(Text, UnpairedSurrogatesEncodeAsReplacement) {
    EXPECT_EQ(Text::Utf16ToUtf8(std::u16string(1, char16_t(0xD83D))), Fffd);
    EXPECT_EQ(Text::Utf16ToUtf8(std::u16string{char16_t(0xDE00), u'x'}), Fffd + "x");
    // A high surrogate followed by an ordinary character loses only itself: the x survives, and
    // the proper pair after it still joins into one four-byte character.
    EXPECT_EQ(Text::Utf16ToUtf8(std::u16string{char16_t(0xD83D), u'x', char16_t(0xD83D), char16_t(0xDE00)}),
              Fffd + "x\xF0\x9F\x98\x80");
}

TEST(Text, TruncateKeepsWholeCharactersWithinTheUnitBudget) {
    const std::string smile = "\xF0\x9F\x98\x80";  // two UTF-16 units
    const std::string eAcute = "\xC3\xA9";         // one unit, two bytes
    struct Case {
        std::string in;
        int max;
        std::string out;
    };
    // "a" + smile + "b" is 1 + 2 + 1 = 4 units, so a budget of 2 leaves one unit unused rather
    // than splitting the pair. Malformed bytes cost the one unit of their replacement.
    const Case cases[] = {
        {"a" + smile + "b", 1, "a"},
        {"a" + smile + "b", 2, "a"},  // the pair does not fit in one unit
        {"a" + smile + "b", 3, "a" + smile},
        {"a" + smile + "b", 4, "a" + smile + "b"},
        {eAcute + eAcute + eAcute, 2, eAcute + eAcute},
        {"callsign", 100, "callsign"},
        {"callsign", 0, ""},
        {"callsign", -5, ""},
        {"ab\xE2\x82", 3, "ab" + Fffd},
        {"a\xFF" "bc", 3, "a" + Fffd + "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in) + " max " + std::to_string(c.max));
        std::string out = Text::TruncateUtf16(c.in, c.max);
        EXPECT_EQ(out, c.out);
        // A negative budget must count as zero before the cast, or it would turn into a huge
        // size_t and the check would pass for any result.
        EXPECT_LE(Text::Utf16Length(out), static_cast<size_t>(std::max(c.max, 0)));
    }
}

TEST(Text, CaseMappingTouchesOnlyAsciiLetters) {
    // The bytes of the accented letters must come through unchanged. '@' comes just before 'A' in
    // ASCII, so a range one too wide would show in the lowering.
    EXPECT_EQ(Text::ToUpperInvariant("ready, pilot \xC3\xA9 z9[]"), "READY, PILOT \xC3\xA9 Z9[]");
    EXPECT_EQ(Text::ToLowerInvariant("READY @Z \xC3\x89"), "ready @z \xC3\x89");
}

TEST(Text, TrimStripsAsciiAndUnicodeWhiteSpaceOnly) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n ", ""},
        {"  ace  pilot \n", "ace  pilot"},
        {"\xC2\xA0nova\xE3\x80\x80", "nova"},          // no-break space, ideographic space
        {"\xE2\x80\x83x\xE2\x80\xA8", "x"},            // em space, line separator
        {"\xE2\x80\x8Bzw", "\xE2\x80\x8Bzw"},          // zero-width space is not white space
        {" \xFF ", "\xFF"},                            // invalid bytes are kept untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        EXPECT_EQ(Text::Trim(c.in), c.out);
    }
}
