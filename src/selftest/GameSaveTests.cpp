/*
 * Runs the saved-game suites in a fixed order and holds the save format to its rules. Saves are
 * built by chainSave() through SavedGames::envelope() with fixed numbers, then sent through text
 * and back, so that validation sees the types a loaded file has. The schema suite first checks a
 * good save field by field, then spoils one rule at a time and expects validate() to name the
 * field at fault. The Word Chain suite builds its saves with the same chainSave() and letters().
 */
#include "selftest/GameSaveTests.h"

#include "data/C.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "games/SavedGames.h"
#include "selftest/SelfTester.h"
#include "speech/CharacterNames.h"

#include <set>

namespace GameSaveTests {

namespace {

using json = nlohmann::json;

// Through text and back, so every value has the type a loaded file gives it.
json roundTrip(const json& value) {
    // The types do change on the way: 1234 put in as a signed integer is parsed back as an
    // unsigned one. Text that cannot be parsed gives a null value.
    return SafeJSON::parse(value.dump()).value_or(json());
}

// find() on a JSON value that is not an object returns end(), so a null save gives an empty string
// here too.
std::string text(const json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

void run(SelfTester& t) {
    schema(t);
    slot(t);
    chain(t);
    others(t);
    gate(t);
    menus(t);
}

// words must hold at least one word, since back() of an empty vector is undefined. The change runs
// on the finished envelope, so it can spoil the outer fields as well as the state.
json chainSave(const std::vector<std::string>& words, const std::function<void(json&)>& change) {
    // The letter follows from the last word: apple, egg gives "g". An empty last word gives an
    // empty letter.
    const auto lastLetters = CharacterNames::characters(words.back());
    json state = {
        {"chain", words},
        {"current_letter", lastLetters.empty() ? std::string() : lastLetters.back()},
        {"min_word_length", 3},
        {"use_online", true},
    };
    const std::map<std::string, std::int64_t> stats{{"correct", static_cast<std::int64_t>(words.size())},
                                                    {"wrong", 1},
                                                    {"best_streak", 5},
                                                    {"play_seconds", 60}};
    json save = SavedGames::envelope("word_chain", "medium", 1234, 3, stats, state);
    // The default nullptr makes an empty function, and calling that would throw.
    if (change)
        change(save);
    return save;
}

// Fills the digits from the right and stops when n reaches 0, which leaves the leading letters at
// 'a'. 9213 is 13*676 + 16*26 + 9, so it gives "anqj". From 26^4 = 456,976 on, the higher digits
// are lost and the results repeat; a negative n gives "aaaa".
std::string letters(std::int64_t n) {
    std::string out(4, 'a');
    for (int i = 3; i >= 0 && n > 0; --i, n /= 26)
        out[static_cast<std::size_t>(i)] = static_cast<char>('a' + n % 26);
    return out;
}

std::string scratchSave(SelfTester& t, const std::string& name) {
    return t.scratch("saves-" + name) + "/s.json";
}

void schema(SelfTester& t) {
    t.section("Saved games: files and schema");

    // Key and file name are joined into one string per game, so the comparison covers the pairing
    // and the order as well as the names.
    std::vector<std::string> names;
    for (const auto& [key, file] : SavedGames::fileNames)
        names.push_back(std::string(key) + " " + std::string(file));
    t.equal("file names are the Windows ones", names,
            std::vector<std::string>{"word_chain saved_word_chain.json",
                                     "word_scramble saved_word_scramble.json", "hangman saved_hangman.json",
                                     "category saved_category.json"});
    t.equal("files live in the data folder", SavedGames::path("hangman"), Paths::file("saved_hangman.json"));

    const json base = roundTrip(chainSave({"apple", "egg"}));
    t.equal("format", text(base, "format"), std::string("tarvelo-saved-game"));
    t.equal("version", SavedGames::integer(SafeJSON::member(base, "version")).value_or(0), std::int64_t{1});
    const std::string savedAt = text(base, "saved_at");
    // Ten characters of date, a T, eight of time and the Z make 20; a fraction of a second would
    // make the text longer.
    t.check("saved_at is UTC whole seconds with Z", savedAt.size() == 20 && savedAt.back() == 'Z',
            [&] { return savedAt; });
    std::set<std::string> statsKeys;
    bool allIntegers = true;
    if (const json* stats = SafeJSON::member(base, "stats"); stats && stats->is_object())
        for (const auto& [key, value] : stats->items()) {
            statsKeys.insert(key);
            allIntegers = allIntegers && SavedGames::integer(value).has_value();
        }
    t.equal("stats keys", statsKeys,
            std::set<std::string>{"correct", "wrong", "best_streak", "play_seconds"});
    // With no stats at all the flag would still be true, so the keys must not be empty.
    t.check("stats are integers, never booleans", allIntegers && !statsKeys.empty());
    t.equal("app version", text(base, "app_version"), std::string(C::appVersion));
    // validate() answers with the field at fault; an empty optional means the save is accepted.
    t.equal("a real save validates", SavedGames::validate(base, "word_chain"), std::optional<std::string>());

    // Pairs the path validate() must return with the change that provokes it. A change should
    // break one rule only, or another field may be named first.
    const std::vector<std::pair<std::string, std::function<void(json&)>>> refusals{
        {"format", [](json& s) { s["format"] = "something-else"; }},
        {"game", [](json& s) { s["game"] = "hangman"; }},
        {"difficulty", [](json& s) { s["difficulty"] = "extreme"; }},
        {"score", [](json& s) { s["score"] = "lots"; }},
        {"streak", [](json& s) { s["streak"] = -1; }},
        {"stats.correct", [](json& s) { s["stats"]["correct"] = true; }},
        {"chain", [](json& s) { s["state"]["chain"] = json::array(); }},
        {"chain has repeats",
         [](json& s) {
             // The chain now ends in apple, so the letter is moved to "e" to match; with the old
             // "g" the repeat would not be the only thing wrong.
             s["state"]["chain"] = {"apple", "apple"};
             s["state"]["current_letter"] = "e";
         }},
        {"chain", [](json& s) { s["state"]["chain"] = {"Apple"}; }},
        {"current_letter", [](json& s) { s["state"]["current_letter"] = "q"; }},
    };
    // The change is made before the round trip, so the spoiled value also has the type it would
    // have when read from a file.
    for (const auto& [path, change] : refusals)
        t.equal("validation refuses: " + path,
                SavedGames::validate(roundTrip(chainSave({"apple", "egg"}, change)), "word_chain"),
                std::optional<std::string>(path));

    const json numbers = SafeJSON::parse(R"({"a": 3.5, "b": true, "c": 3})").value_or(json());
    const auto a = SavedGames::integer(SafeJSON::member(numbers, "a"));
    const auto b = SavedGames::integer(SafeJSON::member(numbers, "b"));
    const auto c = SavedGames::integer(SafeJSON::member(numbers, "c"));
    // An empty optional does not equal 3, so a missing c fails too.
    t.check("a float or a boolean is never an integer", !a && !b && c == 3,
            [&] { return SelfTester::plain(a) + ", " + SelfTester::plain(b) + ", " + SelfTester::plain(c); });
    t.equal("thousands separator", SavedGames::countPhrase(9214, "word"), std::string("9,214 words"));
    t.equal("singular", SavedGames::countPhrase(1, "word"), std::string("1 word"));
    t.equal("negative score grouped", SavedGames::grouped(-1234), std::string("-1,234"));
}

} // namespace GameSaveTests
