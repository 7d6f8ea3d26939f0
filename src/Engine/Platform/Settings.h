#pragma once
// Stored per-user settings: a flat key-value store of ints, floats and strings.
//
// File: "settings.json" in the user data folder, one JSON object whose members are the
// keys in sorted order; an int is a JSON integer, a float a JSON number with a fraction
// or exponent (written with enough digits to read back the same float), a string a
// JSON string. Members of any other kind are kept and written back untouched but read
// as missing by the typed getters.
//
// Loaded on first use. A missing file is an empty store. A file that cannot be read or
// parsed, or is not a JSON object, is logged as a warning and renamed to
// "settings.json.damaged-<n>" (the lowest n not taken); if even the rename fails, Save
// refuses to write so the file is never overwritten.
//
// Save writes through Files::WriteTextAtomically ("settings.json.tmp-<pid>" in the same
// folder, fsynced and renamed over "settings.json"), so an interrupted save leaves the
// previous file whole. Nothing is written until Save is called.
//
// Types are kept: GetInt of a float key (or GetFloat of an int key) returns the default.
// Main thread only, like the rest of the engine's static state.
#include <filesystem>
#include <string>
#include <string_view>

namespace Tessaron::Engine {

class Settings {
public:
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    // JSON has no NaN or infinity: such a value is refused with a warning and the key
    // keeps its old value.
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // False (with a warning) when the file could not be written; the old file then stays.
    static bool Save();

    // Drops the loaded store and points the next use at "settings.json" in folder (the
    // user data folder again when empty).
    static void ResetForTests(const std::filesystem::path& folder);
    static std::filesystem::path FilePath();
};

}  // namespace Tessaron::Engine
