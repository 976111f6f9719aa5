#pragma once

#include <string>
#include <vector>

// The How to Play page of each game: fixed teaching text with a few live
// values (the word lengths of the built-in lists, the game lengths, the
// category names and the keys bound to the game commands).
namespace HowToPlay {

// The key combinations the key map binds to the game commands, as spelled
// out for the user ("Control+Shift+H"); empty for a command without a key.
struct CommandKeys {
    std::string hint;
    std::string repeat;
    std::string score;
    std::string skip;
    std::string define;
    std::string giveUp;
};

// The page of a game key; any key but the four named ones gives Word Chain's page.
std::vector<std::string> lines(const std::string& key, const CommandKeys& keys);
// "<shortest> to <longest> letters", or "" for no words.
std::string lengths(const std::vector<std::string>& words);

} // namespace HowToPlay
