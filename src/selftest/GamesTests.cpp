/*
 * Plays whole games of Word Scramble, Hangman and Speed Spell against a TestHost, which records
 * the spoken lines, sounds and results that the checks read. Word lists are fixed, so scores and
 * sentences can be worked out in advance, and the calls build on the state left by earlier ones;
 * moving or removing a step can change later totals. Time in Speed Spell is the host's clock, set
 * by hand, so seconds pass without waiting. run() calls these suites in turn with the other game
 * tests, passing the same tester to each.
 */
#include "selftest/GamesTests.h"

#include "data/Scores.h"
#include "games/HangmanGame.h"
#include "games/ScrambleGame.h"
#include "games/SpeedSpellGame.h"
#include "selftest/GameSaveTests.h"
#include "selftest/GamesTestsSupport.h"
#include "selftest/ReviewFixTests.h"
#include "selftest/Revision2Tests.h"
#include "selftest/SelfTester.h"
#include "selftest/TestHost.h"
#include "speech/Spelling.h"

#include <cmath>
#include <memory>

namespace GamesTests {

using namespace GamesTestsSupport;

void run(SelfTester& t) {
    scramble(t);
    hangman(t);
    speedSpell(t);
    category(t);
    wordChain(t);
    GameSaveTests::run(t);
    screens(t);
    ReviewFixTests::run(t);
    Revision2Tests::run(t);
}

namespace {

// Gives an empty string when nothing was spoken, so the comparison fails in the report instead of
// reading the front of an empty list.
std::string first(const TestHost& host) {
    return host.lines.empty() ? std::string() : host.lines.front().text;
}

std::vector<std::string> reportedTexts(const TestHost& host) {
    std::vector<std::string> out;
    for (const auto& r : host.reported)
        out.push_back(r.word + ":" + (r.correct ? "true" : "false"));
    return out;
}

} // namespace

void scramble(SelfTester& t) {
    t.section("Word Scramble");
    Scores scores;
    TestHost host;
    auto game =
        std::make_shared<ScrambleGame>("medium", scores, std::vector<std::string>{"listen", "planet", "cat"});
    game->setHost(host);
    game->start();
    t.equal("intro", first(host), std::string("Word Scramble! Medium difficulty. 3 words. Let's go!"));
    t.check("first word queued, letters spelled upper case",
            startsWith(host.last(), "Word 1 of 3. The letters are: ") && !host.lines.back().interrupt &&
                host.last().find(", ") != std::string::npos,
            [&] { return host.last(); });
    t.equal("game music", host.music.value_or(""), std::string("scramble_music"));
    game->submit("");
    t.equal("empty answer", host.last(), std::string("Type your answer first."));
    game->submit("xyz");
    t.check("wrong answer re-reads the letters",
            startsWith(host.last(), "Not quite. Try again. The letters are: ") && !host.sounds.empty() &&
                host.sounds.back() == "wrong",
            [&] { return host.last(); });
    // enlist uses the same six letters as listen. It earns the full 100 points, yet the word later
    // reported to the host is listen.
    game->submit("enlist");
    t.check("an anagram from the big list counts",
            contains(host.all(), "Correct! enlist works too - I had listen. Plus 100 points."),
            [&] { return lastLines(host, 3); });
    // The word is now planet, so the hints give P, then T, then P, four blanks and T. The third
    // leaves 0, and the fourth call must not charge: 100 - 3 x 25 = 25.
    game->hint();
    t.equal("hint 1", host.last(),
            std::string("Hint: The word starts with the letter P. 2 hints remaining."));
    game->hint();
    t.equal("hint 2, singular", host.last(),
            std::string("Hint: The word ends with the letter T. 1 hint remaining."));
    game->hint();
    t.equal("hint 3 says blank", host.last(),
            std::string("Hint: 6 letters. P, blank, blank, blank, blank, T. 0 hints remaining."));
    game->hint();
    t.equal("no more hints, free", host.last(), std::string("No more hints available."));
    t.equal("three hints cost 75", scores.currentScore, std::int64_t{25});
    // The second right answer running earns 110 rather than 100, and the hints in between do not
    // break the streak: 25 + 110 = 135, then the skip takes it to 85.
    game->submit("planet");
    t.check("streak multiplier on the second right answer",
            contains(host.all(), "Correct! Plus 110 points. 2 in a row!"),
            [&] { return lastLines(host, 3); });
    t.equal("score after word 2", scores.currentScore, std::int64_t{135});
    game->skip();
    t.check("skip costs 50, names the word and spells it",
            contains(host.all(), "Skipped. The word was cat, spelled C,, A,, T."),
            [&] { return lastLines(host, 3); });
    t.equal("score after skip", scores.currentScore, std::int64_t{85});
    t.check("game over, a first game is a record",
            host.last() == "Game over! New high score: 85 points!" && !host.lines.back().interrupt,
            [&] { return host.last(); });
    t.check("ended once and reported to the host", host.ended && game->finished);
    t.equal("words reported", reportedTexts(host),
            std::vector<std::string>{"listen:true", "planet:true", "cat:false"});
    t.equal("right and wrong counted", std::vector<int>{game->correctCount, game->wrongCount},
            std::vector<int>{2, 2});

    // Shares the first game's Scores, where 85 is already recorded, so this game's 75 must rank
    // second. With a fresh Scores it would be a record.
    TestHost second;
    auto again = std::make_shared<ScrambleGame>("easy", scores, std::vector<std::string>{"cat"});
    again->setHost(second);
    again->start();
    again->hint();
    again->submit("cat");
    t.equal("second game: top ten, not a record", second.last(),
            std::string("Game over! Your score: 75 points. You made the top ten, number 2."));
    // The game is over already; a second ending would speak another "Game over" line, which the
    // count below would catch.
    again->endNow();
    const auto all = second.all();
    t.equal("ending twice does nothing",
            std::count_if(all.begin(), all.end(),
                          [](const std::string& l) { return startsWith(l, "Game over"); }),
            std::ptrdiff_t{1});
}

void hangman(SelfTester& t) {
    t.section("Hangman");
    Scores scores;
    TestHost host;
    auto game = std::make_shared<HangmanGame>(
        "easy", scores, std::vector<HangmanWord>{{"cat", "A pet that meows"}, {"dog", "Barks"}});
    game->setHost(host);
    game->start();
    t.equal("intro", first(host), std::string("Hangman! Easy difficulty. 8 lives per word. Let's go!"));
    t.equal("new word says blank", host.last(),
            std::string("New word! 3 letters: blank blank blank. You have 8 lives."));
    game->guess("a");
    t.equal("a hit", host.last(), std::string("Yes! A is in the word."));
    game->guess("A");
    t.equal("a repeat costs nothing", host.last(), std::string("You already guessed A."));
    game->guess("z");
    t.equal("a miss", host.last(), std::string("No Z. 7 lives remaining."));
    // The second call repeats the text free of charge: 50 points go once, which takes the score
    // below zero.
    game->hint();
    game->hint();
    t.equal("hint", host.last(), std::string("Hint: A pet that meows"));
    t.equal("hint charged once", scores.currentScore, std::int64_t{-50});
    game->repeatPrompt();
    t.equal("progress, upper case, blank", host.last(),
            std::string("Word: blank A blank. Lives: 7. Guessed letters: A, Z."));
    // These complete cat with 7 lives left: 50 x 3 + 25 x 7 = 325, which after the 50-point hint
    // leaves the 275 announced at the end.
    game->guess("c");
    game->guess("t");
    t.check("word won: 50 x 3 + 25 x 7",
            contains(host.all(), "You got it! The word was cat. Plus 325 points with 7 lives bonus!"),
            [&] { return lastLines(host, 3); });
    t.equal("then asks, queued", host.last(),
            std::string("Ready for the next word? Press Enter to continue or Escape to quit."));
    // The game is waiting for Enter, so this must not count as a guess; returnPressed then brings
    // the next word.
    game->guess("q");
    t.check("letters ignored while waiting", startsWith(host.last(), "Ready"), [&] { return host.last(); });
    game->returnPressed("");
    // Eight letters, none of them in dog, use up the 8 lives of the new word. The z missed in the
    // first word costs a life again, so guesses do not carry over.
    for (char c : std::string("xyzqwvuj"))
        game->guess(std::string(1, c));
    t.check("out of lives, the word spelled",
            contains(host.all(), "Out of lives! The word was dog, spelled D,, O,, G. You completed 1 word."),
            [&] { return lastLines(host, 3); });
    t.equal("end line", host.last(), std::string("Game over! 1 word completed. New high score: 275 points!"));
    t.equal("reported", reportedTexts(host), std::vector<std::string>{"cat:true", "dog:false"});

    Scores fresh;
    auto hard = std::make_shared<HangmanGame>("hard", fresh, std::vector<HangmanWord>{{"a", ""}});
    t.equal("hard has 4 lives", hard->maxLives, std::int64_t{4});
}

void speedSpell(SelfTester& t) {
    t.section("Speed Spell");
    Scores scores;
    TestHost host;
    auto game = std::make_shared<SpeedSpellGame>("medium", scores, std::vector<std::string>{"cat", "dog"});
    game->setHost(host);
    game->start();
    const auto all = host.all();
    t.equal("intro", first(host),
            std::string("Speed Spell! Medium difficulty. 10 seconds per word. Get ready!"));
    // Needs five lines, the intro and four counts, before taking the range; a shorter list gives
    // an empty one and a plain failure.
    t.equal("countdown",
            all.size() >= 5 ? std::vector<std::string>(all.begin() + 1, all.begin() + 5)
                            : std::vector<std::string>{},
            std::vector<std::string>{"3", "2", "1", "Go!"});
    std::vector<std::string> countdownSounds;
    for (const auto& s : host.sounds)
        if (startsWith(s, "countdown"))
            countdownSounds.push_back(s);
    t.equal("countdown sounds", countdownSounds,
            std::vector<std::string>{"countdown", "countdown", "countdown", "countdown_go"});
    t.equal("first word queued", host.last(), std::string("Word 1: cat"));
    // startTime is set ahead of the current clock, so the player loses no time while the word is
    // being spoken. The tolerance allows for rounding in doubles.
    t.check("the clock starts after the prompt is spoken",
            std::abs(game->startTime - (host.clock + 1.8 + 0.55)) < 0.0001,
            [&] { return SelfTester::plain(game->startTime); });
    host.clock = game->startTime + 1.0;
    game->submit("cat");
    t.check("fast answer: 50+30 base, 180 bonus",
            contains(host.all(), "Lightning fast! Correct! 1.0 seconds. Plus 260 points."),
            [&] { return lastLines(host, 2); });
    // Read again because the right answer has moved on to dog with a new startTime. With 10
    // seconds a word, 5.5 leaves 4.5, 8.1 leaves 1.9 and 10.01 is past the limit; tick() does the
    // noticing, so each clock change needs a call.
    const double g = game->startTime;
    host.clock = g + 5.5;
    game->tick();
    t.check("5 second warning queued", host.said("5 seconds") && contains(host.sounds, "time_warning"));
    host.clock = g + 8.1;
    game->tick();
    t.check("2 second warning", host.said("2 seconds") && contains(host.sounds, "time_critical"));
    host.clock = g + 10.01;
    game->tick();
    t.check("time's up names the word and spells it",
            host.said("Time's up! The word was dog, spelled D,, O,, G."), [&] { return lastLines(host, 3); });
    t.check("game over after the last word", game->finished && startsWith(host.last(), "Game over!"),
            [&] { return host.last(); });

    Scores otherScores;
    TestHost other;
    auto hard = std::make_shared<SpeedSpellGame>("hard", otherScores, std::vector<std::string>{"cat"});
    hard->setHost(other);
    hard->start();
    // Two seconds are used, then the clock runs 60 more while paused; elapsed() must still say 2,
    // not 62.
    other.clock = hard->startTime + 2;
    hard->pause();
    other.clock += 60;
    hard->resume();
    t.check("a pause does not use time", std::abs(hard->elapsed() - 2) < 0.001,
            [&] { return SelfTester::plain(hard->elapsed()); });
    // Taking 3 seconds off the 2 used would give less than zero, so the check accepts zero or
    // anything below.
    hard->addTime(3);
    t.check("a global answer adds its length", hard->elapsed() < 0.0001,
            [&] { return SelfTester::plain(hard->elapsed()); });
    hard->repeatPrompt();
    // The first repeat may move startTime, so it is read only after that; the second must leave it
    // exactly as it was.
    const double afterFirst = hard->startTime;
    hard->repeatPrompt();
    t.check("repeat credits time once a word", hard->startTime == afterFirst);
    t.check("British spelling accepted", Spelling::matches("colour", "color"));
    // Puts the answer inside the time allowed, so the miss comes from the spelling. It is the only
    // word, and one wrong try ends the game.
    other.clock = hard->startTime + 1;
    hard->submit("kat");
    t.check("one try a word; both spellings are spelled out",
            other.said("Not quite! You typed kat, spelled K,, A,, T. The word was cat, spelled C,, A,, T.") &&
                hard->finished,
            [&] { return lastLines(other, 2); });
}

} // namespace GamesTests
