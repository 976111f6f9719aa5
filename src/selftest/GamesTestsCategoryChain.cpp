// The Category Challenge and Word Chain suites.
#include "data/Scores.h"
#include "data/WordData.h"
#include "games/CategoryGame.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "games/WordChainGame.h"
#include "selftest/GamesTests.h"
#include "selftest/GamesTestsSupport.h"
#include "selftest/SelfTester.h"
#include "selftest/TestHost.h"
#include "speech/ContentFilter.h"

#include <memory>

namespace GamesTests {

using namespace GamesTestsSupport;

// Plays one hard game from the first round to the last, then looks at an easy and a medium one.
// The hard game is a single running story: score, streak, round and used words carry over from one
// check to the next, so a submit() added or moved in the middle changes the numbers expected
// further down. Passing the two categories fixes which ones the first rounds ask for.
void category(SelfTester& t) {
    t.section("Category Challenge");
    Scores scores;
    TestHost host;
    auto game = std::make_shared<CategoryGame>("hard", scores, std::vector<std::string>{"Animals", "Food"});
    // The host has to be in place before start(), because the intro and the first round line are
    // said during start() and the checks read them from the host.
    game->setHost(host);
    game->start();
    t.equal("intro", host.lines.empty() ? std::string() : host.lines.front().text,
            std::string("Category Challenge! Hard difficulty. 8 rounds. Let's go!"));
    t.equal("round line", host.last(),
            std::string("Round 1 of 8. Category: Animals. Name a word that fits."));
    // Three letters give 100 + 3 x 10 = 130. The right answer also moves the game on to round 2,
    // Food, which the next answers are judged against.
    game->submit("cat");
    t.check("in the list: 100 + 10 a letter",
            contains(host.all(), "Correct! cat fits Animals. Plus 130 points."),
            [&] { return lastLines(host, 3); });
    // The category is Food by now, yet the answer is about the repeat: used words are remembered
    // across rounds, and that test comes before the one for the category.
    game->submit("cat");
    t.equal("a word counts once", host.last(), std::string("You already used cat. Try another one!"));
    // Two kinds of miss are told apart here. A real word that the Food list lacks leaves the
    // streak at 1, while zzqx, which is no word at all, sets it to 0. Both leave the round open,
    // so Food can still be answered below.
    game->submit("obfuscate");
    t.equal("a real word not on the list keeps the streak", host.last(),
            std::string("I don't have obfuscate on my list for Food. Try another one!"));
    t.equal("streak kept", scores.currentStreak, std::int64_t{1});
    game->submit("zzqx");
    t.equal("not a word", host.last(), std::string("zzqx doesn't fit Food. Try again!"));
    t.equal("streak broken", scores.currentStreak, std::int64_t{0});
    // The starting letter depends on the answer the game picks, so only the fixed beginning of the
    // line is compared.
    game->hint();
    t.check("hint 1", startsWith(host.last(), "Hint 1: One answer starts with "),
            [&] { return host.last(); });
    game->hint();
    t.equal("hard has one hint", host.last(), std::string("No more hints available!"));
    // Five letters give 100 + 5 x 10 = 150 in full. The hint's 25 points were taken when it was
    // asked for, so the total is 130 - 25 + 150 = 255, and the refused second hint cost nothing.
    game->submit("apple");
    t.check("the hint is not charged again",
            contains(host.all(), "Correct! apple fits Food. Plus 150 points."),
            [&] { return lastLines(host, 3); });
    t.equal("score: 130 - 25 + 150", scores.currentScore, std::int64_t{255});
    // The block list comes from the word data and may be empty, in which case there is no word to
    // try and the check is left out.
    if (const auto& blocked = WordData::shared().wholeWordBlock; !blocked.empty()) {
        // Compared with the count just before the refusal, because earlier answers in this same
        // game have already been judged.
        const int wrongBefore = game->wrongCount;
        game->submit(*blocked.begin());
        t.check("an inappropriate word is refused without a penalty",
                host.last() == ContentFilter::gameRefusal && game->wrongCount == wrongBefore,
                [&] { return host.last(); });
    }
    game->skip();
    t.check("skip names an answer", anyStartsWith(host, "Skipped. One answer was "));
    // The bound of 20 is well above the 8 rounds, so a game that never sets finished makes the
    // check below fail instead of hanging the whole run.
    for (int guard = 0; guard < 20 && !game->finished; ++guard)
        game->skip();
    t.check("ends after 8 rounds", startsWith(host.last(), "Game over!") && game->round == 8,
            [&] { return host.last() + " (round " + std::to_string(game->round) + ")"; });

    Scores easyScores;
    // Never started and given no host: the limits can be read as soon as the game is constructed.
    auto easy = std::make_shared<CategoryGame>("easy", easyScores);
    t.equal("easy: 12 rounds, 3 hints", std::vector<std::int64_t>{easy->maxRounds, easy->maxHints},
            std::vector<std::int64_t>{12, 3});

    Scores thirdScores;
    TestHost third;
    auto medium = std::make_shared<CategoryGame>("medium", thirdScores, std::vector<std::string>{"Animals"});
    medium->setHost(third);
    medium->start();
    // The kinds of hint come in a fixed order, so the first two must be used up to reach the
    // pattern.
    medium->hint();
    medium->hint();
    medium->hint();
    // An underscore must not reach the spoken line. The word blank is demanded only for a hint
    // word of three letters or more, since a shorter one may have no hidden letter to speak.
    t.check("hint 3 pattern says blank",
            startsWith(third.last(), "Hint 3: Pattern is ") && third.last().find('_') == std::string::npos &&
                (medium->hintWord.size() < 3 || third.last().find("blank") != std::string::npos),
            [&] { return third.last(); });
    // This game is left unfinished, so its slot is emptied by hand to keep a half-played game from
    // staying behind.
    medium->slot().discard();
}

// Plays an easy chain from c to its end, then a short hard one. Each accepted word sets the letter
// for the next, so the words form one sequence: cat, tiger, rabbit, toad, dog, goat. Changing one
// of them also changes the letters, points, chain length and closing line expected later.
void wordChain(SelfTester& t) {
    t.section("Word Chain");
    // The slot is found by its key alone, so a chain saved earlier would be seen by the exists()
    // checks below. Emptying it first makes them speak of this game.
    std::make_shared<SaveSlot>("word_chain")->discard();
    Scores scores;
    TestHost host;
    // The starting letter is passed in, because the answers below only fit a chain that begins
    // with c.
    auto game = std::make_shared<WordChainGame>("easy", scores, 'c');
    game->setHost(host);
    game->start();
    t.equal("intro", host.last(),
            std::string("Word Chain! Easy difficulty. Offline word list. Starting letter: C. Go!"));
    // These three are refused at different steps: nothing typed, too few letters, wrong first
    // letter. None of them joins the chain, so cat is still its first word.
    game->submit("");
    t.equal("empty", host.last(), std::string("Type a word starting with C."));
    game->submit("ca");
    t.equal("too short", host.last(), std::string("Word must be at least 3 letters."));
    game->submit("dog");
    t.equal("wrong letter", host.last(), std::string("Word must start with C."));
    game->submit("cat");
    t.equal("accepted: 10 x 3 + 5 x 1", host.last(),
            std::string("cat! Chain length: 1. Plus 35 points. Next letter: T."));
    // Five letters at position 2 give 5 x 10 + 2 x 5 = 60, and the factor 1.1 makes it 66.
    game->submit("tiger");
    t.equal("second: (50 + 10) x 1.1", host.last(),
            std::string("tiger! Chain length: 2. Plus 66 points. Next letter: R."));
    // From r: rabbit leads to t, toad to d and dog to g. That brings the chain to five words.
    for (const char* word : {"rabbit", "toad", "dog"})
        game->submit(word);
    t.check("five words plays chain_5", contains(host.sounds, "chain_5"));
    // goat fits the g left by dog and leads back to t, so tiger has the right first letter and can
    // only be refused as a repeat.
    game->submit("goat");
    game->submit("tiger");
    t.equal("no repeats", host.last(), std::string("You already used that word!"));
    // Starts with t and is long enough, so it gets past the other refusals and is judged as a
    // word.
    game->submit("tqzx");
    t.equal("not a word, offline", host.last(), std::string("I don't recognize that word."));
    // Flushed first, so that a save still waiting to be written is finished before exists() looks
    // for it.
    game->slot().flush(SavedGames::flushTimeout);
    t.check("saved after every accepted word", game->slot().exists());
    game->define();
    const auto all = host.all();
    // The lookup line must come second to last, directly before the result. The size is tested
    // first because all.size() - 2 would wrap around on a shorter list.
    t.check("define the last word, through the word service",
            all.size() >= 2 && all[all.size() - 2] == "Looking up goat..." &&
                host.last().find("HTTP") == std::string::npos,
            [&] { return host.last(); });
    game->repeatPrompt();
    t.equal("repeat", host.last(), std::string("Current letter: T. Chain length: 6."));
    // Takes the first blocked word that starts with t and has at least three letters, as any other
    // would be turned away for its letter or length instead. If the list has none, this check does
    // not run.
    for (const std::string& word : WordData::shared().wholeWordBlock)
        if (word.size() >= 3 && word[0] == 't') {
            const int wrongBefore = game->wrongCount;
            game->submit(word);
            t.check("an inappropriate word does not break the chain",
                    host.last() == ContentFilter::gameRefusal && game->wrongCount == wrongBefore &&
                        game->chainLength() == 6,
                    [&] { return host.last(); });
            break;
        }
    // The closing line names the first five words and counts the rest: 6 - 5 = 1 more.
    game->endNow();
    t.check(
        "end line previews the chain",
        startsWith(host.last(),
                   "Game over! Chain of 6 words. Your chain: cat, tiger, rabbit, toad, dog... and 1 more. "),
        [&] { return host.last(); });
    // Either sound may end the game, depending on whether the score is a high score, so the two
    // are counted together and must add up to one.
    t.equal("game over played once",
            std::count_if(host.sounds.begin(), host.sounds.end(),
                          [](const std::string& s) { return s == "game_over" || s == "high_score"; }),
            std::ptrdiff_t{1});
    t.check("the save is gone after the game", !game->slot().exists());

    Scores hardScores;
    TestHost second;
    auto hard = std::make_shared<WordChainGame>("hard", hardScores, 'q');
    hard->setHost(second);
    hard->start();
    t.check("hard is online with 4 letters", hard->online && hard->minLength == 4);
    // Fits q and the minimum of four letters, so the refusal comes from the failed lookup.
    hard->submit("qzzzk");
    t.check(
        "network failure does not count as wrong",
        second.last() ==
                "I can't reach the dictionary and that word isn't in the offline list. Try another word." &&
            hard->wrongCount == 0,
        [&] { return second.last(); });
    // The length of 1 also shows that the word refused before it was not added to the chain.
    hard->submit("quiz");
    t.check("a word the list knows needs no request", startsWith(second.last(), "quiz! Chain length: 1."),
            [&] { return second.last(); });
    // The accepted word left a chain in progress, and this game is not ended, so its slot is
    // emptied here.
    hard->slot().discard();
}

} // namespace GamesTests
