#include <string>

#include <gtest/gtest.h>

#include "Match/DesignName.h"

using Tessaron::Core::DesignName;

namespace {

TEST(DesignName, NameCharacterTable) {
    struct Case {
        char32_t c;
        bool expected;
    };
    const Case cases[] = {
        {U'a', true},    {U'Z', true},     {U'7', true},    {U' ', true},    {U'_', true},
        {U'-', true},    {U'.', true},     {U'\u00E9', true},  // é
        {U'\u0416', true},                 // Cyrillic Zhe
        {U'\u4E2D', true},                 // a CJK ideograph
        {U'\u0663', true},                 // Arabic-Indic digit three
        {U'!', false},   {U'*', false},    {U'(', false},   {U'/', false},   {U'\\', false},
        {U'\b', false},  {U'\n', false},   {U'\t', false},  {U'\u00A0', false},  // no-break space
        {U'\u00B2', false},                // superscript two: a number, not a decimal digit
        {U'\u0301', false},                // a combining accent
        {U'\uFFFD', false},                // what invalid UTF-8 decodes to
        {U'\U0001F600', false},            // an emoji
        {U'\U0001D400', false},            // a letter, but two UTF-16 units, neither a letter
        {char32_t{0xD800}, false},  // half of a surrogate pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.c));
        EXPECT_EQ(DesignName::IsNameCharacter(c.c), c.expected);
    }
}

TEST(DesignName, CleanAndFromOutsideTable) {
    struct Case {
        std::string text, clean, outside;
    };
    const Case cases[] = {
        {"", "", "Visitor"},
        {"Kelvo Mk-2", "Kelvo Mk-2", "Kelvo Mk-2"},
        {"Kelvo Mk-2!", "Kelvo Mk-2", "Kelvo Mk-2"},
        {"  Dun*Moth 2  ", "  DunMoth 2  ", "DunMoth 2"},
        {"***", "", "Visitor"},
        {"   ", "   ", "Visitor"},
        {"* Raider *", " Raider ", "Raider"},
        {"Survivor (2)", "Survivor 2", "Survivor 2"},
        {"../../etc/passwd", "....etcpasswd", "....etcpasswd"},
        {"a\xF0\x9F\x98\x80z", "az", "az"},           // an emoji between two letters
        {"ok\xFF\xFEyes", "okyes", "okyes"},          // invalid UTF-8
        {"\xC3\xA9lan \xE4\xB8\xAD", "\xC3\xA9lan \xE4\xB8\xAD", "\xC3\xA9lan \xE4\xB8\xAD"},
        {std::string(30, 'x'), std::string(24, 'x'), std::string(24, 'x')},
        // Only name characters count towards the 24.
        {std::string(10, '!') + std::string(30, 'y'), std::string(24, 'y'), std::string(24, 'y')},
        // The outside name is trimmed before it is cut, so leading spaces cost nothing.
        {"      " + std::string(24, 'q'), "      " + std::string(18, 'q'), std::string(24, 'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DesignName::CleanName(c.text), c.clean);
        EXPECT_EQ(DesignName::FromOutside(c.text), c.outside);
        // Cleaning what the rule left changes nothing.
        EXPECT_EQ(DesignName::FromOutside(c.outside), c.outside);
    }
}

TEST(DesignName, CountsInUtf16UnitsOfTheBasicPlane) {
    // 24 two-byte letters fit; the 25th is cut, never a byte of it.
    std::string greek;
    for (int i = 0; i < 30; ++i) greek += "\xCE\xA9";
    EXPECT_EQ(DesignName::CleanName(greek), greek.substr(0, 48));
}

}  // namespace
