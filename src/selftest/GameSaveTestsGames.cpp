// The saved-game suites that play the games: Word Chain, the other three
// saving games, and the refused-word gate.
#include "data/SafeJSON.h"
#include "data/Scores.h"
#include "data/WordData.h"
#include "games/CategoryGame.h"
#include "games/HangmanGame.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "games/ScrambleGame.h"
#include "games/SpeedSpellGame.h"
#include "games/WordChainGame.h"
#include "selftest/GameSaveTests.h"
#include "selftest/GamesTestsSupport.h"
#include "selftest/SelfTester.h"
#include "selftest/SlowLookupHost.h"
#include "selftest/TestHost.h"
#include "speech/ContentFilter.h"
#include "speech/LearnedFilter.h"

#include <filesystem>

namespace GameSaveTests {

using namespace GamesTestsSupport;

namespace {

using json = nlohmann::json;

// Opens a new slot on the key instead of asking the game's own one, so the answer comes from what
// has been written. A game that has just saved must be flushed before this is called.
SaveSlot::Loaded loadSave(const std::string& key) {
    return std::make_shared<SaveSlot>(key)->load();
}

bool saveExists(const std::string& key) {
    return std::make_shared<SaveSlot>(key)->exists();
}

void discardSave(const std::string& key) {
    std::make_shared<SaveSlot>(key)->discard();
}

// The pointer leads into data, so it is good only while that optional lives and is not assigned
// again.
const json* stateOf(const std::optional<json>& data) {
    return data ? SafeJSON::member(*data, "state") : nullptr;
}

// The fallback of -1 cannot be mistaken for a real count. Scores can go below zero, so callers
// that expect one pass 0 instead.
std::int64_t number(const json* object, std::string_view key, std::int64_t fallback = -1) {
    return SavedGames::integer(SafeJSON::member(object, key)).value_or(fallback);
}

std::vector<std::string> savedChain(const std::optional<json>& data) {
    return SafeJSON::stringList(SafeJSON::member(stateOf(data), "chain"));
}

std::string text(const json* object, std::string_view key) {
    const json* value = SafeJSON::member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// Saves are written on another thread, so a check that reads the file has to wait here first. The
// wait is bounded by flushTimeout.
void flush(GameEngine& game) {
    game.slot().flush(SavedGames::flushTimeout);
}

} // namespace

// The three are defined here because the header only declares Scores, TestHost and WordChainGame,
// and a unique_ptr needs the complete type to destroy what it holds.
PlayedChain::PlayedChain() = default;
// Declaring a destructor suppresses the implicit move, and the unique_ptr members rule out a copy,
// so the move is asked for by name.
PlayedChain::PlayedChain(PlayedChain&&) noexcept = default;
// Members go in reverse order: the game is released first, while the host and scores it was given
// references to still exist.
PlayedChain::~PlayedChain() = default;

// The game gets its scores at construction and its host before start(). The flush at the end means
// the caller can look at the save file at once.
PlayedChain playChain(const std::vector<std::string>& words, const std::string& difficulty) {
    PlayedChain played;
    played.scores = std::make_unique<Scores>();
    played.host = std::make_unique<TestHost>();
    // Every word counts as valid, so the outcome depends on the game's rules and not on a
    // dictionary.
    played.host->forceValid = true;
    // An empty list, or an empty first word, falls back to 'a'; otherwise the first word would
    // break the letter rule.
    const char start = words.empty() || words.front().empty() ? 'a' : words.front()[0];
    played.game = std::make_shared<WordChainGame>(difficulty, *played.scores, start);
    played.game->setHost(*played.host);
    played.game->start();
    for (const std::string& word : words)
        played.game->submit(word);
    flush(*played.game);
    return played;
}

// All the games here write the same word_chain file, so a stage that leaves a save behind must
// flush or discard it before the next one starts. The path goes from saving after a turn, through
// leaving and resuming, to ending and to a write that fails.
void chain(SelfTester& t) {
    t.section("Saved games: Word Chain");
    discardSave("word_chain");

    // The game is started and flushed without a single word, so a save made merely by starting
    // would show up here.
    playChain({});
    t.check("an empty chain is not saved", !saveExists("word_chain"));

    // played must outlive game, which is a reference into it and uses its scores and host.
    auto played = playChain({"apple", "egg"});
    WordChainGame& game = *played.game;
    auto loaded = loadSave("word_chain");
    t.check("saved after every accepted word",
            loaded.status == SaveStatus::ok &&
                savedChain(loaded.data) == std::vector<std::string>{"apple", "egg"} &&
                text(stateOf(loaded.data), "current_letter") == "g",
            [&] { return loaded.data ? loaded.data->dump() : std::string("no data"); });
    // Points into loaded, so it has to be taken again after every new load.
    const json* data = loaded.data ? &*loaded.data : nullptr;
    t.equal("score saved", number(data, "score"), played.scores->currentScore);
    t.equal("stats.correct", number(SafeJSON::member(data, "stats"), "correct"), std::int64_t{2});

    // "go" starts with the g that egg asks for and the host calls every word valid, so one of the
    // game's other rules turns it down. The needed letter stays g, which lets giraffe follow.
    game.submit("go");
    flush(game);
    loaded = loadSave("word_chain");
    data = loaded.data ? &*loaded.data : nullptr;
    t.equal("a rejected word saves too (the wrong answer is in the stats)",
            number(SafeJSON::member(data, "stats"), "wrong"), std::int64_t{1});

    game.submit("giraffe");
    flush(game);
    loaded = loadSave("word_chain");
    const auto afterGiraffe = savedChain(loaded.data);
    t.equal("the last word", afterGiraffe.empty() ? std::string() : afterGiraffe.back(),
            std::string("giraffe"));

    // Taken before leaving, so the check below compares against the count at that moment.
    const std::int64_t played0 = played.scores->gamesPlayed;
    const bool suspended = game.suspend();
    t.check("save and leave", suspended && game.suspended && game.finished);
    t.equal("not scored: games played unchanged", played.scores->gamesPlayed, played0);
    // Either no table for the game or an empty one will do; reading it with operator[] would have
    // added an entry.
    const auto table = played.scores->highScores.find("word_chain");
    t.check("no high-score entry", table == played.scores->highScores.end() || table->second.empty());
    t.equal("the saved message", game.savedMessage(),
            std::string("Chain saved, 3 words. Choose Word Chain from the Games menu to carry on."));
    loaded = loadSave("word_chain");
    t.equal("the chain is on disk", savedChain(loaded.data),
            std::vector<std::string>{"apple", "egg", "giraffe"});
    t.check("the game's own lines stopped", !played.host->ended);

    // The score, streak and difficulty are overwritten with values the played game did not
    // produce, so the checks below show that they come from the data and not from leftover state.
    json resumed = loaded.data.value_or(json::object());
    resumed["score"] = 1234;
    resumed["streak"] = 3;
    resumed["difficulty"] = "medium";
    // New scores and a new host, so nothing can carry over from the first game except through the
    // save.
    Scores resumedScores;
    TestHost resumedHost;
    auto back = std::make_shared<WordChainGame>("medium", resumedScores);
    back->setHost(resumedHost);
    // The host is set first, then restore() takes the data, and resumeRestored() carries on from
    // it and speaks.
    back->restore(resumed);
    back->resumeRestored();
    // giraffe ends in e, which is the letter the next word must start with.
    t.check("resume restores the chain", back->chain == std::vector<std::string>{"apple", "egg", "giraffe"} &&
                                             back->chainLength() == 3 && back->letter == 'e');
    t.check("and the score and streak",
            resumedScores.currentScore == 1234 && resumedScores.currentStreak == 3);
    t.equal(
        "welcome back", resumedHost.last(),
        std::string("Welcome back to Word Chain. Medium difficulty. 3 words in your chain. The last word was "
                    "giraffe. Next letter: E."));
    // egg starts with the needed e and the host would accept it, so only the list of used words
    // can refuse it.
    resumedHost.forceValid = true;
    back->submit("egg");
    t.equal("the used words come back from the chain", resumedHost.last(),
            std::string("You already used that word!"));
    // That turn saved: let its write land before the next game uses the same file.
    flush(*back);
    back->slot().discard();

    // The counterpart of leaving: endNow() scores the chain and removes the file, where suspend()
    // kept the file and scored nothing.
    auto ended = playChain({"apple", "egg", "giraffe"});
    ended.game->endNow();
    t.check("ending scores the chain", anyStartsWith(*ended.host, "Game over! Chain of 3 words."),
            [&] { return ended.host->last(); });
    t.check("and deletes the save", !saveExists("word_chain"));

    auto failing = playChain({"apple", "egg"});
    // Makes the write fail, so suspend() has to return false and keep the game open; the player
    // would otherwise lose the chain.
    failing.game->slot().failWrites = true;
    const bool left = failing.game->suspend();
    t.check("a failed save never leaves the game", !left && !failing.game->finished);
    failing.game->slot().failWrites = false;
    failing.game->slot().discard();

    t.equal("resume label, singular", WordChainGame::resumeLabel(chainSave({"apple"})),
            std::string("Resume your chain: 1 word, last word apple"));
    // The numbers 0 to 9213 stay below 26^4, so all the words differ. They do not link up by
    // letter, which is no matter here since the save goes straight to the two text functions and
    // is not validated.
    std::vector<std::string> many;
    for (std::int64_t i = 0; i < 9214; ++i)
        many.push_back(letters(i));
    const json big = chainSave(many);
    const std::string label = WordChainGame::resumeLabel(big);
    t.check("resume label, thousands", startsWith(label, "Resume your chain: 9,214 words, last word "),
            [&] { return label; });
    t.equal("delete confirmation", WordChainGame::confirmText(big),
            std::string("Delete your saved chain of 9,214 words and start a new chain?"));

    // This host holds its answer back until finish() is called, which keeps the lookup open
    // between the two requests.
    Scores slowScores;
    SlowLookupHost slow;
    slow.forceValid = true;
    auto waiting = std::make_shared<WordChainGame>("easy", slowScores, 'c');
    waiting->setHost(slow);
    waiting->start();
    waiting->submit("cat");
    // The first call starts the lookup of cat, the second arrives while it is still open and must
    // be answered with the waiting line.
    waiting->define();
    waiting->define();
    t.equal("a second Option+D while waiting", slow.last(), std::string("Still looking up cat."));
    slow.finish();
    // The waiting line has to be replaced, and what replaces it must not show the player an HTTP
    // status.
    t.check("the definition arrives",
            !startsWith(slow.last(), "Still") && slow.last().find("HTTP") == std::string::npos,
            [&] { return slow.last(); });
    waiting->slot().discard();
}

// The three games go through the same steps: clear the old save, play, flush, load, restore into a
// second game with its own scores and host, and compare. Ending a game must then delete its file.
void others(SelfTester& t) {
    t.section("Saved games: Scramble, Hangman, Category");

    // Word Scramble.
    discardSave("word_scramble");
    Scores scrambleScores;
    TestHost scrambleHost;
    // A fixed word list, so the word and the count of three do not depend on the bundled data.
    auto scramble = std::make_shared<ScrambleGame>("medium", scrambleScores,
                                                   std::vector<std::string>{"planet", "garden", "silver"});
    scramble->setHost(scrambleHost);
    scramble->start();
    scramble->hint();
    flush(*scramble);
    const auto s = loadSave("word_scramble");
    const json sData = s.data.value_or(json::object());
    t.check("Scramble saves after a hint",
            s.status == SaveStatus::ok && number(stateOf(s.data), "hints_used") == 1);
    // A hint on a fresh score of 0 leaves -25, which shows that a negative score survives the
    // file.
    t.equal("score -25", number(&sData, "score", 0), std::int64_t{-25});
    Scores scrambleScores2;
    TestHost scrambleHost2;
    // Built without a word list, so whatever it plays has to come from the save.
    auto scramble2 = std::make_shared<ScrambleGame>("medium", scrambleScores2);
    scramble2->setHost(scrambleHost2);
    scramble2->restore(sData);
    scramble2->resumeRestored();
    // Compares the scrambled letters themselves, since shuffling the word again would change the
    // puzzle for the player.
    t.check("same letters, same hints",
            scramble2->scrambled == scramble->scrambled && scramble2->hintsUsed == 1);
    // Only the start is compared, because the order of the letters that follow is not fixed here.
    t.check("welcome back",
            startsWith(scrambleHost2.last(),
                       "Welcome back to Word Scramble. Medium difficulty. Word 1 of 3. The letters are: "),
            [&] { return scrambleHost2.last(); });
    t.equal("resume label", ScrambleGame::resumeLabel(sData),
            std::string("Resume your game: word 1 of 3, score -25"));
    scramble->submit("zzzz");
    flush(*scramble);
    const auto s2 = loadSave("word_scramble");
    t.equal("a wrong answer saves", number(SafeJSON::member(s2.data ? &*s2.data : nullptr, "stats"), "wrong"),
            std::int64_t{1});
    // Ends the first game. The second one was restored from the copy in sData, so it does not need
    // the file.
    scramble->endNow();
    t.check("Scramble's end deletes the save", !saveExists("word_scramble"));

    // Hangman.
    discardSave("hangman");
    Scores hangmanScores;
    TestHost hangmanHost;
    auto hangman = std::make_shared<HangmanGame>(
        "easy", hangmanScores, std::vector<HangmanWord>{{"elephant", "Largest land animal with a trunk"}});
    hangman->setHost(hangmanHost);
    hangman->start();
    // e is in elephant and z is not, so one guess of each kind is saved and the lives go from 8 to
    // 7.
    hangman->guess("e");
    hangman->guess("z");
    flush(*hangman);
    const auto h1 = loadSave("hangman");
    const json h1Data = h1.data.value_or(json::object());
    const json* h1State = stateOf(h1.data);
    t.check("Hangman saves after each guess",
            h1.status == SaveStatus::ok && text(h1State, "word") == "elephant" &&
                SafeJSON::stringList(SafeJSON::member(h1State, "guessed")) ==
                    std::vector<std::string>{"e", "z"} &&
                number(h1State, "lives") == 7 && number(h1State, "max_lives") == 8,
            [&] { return h1State ? h1State->dump() : std::string("no state"); });
    Scores hangmanScores2;
    TestHost hangmanHost2;
    auto hangman2 = std::make_shared<HangmanGame>("easy", hangmanScores2);
    hangman2->setHost(hangmanHost2);
    hangman2->restore(h1Data);
    hangman2->resumeRestored();
    // Sorted in a copy, so the order in which the second game holds the letters does not matter.
    std::vector<std::string> letters2 = hangman2->guessed;
    std::sort(letters2.begin(), letters2.end());
    t.check("same letters and lives", letters2 == std::vector<std::string>{"e", "z"} && hangman2->lives == 7);
    const auto lines2 = hangmanHost2.all();
    // Two lines are expected, the greeting and then the progress, so the greeting is the last but
    // one. The size test keeps the index from going below zero.
    t.equal("welcome back", lines2.size() >= 2 ? lines2[lines2.size() - 2] : std::string(),
            std::string("Welcome back to Hangman. Easy difficulty. 0 words completed."));
    // Only the e at places 1 and 3 of elephant is known, which leaves six of the eight letters
    // blank.
    t.equal("then the progress line, queued, upper case (B4 bug 24)", hangmanHost2.last(),
            std::string("Word: E blank E blank blank blank blank blank. Lives: 7. Guessed letters: E, Z."));
    t.check("queued, not interrupting", !hangmanHost2.lines.empty() && !hangmanHost2.lines.back().interrupt);
    // With e already guessed, these six letters complete elephant. The game then stands between
    // two words, and the next save must say so.
    for (char c : std::string("lphant"))
        hangman->guess(std::string(1, c));
    flush(*hangman);
    const auto h2 = loadSave("hangman");
    const json h2Data = h2.data.value_or(json::object());
    const json* between = SafeJSON::member(stateOf(h2.data), "between_words");
    // The value has to be a real boolean; a 1 in its place would fail.
    t.check("a won word saves with between_words", between && between->is_boolean() && between->get<bool>());
    Scores hangmanScores3;
    TestHost hangmanHost3;
    // The one word given is cat, so the new word after resuming is known to have 3 letters.
    auto hangman3 =
        std::make_shared<HangmanGame>("easy", hangmanScores3, std::vector<HangmanWord>{{"cat", "x"}});
    hangman3->setHost(hangmanHost3);
    hangman3->restore(h2Data);
    hangman3->resumeRestored();
    t.check("resume between words starts a new word",
            hangmanHost3.said("Welcome back to Hangman. Easy difficulty. 1 word completed.") &&
                startsWith(hangmanHost3.last(), "New word! 3 letters"),
            [&] { return lastLines(hangmanHost3, 2); });
    // The score is taken from the save itself, so this line tests the wording and the count of
    // words, not the points.
    t.equal("resume label", HangmanGame::resumeLabel(h2Data),
            "Resume your game: 1 word completed, score " + SavedGames::grouped(number(&h2Data, "score", 0)));
    // The first game is still at its prompt, so carrying on must repeat the prompt and not a
    // progress line.
    hangman->keepPlaying();
    t.equal("Keep playing at the between-words prompt", hangmanHost.last(),
            std::string("Ready for the next word? Press Enter to continue or Escape to quit."));
    hangman->endNow();
    // Resuming started a new word, whose save may still be on its way; the flush lets it land
    // before the file is discarded.
    flush(*hangman3);
    hangman3->slot().discard();
    discardSave("category");

    // Category Challenge.
    Scores categoryScores;
    TestHost categoryHost;
    // The two categories are given in order, so one accepted word for Animals leads to Food.
    auto category =
        std::make_shared<CategoryGame>("medium", categoryScores, std::vector<std::string>{"Animals", "Food"});
    category->setHost(categoryHost);
    category->start();
    category->submit("cat");
    flush(*category);
    const auto c = loadSave("category");
    const json cData = c.data.value_or(json::object());
    const json* cState = stateOf(c.data);
    const auto usedWords = SafeJSON::stringList(SafeJSON::member(cState, "used_words"));
    // One answer was given, yet rounds_played is 2 and both categories are used: the save
    // describes the round just loaded, not the one just answered.
    t.check("Category saves when a round loads",
            c.status == SaveStatus::ok && number(cState, "rounds_played") == 2 &&
                contains(usedWords, "cat") &&
                SafeJSON::stringList(SafeJSON::member(cState, "used_categories")) ==
                    std::vector<std::string>{"Animals", "Food"},
            [&] { return cState ? cState->dump() : std::string("no state"); });
    Scores categoryScores2;
    TestHost categoryHost2;
    auto category2 = std::make_shared<CategoryGame>("medium", categoryScores2);
    category2->setHost(categoryHost2);
    category2->restore(cData);
    category2->resumeRestored();
    // The used words are compared with those of the first game, so a word already played stays
    // used after resuming.
    t.check("same category and words",
            category2->category == "Food" && category2->usedWords == category->usedWords);
    t.equal(
        "welcome back", categoryHost2.last(),
        std::string(
            "Welcome back to Category Challenge. Medium difficulty. Round 2 of 10. Category: Food. Name a "
            "word that fits."));
    const std::string label = CategoryGame::resumeLabel(cData);
    t.check("resume label", startsWith(label, "Resume your game: round 2 of 10, score "),
            [&] { return label; });
    t.equal("delete confirmation", CategoryGame::confirmText(cData),
            std::string("Delete your saved game and start a new one?"));
    category->endNow();
    t.check("Category's end deletes the save", !saveExists("category"));
    Scores speedScores;
    t.check("Speed Spell has no save", !std::make_shared<SpeedSpellGame>("easy", speedScores)->saves());
}

// Refusals are tried first on the gate itself, then in four games. The words are learned in the
// shared filter, so it is reset and its file removed at the end.
void gate(SelfTester& t) {
    t.section("The refused-word gate");
    LearnedFilter& learned = LearnedFilter::shared();
    learned.learn("blorpish", {"ethnic slur"});
    const auto& listed = WordData::shared().wholeWordBlock;
    // With an empty bundled list the learned word stands in, so the checks below still have a word
    // that is refused.
    const std::string blocked = listed.empty() ? std::string("blorpish") : *listed.begin();
    t.check("the gate knows the bundled list", GameEngine::inappropriate(blocked));
    t.check("and learned words, in any case",
            GameEngine::inappropriate("blorpish") && GameEngine::inappropriate("BLORPISH"));
    t.check("innocent host words pass",
            !GameEngine::inappropriate("peacock") && !GameEngine::inappropriate("cockpit"));
    t.check("a learned word never matches by substring", !GameEngine::inappropriate("blorpishness"));
    const std::string refusal(ContentFilter::gameRefusal);
    t.equal("the refusal, verbatim", refusal,
            std::string("That word is not allowed in Tarvelo. Try another word."));
    // The refusal is spoken aloud, so it must not contain the word it refuses.
    t.check("it never repeats the word", refusal.find(blocked) == std::string::npos);

    // Word Chain.
    {
        // Scores and host are declared before the game, so they are destroyed after it; the game
        // uses both by reference.
        Scores scores;
        TestHost host;
        host.forceValid = true;
        auto game = std::make_shared<WordChainGame>("hard", scores, 'a');
        game->setHost(host);
        game->start();
        game->submit("apple");
        // Set by hand to a value that one accepted word does not give, so either a break or a step
        // up would show.
        scores.currentStreak = 4;
        const std::int64_t wrongBefore = scores.totalWrong;
        // The word starts with e, as apple requires, and the host calls it valid, so nothing but
        // the gate can turn it down.
        learned.learn("eblorpish", {"vulgar"});
        host.sounds.clear();
        // Counted after apple, since that turn may have cleared the input too.
        const int clearedBefore = host.cleared;
        bool asked = false;
        // The hook runs when the host is asked about a word, so the flag stays false if the gate
        // refuses before that.
        host.beforeVerdict = [&](const std::string&) { asked = true; };
        game->submit("eblorpish");
        t.equal("Word Chain refuses", host.last(), refusal);
        t.check("the chain is untouched",
                game->chain == std::vector<std::string>{"apple"} && game->letter == 'e');
        t.equal("a refusal does not break the streak", scores.currentStreak, std::int64_t{4});
        t.equal("nor count a wrong answer", scores.totalWrong, wrongBefore);
        t.check("nothing is sent to be checked", !asked);
        t.check("menu_back, never chain_break",
                contains(host.sounds, "menu_back") && !contains(host.sounds, "chain_break"));
        t.check("the typed text is cleared", host.cleared > clearedBefore);
        host.beforeVerdict = nullptr;
        // Drops the earlier refusal, so the next check can only pass on a line spoken from here
        // on.
        host.lines.clear();
        // This word starts with b while the chain needs e. The gate must come before the letter
        // rule, or the player would hear about the letter instead.
        game->submit("blorpish");
        t.equal("refused even when the letter is wrong", host.last(), refusal);
        // The word is not yet learned when it is submitted, so it passes the first test and
        // becomes refused while it is being checked. The game therefore has to ask the gate again
        // once the verdict is in.
        host.beforeVerdict = [&](const std::string& word) { learned.learn(word, {"ethnic slur"}); };
        game->submit("eblorpo");
        t.check("a word learned in flight is still refused",
                host.last() == refusal && game->chain == std::vector<std::string>{"apple"},
                [&] { return host.last(); });
        host.beforeVerdict = nullptr;
        game->slot().discard();
    }

    // Category Challenge.
    {
        Scores scores;
        TestHost host;
        auto game = std::make_shared<CategoryGame>("medium", scores, std::vector<std::string>{"Animals"});
        game->setHost(host);
        game->start();
        game->submit("cat");
        // Taken after cat was answered, so the comparison below covers the refusals alone.
        const std::int64_t round = game->round;
        scores.currentStreak = 2;
        const std::int64_t wrongBefore = scores.totalWrong;
        // One word comes from the learned filter and one from the bundled list, so both sources
        // are tried through the same game.
        for (const auto& [word, label] : std::vector<std::pair<std::string, std::string>>{
                 {"blorpish", "a learned word"}, {blocked, "a listed word"}}) {
            game->submit(word);
            t.check("Category refuses " + label + " without saying it",
                    host.last() == refusal && host.last().find(word) == std::string::npos,
                    [&] { return host.last(); });
            t.check("no cost and the round does not advance",
                    scores.currentStreak == 2 && scores.totalWrong == wrongBefore && game->round == round);
        }
        const auto all = host.all();
        // Searches everything the game said, not just the last line, for a piece of the usual
        // reply to a wrong answer.
        t.check("never 'not on my list' for a blocked word",
                std::none_of(all.begin(), all.end(), [](const std::string& line) {
                    return line.find("on my list") != std::string::npos;
                }));
        game->slot().discard();
    }

    // Word Scramble.
    {
        Scores scores;
        TestHost host;
        auto game = std::make_shared<ScrambleGame>("medium", scores, std::vector<std::string>{"planet"});
        game->setHost(host);
        game->start();
        scores.currentStreak = 3;
        game->submit("blorpish");
        // Besides the spoken refusal, the streak and the count of wrong answers must stay as they
        // were.
        t.check("Scramble refuses a blocked answer",
                host.last() == refusal && scores.currentStreak == 3 && game->wrongCount == 0,
                [&] { return host.last(); });
        // The refusal left the same word in play, so its right answer is still accepted.
        game->submit("planet");
        t.check("and still accepts its own word", anyStartsWith(host, "Correct!"));
    }

    // Speed Spell.
    {
        Scores scores;
        TestHost host;
        auto game = std::make_shared<SpeedSpellGame>("easy", scores, std::vector<std::string>{"garden"});
        game->setHost(host);
        game->start();
        // The host's clock is set by hand to just after the start, so the real time the test takes
        // plays no part.
        host.clock = game->startTime + 1;
        game->submit("blorpish");
        // Here a blocked word gets the usual reply to a wrong answer, not the refusal line. The
        // whole sentence is compared, so the blocked word could not slip into it unnoticed.
        t.check("Speed Spell: the blocked word is neither said nor spelled, the word is",
                host.said("Not quite! The word was garden, spelled G,, A,, R,, D,, E,, N."),
                [&] { return host.last(); });
    }

    // Forgets the made-up words, in memory and on disk, so that later suites do not find them
    // refused.
    learned.reset();
    std::error_code ec;
    std::filesystem::remove(LearnedFilter::path(), ec);
}

} // namespace GameSaveTests
