// The guide's texts, as they stand on its pages.
#include "Interface/Front/SwatchGuide.h"

#include "Engine/Core/Math.h"
#include "Engine/Platform/Text.h"
#include "VoxelSystem/Armaments.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Core {

using VoxelSystem::VoxelPalette;
using VoxelSystem::VoxelType;

// One title for each page, in the order of the switch in DrawOverlay. That method indexes the list
// with the page number unchecked, so it must hold at least PageCount titles. Like the other tables
// here it is a function-local static: built at the first call, then returned by reference without
// copying.
const std::vector<std::string>& SwatchGuide::PageTitles() {
    static const std::vector<std::string> v = {"THE PARTS", "CONTROLS", "PICKUPS AND ENERGY", "WEAPONS AND SPECIALS",
                                               "MATCHES AND ONLINE"};
    return v;
}

// Drawn in this order, four to a row. The two-row layout in DrawCards and the count of 8 in
// FullyRevealed both depend on there being eight cards; a ninth would fall into a third row over
// the buttons. DrawCard joins line1 and line2 with a space and wraps the result, so the split
// between them is not a line break. Block cards take their colour from the voxel palette and
// follow it when it changes; HULL, GLOWING SQUARES and SHIELD carry their own.
const std::vector<SwatchGuide::Card>& SwatchGuide::Cards() {
    static const std::vector<Card> v = {
        {"HULL", "GREY PLATING, the same on both ships (cyan trim is pilot 1, amber is pilot 2).",
         "It fades as it wears and breaks on hit eight.", {0.62f, 0.66f, 0.74f, 1}, 0},
        {"CREW", "BRIGHT GREEN. Lose every one and you lose.", "A breach kills only the Crew block beside it, never a chain.",
         VoxelPalette::ColorOf(VoxelType::Crew), 0},
        {"CORE", "BLUE REACTOR. Lose it and the ship is destroyed at once.", "Keep it sealed inside the hull.",
         VoxelPalette::ColorOf(VoxelType::Core), 0},
        {"ENERGY", "YELLOW. Each block powers up to 2 active systems and refills your pool.",
         "Low or empty? Energy cubes are pulled in.", VoxelPalette::ColorOf(VoxelType::Energy), 0},
        {"WEAPON", "RED. Fires your primary. More guns hit harder but thin your shield.", "Heavy primaries need 2.",
         VoxelPalette::ColorOf(VoxelType::Weapon), 0},
        {"THRUSTER", "PURPLE ENGINES. Lose them and", "you drift toward the planet.",
         VoxelPalette::ColorOf(VoxelType::Thruster), 0},
        {"GLOWING SQUARES", "SCOOP dropped cubes to reclaim parts: guns and engines bolt back on.",
         "Hull cut off from your Crew breaks away and drifts.", {1, 0.85f, 0.3f, 1}, 1},
        {"SHIELD", "TAP S (OR DOWN) to soak shots,", "then wait for it to recharge.", {0.3f, 0.9f, 1, 1}, 2},
    };
    return v;
}

// Left column of the controls page, using tints 0 to 3. The key names are plain text, not read
// from the input bindings, so a changed binding has to be changed here too.
const std::vector<SwatchGuide::Entry>& SwatchGuide::ControlsLeft() {
    static const std::vector<Entry> v = {
        {"YOUR KEYS (PLAYER 1, AND ALWAYS ONLINE)",
         "W thrust.  A and D turn.  SPACE fire.  LEFT SHIFT, E or RIGHT MOUSE for your special.  S for the shield."},
        {"PLAYER 2 (SHARING A KEYBOARD)",
         "ARROW UP thrust, LEFT and RIGHT turn, RIGHT CTRL fire, RIGHT SHIFT special, ARROW DOWN shield."},
        {"GAMEPAD",
         "A or right trigger thrust.  Left stick turns.  X fire.  B or right shoulder special.  Y or left shoulder shield."},
        {"PAUSE AND QUIT",
         "ESC pauses a duel (offline it freezes the game, online it does not). QUIT GAME is top right on every menu, and "
         "ALT+F4 works too."},
    };
    return v;
}

// Right column, drawn with an offset of 2, so its five entries take tints 2, 3, 4, 0 and 1. Ship
// names, ranges and weapon behaviour are written out by hand here, unlike the next-but-one page,
// whose entries come from the armament tables.
const std::vector<SwatchGuide::Entry>& SwatchGuide::ControlsRight() {
    static const std::vector<Entry> v = {
        {"TAP OR HOLD", "Most guns: tap fire for one shot, or hold to keep firing for as long as your energy lasts."},
        {"FUSION ORB (FIT IT YOURSELF)",
         "No ship comes with it: choose it in the LOADOUT panel. HOLD fire to keep your orbs flying, then LET GO to burst "
         "them into shrapnel."},
        {"FOCUS BEAM (BARGE, BASTION)",
         "HOLD fire for a steady stream of strong bolts that fly further than any other gun. It drains your energy fast, "
         "so stream it in bursts."},
        {"THE SHIELD",
         "A short barrier that soaks shots, then recharges. The fewer guns you carry, the stronger it is. A shot bigger "
         "than the barrier breaks it."},
        {"KEEP YOUR EYES UP",
         "Every laser reaches 60 units, half the arena's width, then fades, so none can circle back round the arena. If a "
         "ship leaves the screen, an arrow at the edge shows where it is."},
    };
    return v;
}

// These entries leave out thumb, which then defaults to 0: no picture, and the text runs the full
// width of the card. The amounts they quote, such as four cubes, five seconds or six blocks, are
// fixed text and do not follow the game's rules by themselves.
const std::vector<SwatchGuide::Entry>& SwatchGuide::PickupsLeft() {
    static const std::vector<Entry> v = {
        {"SCOOP GLOWING CUBES",
         "Wrecked ships leave glowing cubes. Fly into one: Weapon and Thruster cubes bolt back onto your hull wherever "
         "they will work, a Core only if you lost yours."},
        {"RESCUED CREW",
         "A Crew cube comes aboard as a rescued crew block that flashes green and orange. It counts as a living crew "
         "member, so your ship survives as long as one is left."},
        {"ENERGY CUBES",
         "They restore lost Energy blocks first. Once all are back, every extra cube adds a permanent block (up to six): a "
         "bigger pool, a faster refill, more systems fed, plus a short overcharge."},
        {"SURGE SHIELD",
         "Four Energy cubes in one quick sweep raise a full shield for five seconds, however much damage it takes."},
    };
    return v;
}

// The last number picks the picture: 1 the saucer, 2 the planet. Those two entries lose 13.5 units
// of text width to it, so the same words take more lines than in an entry with 0.
const std::vector<SwatchGuide::Entry>& SwatchGuide::PickupsRight() {
    static const std::vector<Entry> v = {
        {"WHO GETS THE CUBES?",
         "Yellow Energy cubes fly to whichever ship is worse off, from far across the arena, and cannot be shot. Red "
         "Weapon cubes are drawn to a ship that has lost guns. A ship with no working gun or engine draws everything it "
         "can use.",
         0},
        {"SALVAGE",
         "Every cube you scoop is worth credits. After a set of three rounds the Shipyard reopens and you spend them on a "
         "better ship.",
         0},
        {"THE ALIEN SAUCER",
         "A rogue saucer harasses whoever is ahead. Two hits or a ram destroy it, and it drops a free cube. It also "
         "arrives at once when a ship loses its last engine.",
         1},
        {"THE PLANET",
         "Touching it crumples your ship. Its gravity bends every shot and wreck, so fly in orbits, and use it as cover.",
         2},
    };
    return v;
}

// Left column of the last page, which DrawOverlay reaches through its default case. Three entries
// are enough, as the two columns are stacked independently and need not match in length or height.
const std::vector<SwatchGuide::Entry>& SwatchGuide::MatchLeft() {
    static const std::vector<Entry> v = {
        {"A DUEL",
         "The last ship flying wins the round. Lose your Core or every Crew block and you are out. Three rounds make a "
         "set, then the Shipyard reopens with more credits."},
        {"BUILDING A SHIP",
         "Spend credits on Hull, Thrusters, Weapons, Energy and Crew. Every ship needs one Core, Crew with no side open to "
         "space, and one Crew for every two Energy. RANDOMIZE rolls a whole ship."},
        {"LOADOUT",
         "Every class has its own primary weapon and special, and you can swap either one. Heavy primaries need two "
         "Weapon blocks; with one the ship fires the plain blaster."},
    };
    return v;
}

// Quotes the lobby's button labels and its challenger alert as plain text, so renaming one of them
// there means changing it here for the guide to still match the screen.
const std::vector<SwatchGuide::Entry>& SwatchGuide::MatchRight() {
    static const std::vector<Entry> v = {
        {"THE LOBBY",
         "QUICK DUEL joins an open room or opens one. HOST MATCH opens a public room for one challenger. JOIN picks a room "
         "from the live list. No accounts and no port forwarding."},
        {"WAITING FOR A CHALLENGER",
         "While hosting, SPAR VS. AI WHILE WAITING lets you warm up. When someone joins, a CHALLENGER DETECTED alert lets "
         "you join them now or finish the round."},
        {"PLAY VS. AI",
         "Always available, offline, at Easy, Normal or Hard. The computer holds and releases its weapons like a player."},
        {"ONLINE",
         "The host decides every hit, so the game plays the same for both of you. You always fly on the first player "
         "keys."},
    };
    return v;
}

// DrawColumn picks from these by the entry's position plus the column's offset, modulo the size,
// so a long column starts again at the first tint. The list must not be empty, since the modulo
// would then divide by zero. Adding or removing a colour shifts the tints of entries beyond the
// old or new end.
const std::vector<Engine::Color>& SwatchGuide::EntryTints() {
    static const std::vector<Engine::Color> v = {
        {0.25f, 0.85f, 0.97f, 1}, {1, 0.78f, 0.22f, 1}, {0.17f, 1, 0.55f, 1}, {0.62f, 0.45f, 1, 1}, {1, 0.45f, 0.35f, 1}};
    return v;
}

std::string SwatchGuide::FormatSeconds(float seconds) {
    std::string s = Engine::FormatInvariant(Engine::Mathf::RoundHalfEven(static_cast<double>(seconds) * 10.0) / 10.0, 1);
    // Turns "6.0" into "6" but leaves "2.5" alone. The size check comes first because size() - 2
    // would wrap around on a shorter string and make compare throw.
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    // A tiny negative value such as -0.04 rounds to negative zero, which can be printed with its
    // sign; the text should not show that.
    if (s == "-0") s = "0";
    return s;
}

// Fills both columns of the weapons page from the armament tables, so names, summaries and
// recharge times follow any change made there. The lists are cleared first, which lets a repeated
// call replace the entries instead of adding them twice.
void SwatchGuide::BuildLoadoutEntries(std::vector<Entry>& primaries, std::vector<Entry>& specials) {
    using VoxelSystem::Armaments;
    using VoxelSystem::PrimaryWeapon;
    using VoxelSystem::SpecialAbility;
    primaries.clear();
    specials.clear();
    // Walks the enum by number with both ends included, so the values from Blaster to FocusBeam
    // must be consecutive. A primary added after FocusBeam is not listed until this bound moves.
    for (int i = static_cast<int>(PrimaryWeapon::Blaster); i <= static_cast<int>(PrimaryWeapon::FocusBeam); ++i) {
        const auto weapon = static_cast<PrimaryWeapon>(i);
        const auto& stats = Armaments::Primary(weapon);
        // The heading is the name in capitals, three spaces, then the hint on how to use the
        // trigger. The closing 0 means no picture.
        primaries.push_back({Engine::Text::ToUpperInvariant(stats.name) + "   " + Armaments::TriggerHint(weapon), stats.summary, 0});
    }
    // The same walk for the specials, from RearMissile to MiniDrones; a value outside these two
    // bounds gets no entry.
    for (int i = static_cast<int>(SpecialAbility::RearMissile); i <= static_cast<int>(SpecialAbility::MiniDrones); ++i) {
        const auto& stats = Armaments::Special(static_cast<SpecialAbility>(i));
        // The recharge time is appended to the summary, so a cooldown of 7.5 ends the text with
        // "Recharge 7.5 s." and one of 8 with "Recharge 8 s."
        specials.push_back({Engine::Text::ToUpperInvariant(stats.name),
                            stats.summary + "  Recharge " + FormatSeconds(stats.cooldown) + " s.", 0});
    }
}

}  // namespace Tessaron::Core
