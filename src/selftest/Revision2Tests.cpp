/*
 * Checks which typed characters the games take and what happens to bad saved games. Characters go
 * through GameEngine::fold first, and the folded results are then fed to a real Hangman game. The
 * save checks drive SaveSlot on a scratch path and look at the files it leaves beside the save.
 * Those steps build on one another's files, so their order matters.
 */
#include "selftest/Revision2Tests.h"

#include "data/Scores.h"
#include "games/GameEngine.h"
#include "games/HangmanGame.h"
#include "games/SaveSlot.h"
#include "selftest/GameSaveTests.h"
#include "selftest/SelfTester.h"

#include <filesystem>

namespace Revision2Tests {

namespace {

using json = nlohmann::json;
using GameSaveTests::exists;
using GameSaveTests::writeBytes;

using GameSaveTests::readText;

// In the table std::nullopt means fold must refuse. Accented letters and the full-width A (U+FF21)
// fold to one plain letter, while ß, æ, ø, the fi ligature (U+FB01) and other scripts are refused.
void folding(SelfTester& t) {
    t.section("Revision 2: what the games accept (1.7)");
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"a", "a"},          {"Z", "z"},          {"é", "e"},          {"Å", "a"},
        {"ç", "c"},          {"\uFF21", "a"},     {"ñ", "n"},          {"ß", std::nullopt},
        {"æ", std::nullopt}, {"ж", std::nullopt}, {"λ", std::nullopt}, {"\uFB01", std::nullopt},
        {"ø", std::nullopt},
    };
    for (const auto& [typed, want] : cases)
        t.equal("fold " + typed + " gives " + (want ? *want : std::string("a refusal")),
                GameEngine::fold(typed), want);
    t.equal("the refusal, verbatim", std::string(GameEngine::lettersOnly),
            std::string("Only the letters A to Z can be typed here."));

    // The single word "elephant" makes E a certain hit, so lives must stay where they started.
    Scores scores;
    auto game =
        std::make_shared<HangmanGame>("medium", scores, std::vector<HangmanWord>{{"elephant", "big"}});
    game->start();
    const std::int64_t lives = game->lives;
    if (auto folded = GameEngine::fold("É"))
        game->guess(*folded);
    t.check("É guesses E in Hangman",
            std::find(game->guessed.begin(), game->guessed.end(), "e") != game->guessed.end() &&
                game->lives == lives);
    // A copy, so the comparison below still sees the guesses as they stood before the refused
    // letter.
    const auto guessed = game->guessed;
    if (auto folded = GameEngine::fold("ж"))
        game->guess(*folded);
    t.check("a refused letter costs no life and is not guessed",
            game->lives == lives && game->guessed == guessed);
}

// Writes a good save, tries to replace it with bad snapshots, then plants bad files and loads
// them.
void saves(SelfTester& t) {
    t.section("Revision 2: saves validated before writing (1.2, 1.4)");
    const std::string path = t.scratch("rev2saves") + "/saved_word_chain.json";
    auto slot = std::make_shared<SaveSlot>("word_chain", path);
    t.check("a valid save is written", slot->save(GameSaveTests::chainSave({"apple", "egg"}), true));
    // The bytes on disk are the reference: a failed save must leave exactly these.
    const auto before = readText(path);
    t.check("an invalid snapshot fails the write", !slot->save(GameSaveTests::chainSave({"café"}), true));
    t.check("it goes to .bad", exists(path + ".bad"));
    t.check("and the last good save is untouched", readText(path) == before);
    // The word "lots" doubles as a marker: finding it in .bad shows this snapshot replaced the
    // café one.
    slot->save(GameSaveTests::chainSave({"zz", "zebra"}, [](json& s) { s["score"] = "lots"; }), true);
    t.check("the newest bad snapshot overwrites .bad",
            readText(path + ".bad").value_or("").find("lots") != std::string::npos);
    t.check("no .tmp left behind", !exists(path + ".tmp"));

    // Clears the .bad left by the failed writes, since the first pass below expects that name and
    // the second expects .bad-2.
    std::error_code ec;
    std::filesystem::remove(path + ".bad", ec);
    for (int pass = 1; pass <= 2; ++pass) {
        // Readable JSON whose current letter "x" does not follow from the words, so the load must
        // say invalid rather than corrupt.
        const json bad =
            GameSaveTests::chainSave({"dog", "cat"}, [](json& s) { s["state"]["current_letter"] = "x"; });
        writeBytes(path, bad.dump());
        // A new SaveSlot each time, so the answer comes from the planted file and not from a slot
        // used earlier.
        const auto loaded = std::make_shared<SaveSlot>("word_chain", path)->load();
        const std::string n = std::to_string(pass);
        t.check("an invalid save loads as invalid (" + n + ")", loaded.status == SaveStatus::invalid);
        t.check("it is moved, never deleted (" + n + ")",
                exists(path + (pass == 1 ? ".bad" : ".bad-2")) && !exists(path));
    }
    // Bytes that are not JSON at all take the other route, with their own status and their own
    // numbered suffix.
    writeBytes(path, "{not json");
    const auto loaded = std::make_shared<SaveSlot>("word_chain", path)->load();
    t.check("unparseable bytes are still corrupt (.corrupt-N)",
            loaded.status == SaveStatus::corrupt && exists(path + ".corrupt-1"));
}

} // namespace

void run(SelfTester& t) {
    folding(t);
    saves(t);
}

} // namespace Revision2Tests
