/*
 * Tests names one UTF-16 unit at a time against a single character rule, which both cutting down
 * foreign names and checking saved ones use.
 */
#include "Match/DesignName.h"

#include "Engine/Platform/Text.h"

namespace Tessaron::Core {

namespace Text = Engine::Text;

bool DesignName::IsNameCharacter(char32_t c) {
    // Must precede the cast, which keeps only 16 bits: U+10041 would pass as "A".
    if (c > 0xFFFF) return false;
    if (c == U' ' || c == U'_' || c == U'-' || c == U'.') return true;
    return Text::IsLetterOrDigit(static_cast<char16_t>(c));
}

std::string DesignName::CleanName(std::string_view text) {
    std::u16string kept;
    for (char16_t unit : Text::Utf8ToUtf16(text)) {
        if (static_cast<int>(kept.size()) >= MaxLength) break;
        if (IsNameCharacter(unit)) kept.push_back(unit);
    }
    return Text::Utf16ToUtf8(kept);
}

std::string DesignName::FromOutside(std::string_view text) {
    // The inner trim stops leading spaces, which are name characters, from using up the 24 units.
    std::string name = Text::Trim(CleanName(Text::Trim(text)));
    return name.empty() ? std::string(Fallback) : name;
}

bool DesignName::IsSavedName(std::string_view text) {
    // Invalid UTF-8 comes through as U+FFFD, which is no name character.
    const std::u16string units = Text::Utf8ToUtf16(text);
    if (static_cast<int>(units.size()) > MaxSavedLength) return false;
    for (char16_t unit : units)
        if (unit != u'(' && unit != u')' && !IsNameCharacter(unit)) return false;
    // An empty name passes too.
    return true;
}

}  // namespace Tessaron::Core
