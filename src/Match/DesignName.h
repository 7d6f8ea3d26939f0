#pragma once
// The rule for a design's name: what the build grid lets a player type, and what a name
// that came from elsewhere (a file, the online opponent) is cut down to before the game
// shows it or saves a file under it.
#include <string>
#include <string_view>

namespace Tessaron::Core {

struct DesignName {
    DesignName() = delete;

    // Characters, counted in UTF-16 units like every name in the game.
    static constexpr int MaxLength = 24;
    static constexpr std::string_view Fallback = "Visitor";

    // Letters and digits of any script, space, "_", "-" and ".". A character beyond the
    // Basic Multilingual Plane is two UTF-16 units, neither a letter, so never one.
    static bool IsNameCharacter(char32_t c);
    // The name characters of the text in order, stopping once MaxLength are kept; "" for
    // an empty text. Invalid UTF-8 is dropped with the rest.
    static std::string CleanName(std::string_view text);
    // A name from outside: trimmed, cleaned and trimmed again (a dropped character may
    // leave a space at an end); "Visitor" when nothing is left.
    static std::string FromOutside(std::string_view text);
};

}  // namespace Tessaron::Core
