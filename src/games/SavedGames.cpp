/*
 * Builds and checks the JSON of saved games and words the sentences about them. validate goes
 * through the envelope first and then hands the state object to the check for expectedKey, which
 * returns the name of the first broken rule, or nothing when all hold. The checks share small
 * readers (integer, words, isWord, isBool) that take the pointer from member and count null as a
 * failure, so a missing key needs no test of its own.
 */
#include "games/SavedGames.h"

#include "data/C.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "speech/CharacterNames.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <set>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace SavedGames {

namespace {

using json = nlohmann::json;
using SafeJSON::member;

// The view returned points at the table's own text, which for the constexpr tables passed here
// lasts as long as the program.
template <class Table>
std::optional<std::string_view> lookup(const Table& table, std::string_view key) {
    for (const auto& [k, v] : table)
        if (k == key)
            return v;
    return std::nullopt;
}

bool isString(const json* value) {
    return value && value->is_string();
}

bool isText(const json* value, std::string_view text) {
    return isString(value) && value->get_ref<const std::string&>() == text;
}

// The one user-perceived character of a text, or none.
std::optional<std::string> singleCharacter(const json* value) {
    if (!isString(value))
        return std::nullopt;
    // Counts characters rather than bytes, so one letter made of several UTF-8 bytes still passes.
    auto pieces = CharacterNames::characters(value->get_ref<const std::string&>());
    if (pieces.size() != 1)
        return std::nullopt;
    return pieces.front();
}

// A letter that changes when upper-cased and not when lower-cased.
bool isLowercaseLetter(const std::string& character) {
    int32_t i = 0;
    UChar32 c = 0;
    // Decodes the first code point; c comes back negative when the bytes are not well-formed
    // UTF-8. The macro reads a byte before it looks at the length, so the text must not be empty.
    U8_NEXT(reinterpret_cast<const uint8_t*>(character.data()), i, static_cast<int32_t>(character.size()), c);
    if (c < 0 || !u_isalpha(c))
        return false;
    // Both halves are needed: "A" fails the first, while a letter of a script without case passes
    // the first and fails the second.
    return Unicode::lower(character) == character && Unicode::upper(character) != character;
}

// Gathered once into a set, so checkCategory can test a whole list of names without going through
// the word data again.
std::set<std::string> categoryNames() {
    std::set<std::string> names;
    for (const auto& category : WordData::shared().categories)
        names.insert(category.name);
    return names;
}

// A key outside the table still gets a name, so path has one to pass on: "speed_spell" gives
// "saved_speed_spell.json".
std::string fileOf(std::string_view key) {
    if (auto name = lookup(fileNames, key))
        return std::string(*name);
    return "saved_" + std::string(key) + ".json";
}

} // namespace

std::string leaveTitle(std::string_view name) {
    return "Leave " + std::string(name) + "?";
}

std::string resumeTitle(std::string_view title) {
    return std::string(title) + ": you have a saved game.";
}

std::string savedMessage(std::string_view name) {
    return "Game saved. Choose " + std::string(name) + " from the Games menu to carry on.";
}

// Fits a file that was moved aside: play starts over. The two messages after it fit a file left in
// place, where the new game goes unsaved.
std::string corruptMessage(std::string_view title) {
    return "Your saved " + std::string(title) +
           " game could not be read, so it cannot be resumed. A copy was kept in your Tarvelo folder. "
           "Starting "
           "a new game.";
}

std::string unreadableMessage(std::string_view title) {
    return "Your saved " + std::string(title) +
           " game could not be opened, so it has been left as it is. This game will not be saved.";
}

std::string newerMessage(std::string_view title) {
    return "Your saved " + std::string(title) +
           " game was made by a newer version of Tarvelo, so it has been left as it is. This game will not "
           "be "
           "saved.";
}

bool saves(std::string_view key) {
    return lookup(fileNames, key).has_value();
}

std::optional<std::string_view> fileName(std::string_view key) {
    return lookup(fileNames, key);
}

std::string title(std::string_view key) {
    return std::string(lookup(titles, key).value_or(key));
}

std::string path(std::string_view key) {
    return Paths::file(fileOf(key));
}

json envelope(std::string_view game, std::string_view difficulty, std::int64_t score, std::int64_t streak,
              const std::map<std::string, std::int64_t>& stats, const json& state) {
    // Walks statsKeys and not the map, so a counter missing from stats is written as 0 and an
    // unknown one is dropped. The object then has exactly the keys validate asks for.
    json counters = json::object();
    for (std::string_view key : statsKeys) {
        auto it = stats.find(std::string(key));
        counters[std::string(key)] = it == stats.end() ? 0 : it->second;
    }
    // Each inner pair begins with a string, which is what makes the library build an object from
    // this list and not an array.
    return json{
        {"format", format},
        {"version", version},
        {"game", game},
        {"saved_at", utcNow()},
        {"app_version", C::appVersion},
        {"difficulty", difficulty},
        {"score", score},
        {"streak", streak},
        {"stats", std::move(counters)},
        {"state", state},
    };
}

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    // Fills the local struct, whereas plain gmtime hands out a shared one that two threads could
    // overwrite.
    gmtime_r(&now, &utc);
    char text[32];
    // A four-digit year makes 20 characters, which fit in the 32. The length returned leaves out
    // the terminator and is 0 if the text did not fit.
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, n);
}

// The order of the rules decides what a save with several faults reports: a file of another game
// with a bad score gives "game", not "score". The state is looked into only after the whole
// envelope has passed.
std::optional<std::string> validate(const json* value, std::string_view expectedKey) {
    if (!value || !value->is_object())
        return "not an object";
    if (!isText(member(value, "format"), format))
        return "format";
    if (!isText(member(value, "game"), expectedKey))
        return "game";
    // Just a lower bound: version 2 passes as well, so a newer save is not told apart here.
    if (!integer(member(value, "version"), 1))
        return "version";
    const json* difficulty = member(value, "difficulty");
    if (!isString(difficulty) || std::find(difficulties.begin(), difficulties.end(),
                                           difficulty->get_ref<const std::string&>()) == difficulties.end())
        return "difficulty";
    // No lower bound, since hints and skips take points away and a score may stand at -25.
    if (!integer(member(value, "score")))
        return "score";
    if (!integer(member(value, "streak"), 0))
        return "streak";
    const json* stats = member(value, "stats");
    if (!stats || !stats->is_object())
        return "stats";
    // Extra counters are tolerated, but a missing, negative or fractional one of these fails the
    // save.
    for (std::string_view key : statsKeys)
        if (!integer(member(stats, key), 0))
            return "stats." + std::string(key);
    if (!isString(member(value, "saved_at")))
        return "saved_at";
    const json* state = member(value, "state");
    if (!state || !state->is_object())
        return "state";
    if (expectedKey == "word_chain")
        return checkWordChain(*state);
    if (expectedKey == "word_scramble")
        return checkWordScramble(*state);
    if (expectedKey == "hangman")
        return checkHangman(*state);
    if (expectedKey == "category")
        return checkCategory(*state);
    // A key with no check of its own fails even when its envelope is right, so adding a game to
    // fileNames is not enough to make its saves valid.
    return "game";
}

std::optional<std::string> checkWordChain(const json& state) {
    const auto chain = words(member(state, "chain"), 1);
    if (!chain)
        return "chain";
    // The set drops duplicates, so a smaller size means a repeat: "cat", "tap", "cat" is three
    // entries but a set of two.
    if (std::set<std::string>(chain->begin(), chain->end()).size() != chain->size())
        return "chain has repeats";
    const auto letter = singleCharacter(member(state, "current_letter"));
    // words has made sure of at least one non-empty word of a to z, so back() exists and its last
    // byte is its last letter. A chain ending in "tiger" needs "r".
    if (!letter || *letter != chain->back().substr(chain->back().size() - 1))
        return "current_letter";
    if (!integer(member(state, "min_word_length"), 1, 20))
        return "min_word_length";
    if (!isBool(member(state, "use_online")))
        return "use_online";
    return std::nullopt;
}

std::optional<std::string> checkWordScramble(const json& state) {
    const auto list = words(member(state, "words"), 1);
    if (!list || list->size() > 50)
        return "words";
    // The upper bound is the last position: with three words 0 to 2 pass, and 3, the index after
    // the last word, does not. The lookup below relies on this.
    const auto index = integer(member(state, "index"), 0, static_cast<std::int64_t>(list->size()) - 1);
    if (!index)
        return "index";
    const json* scrambled = member(state, "scrambled");
    if (!isString(scrambled))
        return "scrambled";
    std::string shown = scrambled->get<std::string>();
    std::string word = (*list)[static_cast<std::size_t>(*index)];
    // Sorting removes the order and keeps the letter counts: "tac" and "cat" both become "act",
    // while "tacc" becomes "acct" and fails.
    std::sort(shown.begin(), shown.end());
    std::sort(word.begin(), word.end());
    if (shown != word)
        return "scrambled";
    // ScrambleGame stops at three hints a word, so a higher count cannot come from play.
    if (!integer(member(state, "hints_used"), 0, 3))
        return "hints_used";
    return std::nullopt;
}

std::optional<std::string> checkHangman(const json& state) {
    if (!isWord(member(state, "word")))
        return "word";
    if (!isString(member(state, "hint")))
        return "hint";
    const json* guessed = member(state, "guessed");
    if (!guessed || !guessed->is_array())
        return "guessed";
    // An empty list passes, as no letter need have been guessed yet. A repeated letter or a
    // lower-case one beyond a to z, such as "é", passes too.
    for (const json& letter : *guessed) {
        const auto character = singleCharacter(&letter);
        if (!character || !isLowercaseLetter(*character))
            return "guessed";
    }
    // Read before lives because it is their upper bound. Lives begin at 1, so a game with none
    // left cannot be resumed.
    const auto maxLives = integer(member(state, "max_lives"), 1, 26);
    if (!maxLives)
        return "max_lives";
    if (!integer(member(state, "lives"), 1, *maxLives))
        return "lives";
    if (!integer(member(state, "words_completed"), 0))
        return "words_completed";
    // A minimum of 0 lets the list be empty, but it must still be there.
    if (!words(member(state, "used_words"), 0))
        return "used_words";
    if (!isBool(member(state, "hint_charged")))
        return "hint_charged";
    if (!isBool(member(state, "between_words")))
        return "between_words";
    return std::nullopt;
}

std::optional<std::string> checkCategory(const json& state) {
    // Read first because it caps rounds_played, as max_hints caps hint_level: with max_hints 2, a
    // level of 3 fails.
    const auto maxRounds = integer(member(state, "max_rounds"), 1, 100);
    if (!maxRounds)
        return "max_rounds";
    if (!integer(member(state, "rounds_played"), 1, *maxRounds))
        return "rounds_played";
    const auto maxHints = integer(member(state, "max_hints"), 0, 3);
    if (!maxHints)
        return "max_hints";
    if (!integer(member(state, "hint_level"), 0, *maxHints))
        return "hint_level";
    // The names come from the word data now loaded, so a save that names a category absent from it
    // is refused.
    const std::set<std::string> names = categoryNames();
    const json* category = member(state, "category");
    if (!isString(category) || !names.count(category->get<std::string>()))
        return "category";
    if (!isWord(member(state, "hint_word")))
        return "hint_word";
    if (!words(member(state, "used_words"), 0))
        return "used_words";
    const json* used = member(state, "used_categories");
    if (!used || !used->is_array())
        return "used_categories";
    for (const json& name : *used)
        if (!name.is_string() || !names.count(name.get<std::string>()))
            return "used_categories";
    return std::nullopt;
}

std::optional<std::int64_t> integer(const json* value, std::optional<std::int64_t> lower,
                                    std::optional<std::int64_t> upper) {
    if (!value)
        return std::nullopt;
    std::int64_t n = 0;
    // This test must come first: is_number_integer is also true for unsigned values, and reading
    // one above the int64 maximum as signed would give a wrong number.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        n = static_cast<std::int64_t>(u);
    } else if (value->is_number_integer()) {
        n = value->get<std::int64_t>();
    } else {
        return std::nullopt;
    }
    if ((lower && n < *lower) || (upper && n > *upper))
        return std::nullopt;
    return n;
}

// Works on bytes, so an accented letter fails because its UTF-8 bytes lie outside a to z. The test
// for empty is needed since all_of is true for an empty range.
bool isPlainWord(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

bool isWord(const json* value) {
    return isString(value) && isPlainWord(value->get_ref<const std::string&>());
}

std::optional<std::vector<std::string>> words(const json* value, std::size_t minimum) {
    // The type is tested before the size because size() answers for other kinds too: a lone string
    // has size 1.
    if (!value || !value->is_array() || value->size() < minimum)
        return std::nullopt;
    std::vector<std::string> out;
    out.reserve(value->size());
    for (const json& element : *value) {
        if (!isWord(&element))
            return std::nullopt;
        out.push_back(element.get<std::string>());
    }
    return out;
}

bool isBool(const json* value) {
    return value && value->is_boolean();
}

std::string grouped(std::int64_t value) {
    // The magnitude as unsigned, so the smallest int64 has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three. In "9214" that is i = 1 with three left, giving "9,214"; i > 0 keeps "214" from
        // opening with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    // The sign joins after grouping, so it is not counted as a digit: -123 gives "-123", not
    // "-,123".
    return value < 0 ? "-" + out : out;
}

// Exactly 1 takes the singular; 0 and -1 take the plural, as in "0 words".
std::string countPhrase(std::int64_t count, std::string_view singular,
                        std::optional<std::string_view> plural) {
    std::string noun =
        count == 1 ? std::string(singular) : (plural ? std::string(*plural) : std::string(singular) + "s");
    return grouped(count) + " " + noun;
}

} // namespace SavedGames
