#pragma once

#include "BuildConfig.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

// Constants fixed when the program is built. The maker's contact points,
// hosts and update keys come from the build's configuration.
namespace C {

inline constexpr std::string_view appName = "Tarvelo";
inline constexpr std::string_view productName = "Tarvelo";
// Set apart from the rest (src/app/BuildVariant.cpp.in, one small file per
// executable), so the tests can make a copy of another version by linking
// that file anew instead of building everything twice.
extern const std::string_view appVersion;
// True only in the builds the tests start, never in the program users run:
// their updater also takes plain HTTP from this machine and takes its feed
// and keys from the environment (TARVELO_TEST_UPDATE_FEED, TARVELO_TEST_UPDATE_KEYS).
extern const bool testBuild;
inline constexpr std::string_view bundleID = build_config::bundleID;

inline constexpr std::string_view website = build_config::website;
inline constexpr std::string_view supportEmail = build_config::supportEmail;
inline constexpr std::string_view copyright = build_config::copyright;

// Built on first use, so no static initialiser elsewhere can read them half made.
const std::string& mailto();
// The Linux build's feed: its file name says which build it serves.
const std::string& updateFeedURL();
const std::string& feedbackURL();

// Trusted update-signing keys, tried in this order. An empty key trusts nothing.
inline constexpr std::string_view updatePublicKeyB64 = build_config::updatePublicKeyB64;
inline constexpr std::string_view updateMacPublicKeyB64 = build_config::updateSecondPublicKeyB64;

inline constexpr std::string_view speechAll = "all";
inline constexpr std::string_view speechEssential = "essential";
inline constexpr std::string_view speechNone = "none";
inline constexpr std::string_view speechLevelTitle = "Spoken feedback from the app";
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> speechLevels{{
    {speechAll, "Everything, including confirmations and hints"},
    {speechEssential, "Only what I cannot hear or read for myself"},
    {speechNone, "Nothing \u2014 let my screen reader do all of it"},
}};

// The games in menu order.
inline constexpr std::array<std::string_view, 5> gameKeys{"word_scramble", "hangman", "speed_spell",
                                                          "category", "word_chain"};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> gameNames{{
    {"word_scramble", "Word Scramble"},
    {"hangman", "Hangman"},
    {"speed_spell", "Speed Spell"},
    {"category", "Category Challenge"},
    {"word_chain", "Word Chain"},
}};

// The display name of a game key; the key itself when it is not a game.
std::string_view gameName(std::string_view key);

// Category Challenge's table keeps the name the other edition files it under.
std::string_view scoreKey(std::string_view gameKey);

} // namespace C
