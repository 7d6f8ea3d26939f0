/*
 * Turns fixed letter drawings into blueprints through ShipBlueprint::FromRows, one function per
 * design. Create maps a class to its drawing, while the two custom designs are reached only by
 * calling their own functions. The drawings start at the nose, the reverse of the generator's
 * plans, where row 0 is the stern. Each drawing is mirror-symmetric, so an edit on one side needs
 * the same edit on the other to keep it so.
 */
#include "VoxelSystem/ShipPresets.h"

namespace Tessaron::VoxelSystem {

std::string ShipPresets::Describe(ShipArchetype archetype) {
    switch (archetype) {
        case ShipArchetype::Dart: return "Tiny, cheap interceptor";
        case ShipArchetype::Lance: return "Long hull, stacked cannon";
        case ShipArchetype::Barge: return "Huge cannon, weak engines";
        case ShipArchetype::Manta: return "Wide wings, twin nacelles";
        case ShipArchetype::Bastion: return "Armoured dreadnought";
    }
    // Reached only by values outside the enumeration. The switch has no default, so compilers that
    // check enum switches can warn when a new class lacks a text.
    return "";
}

std::unique_ptr<ShipBlueprint> ShipPresets::Create(ShipArchetype archetype) {
    switch (archetype) {
        case ShipArchetype::Dart: return Dart();
        case ShipArchetype::Lance: return Lance();
        case ShipArchetype::Barge: return Barge();
        case ShipArchetype::Manta: return Manta();
        default: return Bastion();
    }
}

// Rows from the nose down; the first column is x = 0 (the designs are not recentred).
std::unique_ptr<ShipBlueprint> ShipPresets::Dart() {
    return ShipBlueprint::FromRows("Dart", {
        "..W..",
        ".SSS.",
        ".SCS.",
        ".SSS.",
        "SERES",
        ".STS.",
        "..T..",
        "..T..",
    });
}

std::unique_ptr<ShipBlueprint> ShipPresets::Lance() {
    return ShipBlueprint::FromRows("Lance", {
        ".W.",
        ".W.",
        "SSS",
        "SCS",
        "SCS",
        "SRS",
        "SES",
        "SES",
        "SES",
        "SSS",
        "T.T",
        "T.T",
    });
}

std::unique_ptr<ShipBlueprint> ShipPresets::Barge() {
    return ShipBlueprint::FromRows("Barge", {
        "..W..",
        "..W..",
        "..W..",
        "..W..",
        ".SWS.",
        "SESES",
        "SSSSS",
        "SCSCS",
        "SSSSS",
        "SERES",
        ".SSS.",
        ".T.T.",
    });
}

// The T columns at x = 1 and x = 7 continue straight down from the S cells above them; moving a
// wing means moving its T cells too.
std::unique_ptr<ShipBlueprint> ShipPresets::Manta() {
    return ShipBlueprint::FromRows("Manta", {
        "..W...W..",
        "..SSSSS..",
        ".SCSESCS.",
        ".SSERESS.",
        ".T.SSS.T.",
        ".T.....T.",
    });
}

std::unique_ptr<ShipBlueprint> ShipPresets::Bastion() {
    return ShipBlueprint::FromRows("Bastion", {
        "..W..",
        "W.W.W",
        "SSSSS",
        "SSCSS",
        "SSCSS",
        "SSCSS",
        "SESES",
        "SERES",
        "SESES",
        "TSSST",
        "T...T",
    });
}

// Blanks are written as spaces here instead of dots. The leading ones count as columns, so
// trimming them would shift the row to the left.
std::unique_ptr<ShipBlueprint> ShipPresets::BargeCustom() {
    return ShipBlueprint::FromRows("Barge Custom", {
        " SWS ",
        " SWS ",
        " SWS ",
        " SWS ",
        " SWS ",
        "SESES",
        "SSSSS",
        "SCSCS",
        "SSSSS",
        "SERES",
        "SSSSS",
        "ST TS",
        "ST TS",
    });
}

std::unique_ptr<ShipBlueprint> ShipPresets::BastionCustom() {
    return ShipBlueprint::FromRows("Bastion Custom", {
        "  S SSS S  ",
        "  S SSS S  ",
        "  SWSCSWS  ",
        "  SWSCSWS  ",
        "  SWSCSWS  ",
        "  SWSSSWS  ",
        "  SWSESWS  ",
        "  SWEREWS  ",
        "  STSESTS  ",
        "  STSESTS  ",
        " SSTTTTTSS ",
        "SSSTTTTTSSS",
    });
}

}  // namespace Tessaron::VoxelSystem
