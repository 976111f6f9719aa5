/*
 * Checks how settings text in JSON becomes a yes or no to one question: does Orca itself name this
 * key as it goes down. The first test hands settings strings straight to fromOrcaSettings and asks
 * says about one kind of key, inside or outside editable text. The second goes through the file
 * system: it points XDG_DATA_HOME at a scratch folder, so that orcaSettingsFile and readOrca work
 * on a file the test controls, and puts the variable back afterwards.
 */
#include "ScratchDir.h"
#include "typing/ScreenReaderKeyEcho.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using Key = ScreenReaderKeyEcho::Key;

// Orca's settings as its preferences dialog writes them: general settings,
// then the starting profile's, which win. Which keys Orca names as they go
// down decides whether Keyboard Feedback names them again.
TEST(ScreenReaderKeyEcho, ReadsOrcasSettingsAsOrcaDoes) {
    struct Row {
        const char* what;
        const char* settings;
        Key key;
        // Decides the answer for letters under echo by character: false inside a text, yet true
        // outside one, even with alphabetic keys turned off.
        bool inEditableText;
        bool said;
    };
    const Row rows[] = {
        {"a new user (no file): letters", "", Key::letter, true, true},
        {"a new user: function keys", "", Key::function, true, true},
        {"a new user: arrows are not echoed", "", Key::navigation, true, false},
        {"a new user: modifiers", "", Key::modifier, true, true},
        {"a damaged file keeps the defaults", "{\"general\": ", Key::letter, true, true},
        {"key echo off", R"({"general": {"enableKeyEcho": false}, "profiles": {"default": {}}})", Key::letter,
         true, false},
        {"key echo off still says caps lock", R"({"general": {"enableKeyEcho": false}})", Key::locking, true,
         true},
        {"only displayed text: no caps lock", R"({"general": {"onlySpeakDisplayedText": true}})",
         Key::locking, true, false},
        {"the profile wins over general",
         R"({"general": {"enableKeyEcho": true}, "profiles": {"default": {"enableKeyEcho": false}}})",
         Key::action, true, false},
        {"the starting profile is the one read",
         R"({"general": {"startingProfile": ["Quiet", "quiet"]},
             "profiles": {"default": {}, "quiet": {"enableFunctionKeys": false}}})",
         Key::function, true, false},
        {"echo by character leaves typed letters to the text",
         R"({"general": {"enableEchoByCharacter": true}})", Key::letter, true, false},
        {"echo by character outside a text", R"({"general": {"enableEchoByCharacter": true,
             "enableAlphabeticKeys": false}})",
         Key::letter, false, true},
        {"echo by character: the space bar is still named", R"({"general": {"enableEchoByCharacter": true}})",
         Key::space, true, true},
        {"arrows turned on", R"({"general": {"enableNavigationKeys": true}})", Key::navigation, true, true},
        {"a key Orca has no kind for", "", Key::other, true, false},
    };
    for (const auto& row : rows) {
        // The rows share one expectation, so this trace is what tells which of them failed.
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ScreenReaderKeyEcho::fromOrcaSettings(row.settings).says(row.key, row.inEditableText),
                  row.said);
    }
}

TEST(ScreenReaderKeyEcho, FindsOrcasFileInTheUsersDataFolder) {
    ScratchDir scratch;
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before setenv runs, because the pointer from getenv may not stay valid after it.
    // Later the pointer only tells whether the variable was set.
    const std::string before = saved ? saved : "";
    setenv("XDG_DATA_HOME", scratch.path().c_str(), 1);
    EXPECT_EQ(ScreenReaderKeyEcho::orcaSettingsFile(), scratch.file("orca/user-settings.conf"));
    EXPECT_TRUE(ScreenReaderKeyEcho::readOrca().says(Key::letter, true)) << "no file: Orca's defaults";
    std::filesystem::create_directories(scratch.path() / "orca");
    ScratchDir::write(scratch.file("orca/user-settings.conf"), R"({"general": {"enableKeyEcho": false}})");
    // The same call now gives the other answer, so readOrca has to look at the file again and not
    // keep its first result.
    EXPECT_FALSE(ScreenReaderKeyEcho::readOrca().says(Key::letter, true));
    // The checks above are EXPECT, which do not return, so this is reached even when one fails. A
    // variable that was not set is removed, since setting it would leave it defined for later
    // tests in the process.
    if (saved)
        setenv("XDG_DATA_HOME", before.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
