/*
 * Plays short games against recording hosts and checks what they say, count and save in particular
 * situations: a dialog over a countdown, letters outside a to z, a resumed game, the prompt
 * between words, and the wording of ones. The countdown needs a host with queued timers, while the
 * other suites use the plain test host or a real game screen. Save slots are found by game key and
 * the App's session and scores are shared, so a suite empties a slot before relying on it and ends
 * or discards games that could leave a save. Within a suite the steps build on one another and
 * must keep their order.
 */
#include "selftest/ReviewFixTests.h"

#include "app/App.h"
#include "data/SafeJSON.h"
#include "data/Scores.h"
#include "games/GameLauncher.h"
#include "games/GameScreen.h"
#include "games/HangmanGame.h"
#include "games/ProgressScreens.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "games/ScrambleGame.h"
#include "games/SpeedSpellGame.h"
#include "games/WordChainGame.h"
#include "selftest/GamesTestsSupport.h"
#include "selftest/QueuedTimerHost.h"
#include "selftest/SelfTester.h"
#include "selftest/TestHost.h"
#include "ui/ListScreen.h"

#include <cmath>

namespace ReviewFixTests {

using namespace GamesTestsSupport;

namespace {

using json = nlohmann::json;

// Looks at everything the host was told so far, not just the last line. Negated, it shows that
// something has not been said up to this point.
bool anyLine(const TestHost& host, const std::function<bool(const std::string&)>& test) {
    const auto all = host.all();
    return std::any_of(all.begin(), all.end(), test);
}

// Loads through a new slot object for the same key, so the result comes from what was stored and
// not from anything the game's own slot still holds.
SaveSlot::Loaded loadSave(const std::string& key) {
    return std::make_shared<SaveSlot>(key)->load();
}

} // namespace

void run(SelfTester& t) {
    countdown(t);
    plainLetters(t);
    resumeClock(t);
    hangman(t);
    wording(t);
}

// Follows one game through its countdown and into the first word, pausing at three points. The
// expected order is 3, 2, 1, Go!, Word 1, and time moves only in advance(), so each check knows
// exactly which step was reached.
void countdown(SelfTester& t) {
    t.section("Review: Speed Spell pauses behind a dialog (4)");
    Scores scores;
    QueuedTimerHost host;
    auto game = std::make_shared<SpeedSpellGame>("medium", scores, std::vector<std::string>{"cat", "dog"});
    game->setHost(host);
    game->start();
    t.check("the intro is said",
            host.said("Speed Spell! Medium difficulty. 10 seconds per word. Get ready!"));
    game->pause();
    // Thirty seconds is longer than the countdown and the 10 seconds for a word together, so a
    // timer that ignored the pause would have shown itself in the lines checked next.
    host.advance(30);
    t.check("the countdown waits behind the dialog",
            !host.said("3") && !host.said("Go!") && !game->timerRunning);
    t.check("no word is spoken or timed out behind it", !anyLine(host, [](const std::string& l) {
                return startsWith(l, "Word 1") || startsWith(l, "Time's up");
            }));
    // Asking for a repeat must not give the word away before the countdown has reached it.
    game->repeatPrompt();
    t.check("Option+R during the countdown does not say the word early", !host.said("cat"));
    // During the countdown this goes on with the number that was due, here 3. The "Spell:" line
    // belongs to a word that is already running, as seen at the end of this suite.
    game->continueAfterCancel();
    t.check("No resumes the countdown where it was",
            host.last() == "3" &&
                !anyLine(host, [](const std::string& l) { return startsWith(l, "Spell:"); }),
            [&] { return host.last(); });
    // advance() also runs a timer that is due exactly at its target, so a step as long as the
    // delay is enough.
    host.advance(0.8);
    t.equal("then 2", host.last(), std::string("2"));
    game->pause();
    host.advance(20);
    t.check("paused again between 2 and 1", host.last() == "2" && !game->timerRunning,
            [&] { return host.last(); });
    // The second pause ends through resume() instead of continueAfterCancel(), so both ways back
    // into the countdown are covered. The 2 was already said, so the next thing heard is 1.
    game->resume();
    t.equal("resume says 1", host.last(), std::string("1"));
    host.advance(0.8);
    t.equal("Go!", host.last(), std::string("Go!"));
    host.advance(0.3);
    // The word must not be marked as interrupting, so that it is spoken after "Go!" instead of
    // cutting it off.
    t.check("then word 1, queued, with the clock running",
            host.last() == "Word 1: cat" && !host.lines.back().interrupt && game->timerRunning,
            [&] { return host.last(); });
    host.advance(2);
    // The time left is noted after two seconds of play and compared with itself later, so the
    // checks do not depend on its exact value. The 60 seconds that follow exceed the 10 for a
    // word, and a clock still running would have ended it.
    const double noted = game->remaining();
    game->pause();
    host.advance(60);
    t.check("the clock stops while paused",
            std::abs(game->remaining() - noted) < 0.001 &&
                !anyLine(host, [](const std::string& l) { return startsWith(l, "Time's up"); }),
            [&] { return SelfTester::plain(game->remaining()); });
    // Going back to a running word repeats it and must not take or give time. The small tolerance
    // allows for rounding in the floating-point clock.
    game->continueAfterCancel();
    t.check("No during a word says Spell",
            host.last() == "Spell: cat" && std::abs(game->remaining() - noted) < 0.001,
            [&] { return host.last(); });
    game->repeatPrompt();
    t.equal("Option+R while the word runs repeats it", host.last(), std::string("cat"));
}

// Checks the letter rule on its own and then in three games. A refused answer must cost nothing:
// no wrong answer, no place in the chain, no lost life. The two games that are saved are also
// loaded back, to show that what got through makes a good save.
void plainLetters(SelfTester& t) {
    t.section("Review: only a to z reaches a game or a save (7)");
    // Each refused sample breaks the rule in its own way: an accent, a space, a full stop, a
    // capital, another script, and no letters at all. Capitals fail here because the test expects
    // lower case, although Hangman below accepts C as c.
    t.check("isPlainWord", GameEngine::isPlainWord("cat") && !GameEngine::isPlainWord("café") &&
                               !GameEngine::isPlainWord("ice cream") && !GameEngine::isPlainWord("cat.") &&
                               !GameEngine::isPlainWord("Cat") && !GameEngine::isPlainWord("שלום") &&
                               !GameEngine::isPlainWord(""));
    const std::string lettersOnly(GameEngine::lettersOnly);

    std::make_shared<SaveSlot>("word_chain")->discard();
    {
        Scores scores;
        TestHost host;
        host.forceValid = true;
        auto chain = std::make_shared<WordChainGame>("medium", scores, 'c');
        chain->setHost(host);
        chain->start();
        // The word starts with the right letter and is long enough, so the accent is what gets it
        // refused.
        chain->submit("café");
        t.equal("Word Chain refuses café plainly", host.last(), lettersOnly);
        t.check("not a wrong answer, nothing in the chain", chain->wrongCount == 0 && chain->chain.empty() &&
                                                                !host.sounds.empty() &&
                                                                host.sounds.back() == "menu_back");
        // This starts with i while the chain waits for c, yet the answer is about letters: the a
        // to z test comes before the one for the starting letter.
        chain->submit("ice cream");
        t.check("a space is refused too", host.last() == lettersOnly && chain->chain.empty());
        chain->submit("cat");
        // Flushed so that the save is written before it is read back through another slot.
        chain->slot().flush(5);
        const auto loaded = loadSave("word_chain");
        // Without data there is nothing to point at and state stays null. The status is compared
        // first below, so a load that is not ok ends the check before state is used.
        const json* state = loaded.data ? SafeJSON::member(*loaded.data, "state") : nullptr;
        t.check("an a-z chain saves and loads back as ok",
                loaded.status == SaveStatus::ok && SafeJSON::stringList(SafeJSON::member(state, "chain")) ==
                                                       std::vector<std::string>{"cat"});
        chain->endNow();
    }
    {
        Scores scores;
        TestHost host;
        auto scramble = std::make_shared<ScrambleGame>("easy", scores, std::vector<std::string>{"cat"});
        scramble->setHost(host);
        scramble->start();
        // Differs from the answer cat only by the accent. It is turned away with the letters
        // message and is not counted as a wrong answer.
        scramble->submit("cät");
        t.check("Scramble refuses an accented answer, not wrong",
                host.last() == lettersOnly && scramble->wrongCount == 0, [&] { return host.last(); });
        scramble->endNow();
    }
    std::make_shared<SaveSlot>("hangman")->discard();
    {
        Scores scores;
        TestHost host;
        auto hangman = std::make_shared<HangmanGame>("easy", scores, std::vector<HangmanWord>{{"cat", "x"}});
        hangman->setHost(host);
        hangman->start();
        // The three guesses must pass in silence, so the number of lines is noted and has to be
        // the same afterwards. No guess is recorded and all 8 lives of an easy game remain.
        const std::size_t linesBefore = host.lines.size();
        for (const char* letter : {"é", "ש", "1"})
            hangman->guess(letter);
        t.check("Hangman ignores a letter outside a to z",
                hangman->guessed.empty() && host.lines.size() == linesBefore && hangman->lives == 8);
        // The guess is put into lower case before it is recorded, so the list holds c, and the
        // stored game loads with status ok.
        hangman->guess("C");
        hangman->slot().flush(5);
        const auto loaded = loadSave("hangman");
        t.check("a capital is the same letter, and the save is good",
                hangman->guessed == std::vector<std::string>{"c"} && loaded.status == SaveStatus::ok);
        hangman->endNow();
    }
}

// Restores the same hand-made save into three engines: one on a real screen, one on a test host
// whose clock can be moved, and one with its wrong answers changed.
void resumeClock(SelfTester& t) {
    t.section("Review: a resumed game's play_seconds (21)");
    // Stands for a chain with one word, cat, so the next letter is t, with one right answer, none
    // wrong and 60 seconds played.
    const json save = SavedGames::envelope(
        "word_chain", "easy", 50, 1, {{"correct", 1}, {"wrong", 0}, {"best_streak", 1}, {"play_seconds", 60}},
        {{"chain", {"cat"}}, {"current_letter", "t"}, {"min_word_length", 3}, {"use_online", false}});
    // The screen has to become the engine's host before restore(). Play time is measured on the
    // host's clock, so a restore without it would start counting from a different clock.
    auto engine = GameLauncher::make("word_chain", "easy");
    auto screen = std::make_shared<GameScreen>(engine);
    t.check("the screen is the engine's host before the save is restored",
            engine->currentHost() == static_cast<GameHost*>(screen.get()));
    engine->restore(save);
    const auto seconds = engine->statsNow()["play_seconds"];
    // The saved 60 seconds must be carried over. The two seconds above that leave room for time
    // that really passes while the test runs.
    t.check("play_seconds carries on from the save, not from the computer's uptime (" +
                std::to_string(seconds) + ")",
            seconds >= 60 && seconds <= 62);

    Scores scores;
    TestHost host;
    auto chain = std::make_shared<WordChainGame>("easy", scores);
    chain->setHost(host);
    chain->restore(save);
    // This clock moves only when told to, so the sum is exact: 60 saved + 25 passed = 85.
    host.clock += 25;
    t.equal("time after resuming is added", chain->statsNow()["play_seconds"], std::int64_t{85});

    // Judged when it ends, a resumed game is judged whole: a miss made before
    // it was saved keeps it from being a perfect game.
    json missed = save;
    // Changes a copy, so the save itself keeps its zero wrong answers.
    missed["stats"]["wrong"] = 2;
    auto resumed = std::make_shared<WordChainGame>("easy", scores);
    resumed->setHost(host);
    resumed->restore(missed);
    // One more right answer after resuming gives 1 saved + 1 new = 2 right. The wrong ones are 2
    // saved + 0 new = 2, while wrongCount covers only the part since resuming and stays 0.
    scores.correctAnswer(10);
    const auto answers = resumed->answersInWholeGame();
    const auto right = answers.first;
    const auto wrong = answers.second;
    t.check("a resumed game's answers count those made before it was saved",
            right == 2 && wrong == 2 && resumed->wrongCount == 0,
            [&] { return std::to_string(right) + " right, " + std::to_string(wrong) + " wrong"; });
    // The slot pointer may be null, so it is tested first. Discarding keeps the restored chain
    // from being found as a saved game later.
    if (engine->saveSlot)
        engine->saveSlot->discard();
    screen->didClose();
}

// The single word ox is complete after two guesses, which brings the game to the prompt before the
// next word with no luck involved.
void hangman(SelfTester& t) {
    t.section("Review: Hangman at the next-word prompt (20, 24)");
    Scores scores;
    TestHost host;
    auto game = std::make_shared<HangmanGame>("easy", scores,
                                              std::vector<HangmanWord>{{"ox", "A strong farm animal"}});
    game->setHost(host);
    game->start();
    game->guess("o");
    game->guess("x");
    t.check("at the next-word prompt", game->waitingForNext);
    // Noted after the word was solved, so its points are already included and a charge for the
    // hint would be the only difference.
    const std::int64_t before = scores.currentScore;
    game->hint();
    t.equal("a hint there costs nothing", scores.currentScore, before);
    t.equal("and repeats the prompt, word for word", host.last(), std::string(HangmanGame::readyLine));
    game->endNow();
    // These calls need no game. Each underscore is spoken as blank, while letters, spaces and a
    // label such as "Hint:" stay as they are.
    t.equal("the pattern a screen reader reads says blank", GameEngine::spokenBoard("_ X _"),
            std::string("blank X blank"));
    t.equal("Category's hint pattern too", GameEngine::spokenBoard("Hint: C _ _ T"),
            std::string("Hint: C blank blank T"));
}

// Checks texts in which the number is one, where a fixed plural would sound wrong, and then some
// labels in the menu and the score table.
void wording(SelfTester& t) {
    t.section("Review: plurals and labels (21, 32)");
    Scores scores;
    TestHost host;
    auto game = std::make_shared<WordChainGame>("easy", scores, 'c');
    game->setHost(host);
    game->start();
    game->submit("cat");
    game->sayScore();
    const std::string last = host.last();
    // Compares the last 14 characters, the length of "Chain: 1 word.", because the score line has
    // other text before it. The size test keeps the start position from wrapping around on a
    // shorter line.
    t.check("Chain: 1 word", last.size() >= 14 && last.compare(last.size() - 14, 14, "Chain: 1 word.") == 0,
            [&] { return last; });
    // Read before endNow(), while the chain still holds its one word.
    const std::string prefix = game->endPrefix();
    t.check("Chain of 1 word", startsWith(prefix, "Game over! Chain of 1 word. "), [&] { return prefix; });
    game->endNow();
    App& app = App::shared();
    // Set by hand before the lines are built, so the best chain is one word whatever was played
    // earlier.
    app.session.bestChain = 1;
    const auto stats = ProgressScreens::statisticsLines();
    t.check("Best word chain: 1 word",
            std::find(stats.begin(), stats.end(), "Best word chain: 1 word") != stats.end());
    auto menu = GameLauncher::submenu("hangman");
    // A row has a text and a separate hint. The key help must be in the hint alone, or someone who
    // hears both would hear it twice. A missing hint becomes an empty string and fails the check.
    const std::string row = menu->rowText(1);
    const std::string rowHint = menu->rowHint(1).value_or("");
    t.check("the Difficulty row no longer says its help twice",
            row.find("Left and Right") == std::string::npos &&
                rowHint.find("Left and Right") != std::string::npos,
            [&] { return row + " / " + rowHint; });
    // The streak is given as 4 so that the label can be found with its number, and the table is
    // emptied again afterwards because the scores are shared.
    app.scores.highScores["hangman"] = {Scores::Entry{.score = 300, .date = "", .streak = 4}};
    const auto table = ProgressScreens::highScoreLines("hangman");
    t.check("High Scores names the end-of-game streak honestly",
            !table.empty() && table.front().find("streak at the end 4") != std::string::npos,
            [&] { return table.empty() ? std::string() : table.front(); });
    app.scores.highScores["hangman"].clear();
    // Compares 10 characters with 100. Only the order of the two times matters, so the speaking
    // rate can change without touching this check.
    t.check("end-of-game wait grows with the joined announcement",
            GameScreen::voiceOverSeconds("Game over!") < GameScreen::voiceOverSeconds(std::string(100, 'x')));
}

} // namespace ReviewFixTests
