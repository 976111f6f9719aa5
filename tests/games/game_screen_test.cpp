/*
 * Plays MiniGame through the real GameScreen and checks what a player would hear, see and be able
 * to do. Most tests hand a key press or a command straight to the screen and read its verdict; the
 * last one sends Qt key events through the menu bar and key router. Leaving takes several steps:
 * the screen opens a menu or a question, the engine saves or ends, a line is said, and the screen
 * goes after a delay. That delay runs on the fixture's dispatch clock, so tests advance it by hand
 * before looking at the window.
 */
#include "GameScreenFixture.h"
#include "KeyInput.h"
#include "app/AppDelegate.h"
#include "app/KeyRouter.h"
#include "app/ModalKeys.h"
#include "games/GameChoiceMenu.h"
#include "games/SavedGames.h"
#include "platform/ModifierFlags.h"
#include "ui/BoardView.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <QMenuBar>
#include <QTextCursor>

namespace K = platform::KeyCode;

namespace {

// The place the game itself saves to, so the tests look where the engine writes.
std::string savePath() {
    return SavedGames::path("word_chain");
}

} // namespace

// Pushing the screen is enough to start the game. The title is among the lines said but not in the
// system voice, whose only line is the game's opening.
TEST_F(GameScreenTest, ShowingAGameStartsItAndOnlyWritesTheTitle) {
    auto screen = show();
    MiniGame& game = gameOf(*screen);
    EXPECT_TRUE(game.started);
    EXPECT_TRUE(screen->isBusy);
    EXPECT_EQ(screen->music, MusicChoice::bed("chain_music"));
    EXPECT_EQ(said.front(), "Word Chain");
    EXPECT_EQ(voice(), std::vector<std::string>{"Mini! Starting letter: S."});
    EXPECT_EQ(screen->board->puzzle->text().toStdString(), "Next letter: S");
    EXPECT_EQ(screen->footer, "Type a word   Escape: save or end");
}

TEST_F(GameScreenTest, KeysTypedBeforeThePromptDoNotCount) {
    auto screen = show();
    // Half a second before the prompt: the player cannot have been answering it.
    const double before = gameOf(*screen).promptPostedAt - 0.5;
    // Return, Escape and an Alt command are held to the same rule as letters, so an early Escape
    // must not open the leave menu.
    for (const auto& press :
         {key("s", K::s, 0, before), key("\r", K::returnKey, 0, before), key("\x1b", K::escape, 0, before),
          key("h", K::h, ModifierFlags::option, before)})
        EXPECT_EQ(screen->keyDown(press), KeyVerdict::ignore);
    EXPECT_EQ(window->top(), screen.get());
    // The same letter stamped now is let through to the field.
    EXPECT_EQ(screen->keyDown(key("s", K::s)), KeyVerdict::insert);
}

TEST_F(GameScreenTest, OnlyPlainLettersReachTheAnswerField) {
    auto screen = show();
    MiniGame& game = gameOf(*screen);
    // The screen puts in the plain letter itself and reports the key as handled, so the field does
    // not add the accented one as well.
    EXPECT_EQ(screen->keyDown(key("É", K::e, ModifierFlags::shift)), KeyVerdict::handled);
    EXPECT_EQ(field(*screen), "e");
    EXPECT_EQ(plays("letter_type"), 1u);
    EXPECT_EQ(screen->keyDown(key("7", K::seven)), KeyVerdict::ignore);
    // Every answer is one word: a space is not typed, and says why instead of nothing.
    EXPECT_EQ(screen->keyDown(key(" ", K::space)), KeyVerdict::handled);
    EXPECT_EQ(said.back(), "One word. Type it without spaces.");
    EXPECT_EQ(field(*screen), "e");
    EXPECT_EQ(screen->keyDown(key("ж", K::f)), KeyVerdict::handled);
    EXPECT_EQ(said.back(), "Only the letters A to Z can be typed here.");
    // Up has no use in a one-word answer, while Left is passed on so the field can move its caret.
    EXPECT_EQ(screen->keyDown(key("\xef\x9c\x80", K::up)), KeyVerdict::ignore);
    EXPECT_EQ(screen->keyDown(key("\xef\x9c\x82", K::left)), KeyVerdict::insert);

    // Text that arrives otherwise (dictation, an input method) is cut down to plain letters.
    screen->board->surface->setText("");
    // Here the accented letter is dropped, not folded as a typed one is: "Héllo 2" leaves "hllo".
    screen->board->surface->insertText("Héllo 2");
    EXPECT_EQ(field(*screen), "hllo");

    // The field already holds 4 letters, so this limit makes it full.
    game.limit = 4;
    const auto typed = plays("letter_type");
    EXPECT_EQ(screen->keyDown(key("x", K::x)), KeyVerdict::ignore);
    EXPECT_EQ(plays("letter_type"), typed) << "a full field drops a letter silently";
}

TEST_F(GameScreenTest, DeleteEchoesTheLetterItDeletesWhereverTheCaretIs) {
    auto screen = show();
    TypingSurface& surface = *screen->board->surface;
    surface.setText("cat");
    QTextCursor caret = surface.textCursor();
    // Between "a" and "t", so Delete takes the "a" and not the last letter.
    caret.setPosition(2);
    surface.setTextCursor(caret);
    recorder->clear();
    // The letter is echoed before it goes: the verdict leaves the deletion to the field, which
    // this direct call never reaches.
    EXPECT_EQ(screen->keyDown(key("\x7f", K::deleteKey)), KeyVerdict::insert);
    EXPECT_EQ(voice(), std::vector<std::string>{"a"});
    EXPECT_EQ(plays("letter_delete"), 1u);
    // Nothing stands before the caret, so there is nothing to delete or echo.
    caret.setPosition(0);
    surface.setTextCursor(caret);
    EXPECT_EQ(screen->keyDown(key("\x7f", K::deleteKey)), KeyVerdict::ignore);
}

TEST_F(GameScreenTest, ReturnAnswersAndLettersCanBeGuessesInstead) {
    auto screen = show();
    MiniGame& game = gameOf(*screen);
    screen->board->surface->setText("sun");
    EXPECT_EQ(screen->keyDown(key("\r", K::returnKey)), KeyVerdict::handled);
    EXPECT_EQ(game.chain, std::vector<std::string>{"sun"});
    EXPECT_EQ(field(*screen), "");

    // With input closed, Return must not submit, so the count stays at 1. While the game waits for
    // its next word the same key is passed on, and the count becomes 2.
    game.acceptingInput = false;
    screen->keyDown(key("\r", K::returnKey));
    EXPECT_EQ(game.submitted.size(), 1u);
    game.betweenWords = true;
    screen->keyDown(key("\r", K::returnKey));
    EXPECT_EQ(game.submitted.size(), 2u) << "Return goes on to the next word";

    game.acceptingInput = true;
    // A letter now goes to the game as a guess, folded to "e", and leaves the field empty. A digit
    // is used up without becoming a guess.
    game.letterGuesses = true;
    EXPECT_EQ(screen->keyDown(key("É", K::e, ModifierFlags::shift)), KeyVerdict::handled);
    EXPECT_EQ(screen->keyDown(key("5", K::five)), KeyVerdict::handled);
    EXPECT_EQ(game.guesses, std::vector<std::string>{"e"});
    EXPECT_EQ(field(*screen), "");
}

// None of these commands changes the letter or the score, so each case can expect the opening
// state.
TEST_F(GameScreenTest, AltLettersAreTheGamesOwnCommands) {
    auto screen = show();
    const struct {
        const char* letter;
        std::uint16_t code;
        const char* line;
    } cases[] = {
        {"h", K::h, "Hint: think of a word starting with S."},
        {"r", K::r, "Current letter: S."},
        {"s", K::s, "Score: 0."},
        {"k", K::k, "You cannot skip in Word Chain."},
        {"d", K::d, "Define Last Word works in Word Chain."},
        {"g", K::g, "Give Up works in Word Chain."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screen->keyDown(key(c.letter, c.code, ModifierFlags::option)), KeyVerdict::handled)
            << c.letter;
        EXPECT_EQ(said.back(), c.line) << c.letter;
        EXPECT_EQ(screen->spokenRun, c.line);
    }
    const auto lines = said.size();
    // An Alt letter without a command is still taken by the screen, in silence, so it is not
    // typed.
    EXPECT_EQ(screen->keyDown(key("q", K::q, ModifierFlags::option)), KeyVerdict::handled);
    EXPECT_EQ(said.size(), lines);
    // The command stays in place when the game has no hints, and the player is told why nothing
    // comes.
    gameOf(*screen).hints = false;
    EXPECT_EQ(screen->keyDown(key("h", K::h, ModifierFlags::option)), KeyVerdict::handled);
    EXPECT_EQ(said.back(), "There are no hints in Word Chain.");
}

// Skip and slow spelling are not offered because MiniGame does not support them. Once the game has
// ended, even the score command and plain letters are turned away.
TEST_F(GameScreenTest, CommandsGoToTheGameUntilItHasFinished) {
    auto screen = show();
    EXPECT_TRUE(screen->canHandle(Command::hint));
    EXPECT_FALSE(screen->canHandle(Command::skip));
    EXPECT_FALSE(screen->canHandle(Command::spellSlowly));
    EXPECT_TRUE(screen->canHandle(Command::endGame));
    EXPECT_FALSE(screen->handle(Command::spellSlowly));
    // Sent through the App rather than the screen, which shows that it finds the game on the
    // window.
    App::shared().perform(Command::score);
    EXPECT_EQ(said.back(), "Score: 0.");
    gameOf(*screen).endNow();
    EXPECT_FALSE(screen->canHandle(Command::score));
    EXPECT_FALSE(screen->handle(Command::score));
    EXPECT_EQ(screen->keyDown(key("s", K::s)), KeyVerdict::ignore);
}

TEST_F(GameScreenTest, KeepPlayingOnTheLeaveMenuGoesOnWithoutASecondArrival) {
    auto screen = show();
    MiniGame& game = gameOf(*screen);
    game.submit("sun");
    screen->cancel();
    auto* menu = dynamic_cast<GameChoiceMenu*>(window->top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title, "Leave Word Chain?");
    EXPECT_EQ(menu->selectedRow(), 0);
    // Row 0 saves and leaves, row 1 ends the game and row 2 keeps playing.
    menu->activate(2);
    EXPECT_EQ(window->top(), screen.get());
    // "sun" made N the letter. One such line means that uncovering the screen did not announce the
    // game a second time.
    EXPECT_EQ(heardCount("Continue! Current letter: N."), 1u);
    EXPECT_FALSE(game.finished);

    // Escape on the leave menu keeps playing too.
    screen->cancel();
    ASSERT_NE(dynamic_cast<GameChoiceMenu*>(window->top()), nullptr);
    window->top()->cancel();
    EXPECT_EQ(window->top(), screen.get());
    EXPECT_EQ(heardCount("Continue! Current letter: N."), 2u);
    // Counted over both ways back.
    EXPECT_EQ(plays("menu_back"), 1u);
}

TEST_F(GameScreenTest, SaveAndLeaveWritesTheGameSaysSoAndLeaves) {
    auto screen = show();
    MiniGame& game = gameOf(*screen);
    game.submit("sun");
    // Opens the leave menu; the game itself goes on until a row is chosen.
    screen->cancel();
    dynamic_cast<GameChoiceMenu&>(*window->top()).activate(0);
    EXPECT_TRUE(game.suspended);
    EXPECT_EQ(said.back(), "Game saved. Choose Word Chain from the Games menu to carry on.");
    EXPECT_TRUE(std::filesystem::exists(savePath()));
    // The chain reached is recorded on leaving, though the game has not ended.
    EXPECT_EQ(App::shared().session.bestChain, 1);
    // The screen goes a moment after the line, not at once, so the delay must pass before the
    // window is checked.
    dispatch->advance(0.2);
    EXPECT_EQ(window->top(), root.get()) << "it leaves once the line has been heard";
    EXPECT_TRUE(screen->closed);
    EXPECT_FALSE(screen->isBusy);
}

TEST_F(GameScreenTest, AFailedSaveKeepsTheGameOpenAndSaysWhy) {
    auto screen = show();
    MiniGame& game = gameOf(*screen);
    game.submit("sun");
    // Set after the word is in, so the failure falls on the save made by leaving.
    game.slot().failWrites = true;
    screen->cancel();
    dynamic_cast<GameChoiceMenu&>(*window->top()).activate(0);
    EXPECT_EQ(said.back(), std::string(SavedGames::saveFailed));
    EXPECT_FALSE(game.finished);
    EXPECT_EQ(window->top(), screen.get());
    // Long enough to show that no delayed leaving was set going by the failed save.
    dispatch->advance(15);
    EXPECT_EQ(window->top(), screen.get());
}

// The one word earned 10 points, a record in an empty table. The end also removes the save, so
// there is no finished game to resume.
TEST_F(GameScreenTest, EndingTheGameSpeaksTheEndLineThenLeaves) {
    auto screen = show();
    MiniGame& game = gameOf(*screen);
    game.submit("sun");
    screen->cancel();
    dynamic_cast<GameChoiceMenu&>(*window->top()).activate(1);
    EXPECT_TRUE(game.finished);
    EXPECT_EQ(said.back(), "Game over! New high score: 10 points!");
    EXPECT_FALSE(std::filesystem::exists(savePath()));
    // The screen asks for the music to be kept as it is, not for its own bed, while it waits to
    // leave.
    EXPECT_EQ(screen->music, MusicChoice::keep());
    dispatch->advance(0.2);
    EXPECT_EQ(window->top(), root.get());
}

TEST_F(GameScreenTest, AGameThatDoesNotSaveAsksItsQuitQuestion) {
    auto game = std::make_shared<MiniGame>("easy", App::shared().scores);
    // Without saving there is nothing for the three-row menu to offer, so a yes or no question
    // opens instead.
    game->saving = false;
    auto screen = show(game);
    game->submit("sun");
    screen->cancel();
    ASSERT_NE(Shell::currentSheet(), nullptr);
    EXPECT_NE(allSaid().find("Quit game?"), std::string::npos);
    closeDialogs(); // Escape: No
    // The answer arrives as pending work, so the game continues only after this has run.
    dispatch->runPending();
    EXPECT_FALSE(game->finished);
    EXPECT_EQ(said.back(), "Continue! Current letter: N.");
}

// The delay after the end runs out while another screen is on top. Leaving then would take away
// the wrong screen, so the game's screen notes it and goes when it is next shown.
TEST_F(GameScreenTest, AGameThatEndsWhileCoveredLeavesOnceShownAgain) {
    auto screen = show();
    auto cover = std::make_shared<ListScreen>("Cover", std::nullopt, [] { return std::vector<ListItem>{}; });
    window->push(cover);
    gameOf(*screen).endNow();
    dispatch->advance(11);
    EXPECT_TRUE(screen->leaveWhenShown);
    window->pop();
    EXPECT_EQ(window->top(), screen.get());
    // The leaving waits for the dispatcher, which is why the game's screen is still on top just
    // before.
    dispatch->runPending();
    EXPECT_EQ(window->top(), root.get());
}

TEST_F(GameScreenTest, QuittingSavesAGameInProgressAndEndsOneThatCannotBeSaved) {
    auto screen = show();
    MiniGame& game = gameOf(*screen);
    game.submit("sun");
    // Saves without asking anything, since the application is closing.
    screen->appWillQuit();
    EXPECT_TRUE(game.suspended);
    EXPECT_TRUE(std::filesystem::exists(savePath()));
    EXPECT_EQ(App::shared().scores.gamesPlayed, 0) << "no end line, no high score";
    // Takes the first screen away so the second game starts from the root list again.
    window->pop();

    auto quiet = std::make_shared<MiniGame>("easy", App::shared().scores);
    quiet->saving = false;
    auto second = show(quiet);
    quiet->submit("sun");
    second->appWillQuit();
    EXPECT_TRUE(quiet->finished);
    EXPECT_FALSE(quiet->suspended);
    EXPECT_EQ(App::shared().scores.gamesPlayed, 1);
}

// A game counts as played, and is judged perfect, once, when it ends, on the
// answers of the whole game: a game saved and left is not played yet, and a
// resumed one still carries the misses made before it was saved.
TEST_F(GameScreenTest, AGameCountsAsPlayedAndPerfectOnlyWhenItEndsAndOnTheWholeGame) {
    // After "sun" the letter is N, so "zoo" is a miss and "nut" is right and asks for T. The two
    // runs of a case follow on from one another through the save.
    struct Case {
        const char* name;
        std::vector<std::string> beforeSaving; // the words answered before "Save and leave"
        std::vector<std::string> afterResuming;
        bool perfect;
    };
    const Case cases[] = {
        {"a miss before the save", {"sun", "zoo"}, {"nut", "tea"}, false},
        {"a miss after the resume", {"sun", "nut"}, {"zoo"}, false},
        {"no miss in either run", {"sun"}, {"nut"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Run by hand to give each case new scores and session records; the test framework does
        // the last TearDown.
        TearDown();
        SetUp();
        App& app = App::shared();
        auto screen = show();
        for (const auto& word : c.beforeSaving)
            gameOf(*screen).submit(word);
        screen->cancel();
        dynamic_cast<GameChoiceMenu&>(*window->top()).activate(0); // Save and leave
        ASSERT_TRUE(gameOf(*screen).suspended);
        dispatch->advance(0.2);
        // Checked between save and resume, where a game judged too early would show.
        EXPECT_FALSE(app.hadPerfectGame) << "saved, not played";
        EXPECT_TRUE(app.session.gamesPlayedThisSession.empty());
        EXPECT_EQ(app.scores.gamesPlayed, 0);

        const auto saved = SafeJSON::load(savePath());
        ASSERT_TRUE(saved.value);
        // A new game filled from the file alone, so the misses it knows must have been in the
        // save.
        auto resumed = std::make_shared<MiniGame>("easy", app.scores);
        resumed->restore(*saved.value);
        auto again = std::make_shared<GameScreen>(resumed);
        // Set before the push, because the arrival starts the game and must carry on with the
        // restored one instead of beginning afresh.
        again->resuming = true;
        window->push(again);
        for (const auto& word : c.afterResuming)
            resumed->submit(word);
        resumed->endNow();
        EXPECT_EQ(app.hadPerfectGame, c.perfect);
        // The set holds the game's name once, although the game was shown on two screens.
        EXPECT_EQ(app.session.gamesPlayedThisSession, std::set<std::string>{"word_chain"});
        EXPECT_EQ(app.scores.gamesPlayed, 1);
    }
}

// Quitting with a game in progress saves it: that is no more a game played than "Save and leave".
TEST_F(GameScreenTest, AGameSavedAtQuitIsNotCountedAsPlayed) {
    auto screen = show();
    gameOf(*screen).submit("sun");
    screen->appWillQuit();
    // Needed for the checks below to mean anything: the game must have been saved, not ended.
    ASSERT_TRUE(gameOf(*screen).suspended);
    EXPECT_FALSE(App::shared().hadPerfectGame);
    EXPECT_TRUE(App::shared().session.gamesPlayedThisSession.empty());
    EXPECT_EQ(App::shared().session.bestChain, 1) << "the chain reached still counts";
}

// A quit in the middle of a game that cannot be saved ends it: its result is
// heard to its end, then the goodbye, and nothing after it, neither the menu
// the game would go back to nor a notice the result earned.
TEST_F(GameScreenTest, AQuitDuringAGameHearsTheResultThenTheGoodbyeAndNothingMore) {
    AppDelegate delegate;
    int exits = 0;
    // Counts the exit instead of making it, so the test process lives on.
    delegate.exit = [&exits](int) { ++exits; };
    auto game = std::make_shared<MiniGame>("easy", App::shared().scores);
    game->saving = false;
    auto screen = show(game);
    game->submit("sun");
    dispatch->runPending();
    // Lines now stay unfinished until finishSpeaking(), so the test decides when the result has
    // been heard.
    recorder->holdSpeech(true);
    recorder->clear();
    // A notice waiting to be announced, so the silence after the goodbye is put to the test.
    App::shared().pendingAchievements = {WordData::shared().achievements[0].key};

    delegate.applicationShouldTerminate();
    ASSERT_TRUE(game->finished);
    const auto voice = [this] { return recorder->texts(platform::SpeechRecorder::Channel::systemVoice); };
    ASSERT_FALSE(voice().empty());
    EXPECT_EQ(voice().back(), game->endLine);
    // Time alone must not bring the goodbye while the result is still being said.
    dispatch->advance(3);
    EXPECT_NE(voice().back(), "Goodbye!") << "the result is still being said";

    // Ends the result line; the goodbye must then follow within the short wait.
    recorder->finishSpeaking();
    dispatch->advance(0.1);
    ASSERT_EQ(voice().back(), "Goodbye!");
    const auto afterGoodbye = voice().size();
    recorder->finishSpeaking();
    // Time for any late work, such as the screen's delayed leaving, to show itself by speaking or
    // changing the window.
    dispatch->advance(20);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(voice().size(), afterGoodbye) << "said after the goodbye: " << voice().back();
    EXPECT_EQ(window->top(), screen.get()) << "no screen arrives under the goodbye";
}

// A key ends the wait for the last line: the goodbye is said at once.
TEST_F(GameScreenTest, ReturnDuringTheLastLineGoesStraightToTheGoodbye) {
    AppDelegate delegate;
    delegate.exit = [](int) {};
    auto game = std::make_shared<MiniGame>("easy", App::shared().scores);
    game->saving = false;
    show(game);
    // The line never finishes here, so only the key can end the wait.
    recorder->holdSpeech(true);
    delegate.applicationShouldTerminate();
    // The wait puts its key handler here; it has to be there before the test calls it.
    ASSERT_TRUE(ModalKeys::current);
    platform::KeyEvent event;
    event.keyCode = platform::KeyCode::returnKey;
    EXPECT_TRUE(ModalKeys::current(KeyPress(event)));
    dispatch->runPending();
    EXPECT_EQ(recorder->texts(platform::SpeechRecorder::Channel::systemVoice).back(), "Goodbye!");
    // The handler is shared by the process, so it must not reach the next test.
    ModalKeys::current = nullptr;
}

// At 1.5 seconds the first piece of work has run and the second has 3.5 to go. Popping the screen
// must cancel it, and the 10 seconds after that would have been enough for it to run.
TEST_F(GameScreenTest, DelayedWorkDiesWithTheScreen) {
    auto screen = show();
    int ran = 0;
    screen->after(1, [&] { ++ran; });
    screen->after(5, [&] { ++ran; });
    dispatch->advance(1.5);
    EXPECT_EQ(ran, 1);
    gameOf(*screen).endNow();
    window->pop();
    dispatch->advance(10);
    EXPECT_EQ(ran, 1);
}

TEST_F(GameScreenTest, TheTickRunsWhileShownAndGlobalAnswersGiveTime) {
    auto screen = show();
    // Real waiting, not the dispatch clock. The bound is low so that a slow machine does not fail
    // the test.
    QTest::qWait(350);
    EXPECT_GE(gameOf(*screen).ticks, 2);
    // The time spent on an answer from outside the game is given back to the player.
    screen->globalAnswerSpoken(2.5);
    EXPECT_DOUBLE_EQ(gameOf(*screen).addedTime, 2.5);
    gameOf(*screen).endNow();
    const int ticks = gameOf(*screen).ticks;
    // Equal counts show that ticking stopped with the end of the game, even with its screen still
    // there.
    QTest::qWait(250);
    EXPECT_EQ(gameOf(*screen).ticks, ticks);
}

// Through the real key monitor and menu bar, as a user's keys arrive: Alt with
// a letter is the game's, never the menu bar's; Tab skips; Escape leaves.
TEST_F(GameScreenTest, AltLettersReachTheGameThroughTheMenuBarAndTheKeyMonitor) {
    AppDelegate delegate;
    // The real menus are needed: an Alt letter could otherwise open one of them without the test
    // noticing.
    window->setMenuBar(delegate.buildMenus());
    KeyRouter router;
    // The router sees events before the widgets do. It lives on this test's stack, so it is taken
    // off again at the end.
    qApp->installEventFilter(&router);
    window->show();
    QApplication::setActiveWindow(window);
    auto screen = show();
    // Keys go to the active window, so the test waits for that before sending one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    TypingSurface* surface = screen->board->surface;
    window->makeFirstResponder(surface);

    const std::vector<std::pair<Qt::Key, const char*>> letters{
        {Qt::Key_H, "Hint: think of a word starting with S."},
        {Qt::Key_R, "Current letter: S."},
        {Qt::Key_S, "Score: 0."},
        {Qt::Key_K, "You cannot skip in Word Chain."},
        {Qt::Key_D, "Define Last Word works in Word Chain."},
        {Qt::Key_G, "Give Up works in Word Chain."}};
    for (const auto& [k, line] : letters) {
        keys::click(surface, k, Qt::AltModifier);
        EXPECT_EQ(said.back(), line);
    }
    // The Alt letters were commands only; none was also typed into the answer.
    EXPECT_EQ(field(*screen), "");
    keys::type(surface, "sun");
    EXPECT_EQ(field(*screen), "sun");
    keys::click(surface, Qt::Key_Return);
    EXPECT_EQ(gameOf(*screen).chain, std::vector<std::string>{"sun"});
    // Tab asks for the same skip as Alt+K and gets the same reply, instead of moving the focus.
    keys::click(surface, Qt::Key_Tab);
    EXPECT_EQ(said.back(), "You cannot skip in Word Chain.");
    keys::click(surface, Qt::Key_Escape);
    EXPECT_NE(dynamic_cast<GameChoiceMenu*>(window->top()), nullptr);
    qApp->removeEventFilter(&router);
    window->hide();
}
