#pragma once
// The rule for a design's name: what the build grid lets a player type, what a name that
// came from elsewhere (the online opponent, a file the game did not write) is cut down to
// before the game shows it or saves a file under it, and which names read from a file the
// game keeps as they were saved.
#include <string>
#include <string_view>

namespace Tessaron::Core {

struct DesignName {
    DesignName() = delete;

    // Characters, counted in UTF-16 units like every name in the game.
    static constexpr int MaxLength = 24;
    static constexpr std::string_view Fallback = "Visitor";
    // The longest name read back from a design file as it stands. The game's own names grow
    // past MaxLength (" Survivor" and " (n)" are added to a typed name, once per set a design
    // survives), far short of this.
    static constexpr int MaxSavedLength = 256;

    // Letters and digits of any script, space, "_", "-" and ".". A character beyond the
    // Basic Multilingual Plane is two UTF-16 units, neither a letter, so never one.
    static bool IsNameCharacter(char32_t c);
    // The name characters of the text in order, stopping once MaxLength are kept; "" for
    // an empty text. Invalid UTF-8 is dropped with the rest.
    static std::string CleanName(std::string_view text);
    // A name from outside: trimmed, cleaned and trimmed again (a dropped character may
    // leave a space at an end); "Visitor" when nothing is left.
    static std::string FromOutside(std::string_view text);
    // Whether a name read from a design file can stand as it is: at most MaxSavedLength
    // units, every character a name character or one of the "(" and ")" of a numbered name.
    static bool IsSavedName(std::string_view text);
};

}  // namespace Tessaron::Core
