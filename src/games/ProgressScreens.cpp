/*
 * Makes the menus and pages for practice, statistics, achievements and high scores from the data
 * held by App::shared(). Each list gets a build function that makes its rows and is filled once
 * before it is returned, ready to be pushed. The row actions read the session or scores again when
 * chosen, so a page shows the state at that moment. Practice goes from the menu through practice()
 * to an introduction page, which then gives way to a PracticeScreen. Functions ending in Lines
 * return plain text and open no screen.
 */
#include "games/ProgressScreens.h"

#include "app/App.h"
#include "app/Shell.h"
#include "app/ShellRows.h"
#include "data/C.h"
#include "data/Dates.h"
#include "data/Durations.h"
#include "data/Numbers.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "games/AchievementsMenu.h"
#include "games/GameEngine.h"
#include "games/LiveList.h"
#include "games/PracticeScreen.h"
#include "speech/Audio.h"
#include "speech/ContentFilter.h"
#include "speech/Speaker.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/PromptField.h"
#include "ui/ReadingScreen.h"
#include "ui/TextPromptScreen.h"

#include <algorithm>
#include <random>

namespace ProgressScreens {

using Numbers::decimal;

namespace {

// The most words in one run: a list of 25 gives 10 of them, a list of 4 gives all 4.
constexpr std::size_t wordsPerPractice = 10;
// These two names are page titles and also a switch: practice() compares its name with customWords
// to choose the advice for an empty list.
const std::string missedWords = "Missed Words";
const std::string customWords = "Custom Words";

// Does nothing when there is no window, so callers need no check of their own.
void push(std::shared_ptr<Screen> screen) {
    if (MainWindow* window = App::shared().window)
        window->push(std::move(screen));
}

void pop() {
    if (MainWindow* window = App::shared().window)
        window->pop();
}

void answer(const std::string& text) {
    Speaker::shared().answer(text, true);
}

// An escapable page that keeps the music playing.
void showPage(const std::string& title, std::vector<std::string> lines) {
    push(std::make_shared<ReadingScreen>(title, std::move(lines)));
}

ListItem row(std::string label, std::function<void()> action, bool gapBefore = false) {
    return ShellRows::row(std::move(label), std::move(action), gapBefore);
}

ListItem backRow(const std::weak_ptr<ListScreen>& list, bool gapBefore = false) {
    ListItem back = ShellRows::backRow(list);
    back.gapBefore = gapBefore;
    return back;
}

std::string countOf(const std::vector<std::string>& list) {
    return "(" + decimal(static_cast<std::int64_t>(list.size())) + ")";
}

// Asks before a word leaves one of the practice lists; the list stays open and shows the change.
void askToRemove(const std::weak_ptr<ListScreen>& list, const std::string& word, bool custom) {
    const std::string kind = custom ? "custom words" : "missed words";
    // The callback runs once the user has answered, so it keeps its own copy of the word and only
    // a weak hold on the list, which may be closed by then.
    Shell::confirm("Remove " + word + " from your " + kind + "?", "Yes", "No",
                   [list, word, custom](bool yes) {
                       if (!yes) {
                           answer("Kept " + word + ".");
                           return;
                       }
                       // Only the list named in the question is changed. A word that is on both
                       // lists stays on the other one.
                       Session& session = App::shared().session;
                       if (custom)
                           session.removeCustomWord(word);
                       else
                           session.removeMissedWord(word);
                       Audio::shared().play("menu_back");
                       answer("Removed " + word + ".");
                       // The rows must be rebuilt by hand, because Remove Words is a plain
                       // ListScreen and not a LiveList.
                       if (auto self = list.lock())
                           self->rebuild();
                   });
}

void submitCustomWord(const std::string& word) {
    // A refused word is not stored and the prompt stays open: this branch returns before the pop()
    // at the end, so the user can type another.
    if (ContentFilter::isInappropriate(word)) {
        Audio::shared().play("menu_back");
        answer(std::string(ContentFilter::gameRefusal));
        if (MainWindow* window = App::shared().window)
            if (auto* prompt = dynamic_cast<TextPromptScreen*>(window->top()); prompt && prompt->field) {
                // The field and its previous text are emptied together, so the two still agree
                // when the next letter is typed.
                prompt->field->clear();
                prompt->previous.clear();
            }
        return;
    }
    // False means the word was on the list already. That is not treated as an error: the user is
    // told, and the prompt closes just as it does after a new word.
    if (App::shared().session.addCustomWord(word)) {
        Audio::shared().play("correct");
        answer("Added " + word + " to your practice list.");
    } else {
        answer(word + " is already on your practice list.");
    }
    pop();
}

} // namespace

// A variable and not a plain function, so another order can be assigned; when it is left empty,
// practice() keeps the list's own order. The generator is seeded once, on first use, and then
// carries on, so later shuffles continue the same random sequence.
std::function<void(std::vector<std::string>&)> shuffle = [](std::vector<std::string>& words) {
    static std::mt19937 random{std::random_device{}()};
    std::shuffle(words.begin(), words.end(), random);
};

// --- Practice Mode ----------------------------------------------------------------------

std::shared_ptr<ListScreen> practiceMode() {
    // A LiveList, because the labels carry counts that change when the user practices, adds or
    // removes words and then comes back.
    auto menu = std::make_shared<LiveList>("Practice Mode", std::nullopt, MusicChoice::menu(), nullptr);
    // The build function is stored in the menu itself. A shared pointer captured there would make
    // the menu own itself, and it would not be freed.
    std::weak_ptr<ListScreen> weak = menu;
    menu->build = [weak] {
        const Session& session = App::shared().session;
        return std::vector<ListItem>{
            row("Practice Missed Words " + countOf(session.wordsMissed),
                [] { practice(App::shared().session.wordsMissed, missedWords); }),
            row("Custom Word List " + countOf(session.customWords),
                [] { practice(App::shared().session.customWords, customWords); }),
            row("Add Custom Word", [] { push(addCustomWord()); }),
            row("Remove Words", [] { push(removeWords()); }),
            row("View Word History", [] { push(wordHistory()); }),
            backRow(weak),
        };
    };
    menu->rebuild();
    return menu;
}

void practice(const std::vector<std::string>& words, const std::string& name) {
    // An empty list gets a page of advice in place of a run, so a PracticeScreen started from here
    // has at least one word.
    if (words.empty()) {
        showPage(name,
                 {"No words in " + name + " yet.",
                  name == customWords ? "Choose Add Custom Word to add one." : "Play some games first!"});
        return;
    }
    // Works on a copy, because words refers to the session's own list, and shuffling or cutting
    // that would change what is saved there.
    std::vector<std::string> chosen = words;
    // Calling an empty std::function throws, so it is tested first.
    if (shuffle)
        shuffle(chosen);
    // Cut after the shuffle, so every word on a long list has a chance to be picked. The other way
    // round, a run would use the first ten words each time.
    if (chosen.size() > wordsPerPractice)
        chosen.resize(wordsPerPractice);
    Audio::shared().play("practice_start");
    // The count stays plural, "1 words to practice", as the other editions say it.
    const std::vector<std::string> lines{
        "Practice Mode: " + name,
        decimal(static_cast<std::int64_t>(chosen.size())) + " words to practice",
        "Type each word and press Return",
        "Press Escape to exit early",
        "Press Return to begin!",
    };
    // The run takes the introduction's place: the menu below is not heard on the way.
    auto intro = std::make_shared<ReadingScreen>("Practice Mode", lines, true, MusicChoice::keep());
    // Called after this function has returned, so it holds its own copies of the chosen words and
    // the name.
    intro->followedBy = [chosen, name]() -> std::shared_ptr<Screen> {
        return std::make_shared<PracticeScreen>(chosen, name);
    };
    push(std::move(intro));
}

// Tests one character, not a whole word. The new-word prompt and PracticeScreen::keyDown() both
// use it, so whatever can be added by typing can also be typed in a run; widen it for both or the
// two drift apart. Digits and spaces are refused.
bool wordCharacters(const std::string& character) {
    return character == "'" || character == "-" || Unicode::isLetter(character);
}

std::shared_ptr<TextPromptScreen> addCustomWord() {
    // Designated initializers have to follow the order in which TextPromptOptions declares its
    // fields.
    return std::make_shared<TextPromptScreen>(
        "Add Custom Word", "Type a word to add to your practice list, then press Return.",
        "New practice word:", submitCustomWord,
        TextPromptOptions{.emptyMessage = "Please type a word first.",
                          .refusal = "Letters, apostrophes and hyphens only.",
                          .allowed = wordCharacters,
                          .onCancel = [] {
                              // Cancelling speaks and closes the prompt here, just as
                              // submitCustomWord() ends with its own pop().
                              answer("Cancelled.");
                              pop();
                          }});
}

std::shared_ptr<ListScreen> removeWords() {
    auto list = std::make_shared<ListScreen>(
        "Remove Words", "Choose a word to remove it from your practice lists.", MusicChoice::menu(), nullptr);
    std::weak_ptr<ListScreen> weak = list;
    // Runs again after each removal, so the rows follow the session. A word on both lists gets two
    // rows, the custom one first, and each row removes it from its own list only.
    list->build = [weak] {
        const Session& session = App::shared().session;
        std::vector<ListItem> rows;
        for (const std::string& word : session.customWords)
            rows.push_back(row(word + " (custom word)", [weak, word] { askToRemove(weak, word, true); }));
        for (const std::string& word : session.wordsMissed)
            rows.push_back(row(word + " (missed word)", [weak, word] { askToRemove(weak, word, false); }));
        // A row without an action, so an empty list says why it is empty and does not offer just
        // the way back.
        if (rows.empty())
            rows.push_back(ListItem{.label = "No words to remove."});
        rows.push_back(backRow(weak, true));
        return rows;
    };
    list->rebuild();
    return list;
}

std::shared_ptr<ReadingScreen> wordHistory() {
    // Only a reference, but the lines made from it are copies, so an open page does not change
    // when words are added later.
    const std::vector<std::string>& history = App::shared().session.wordHistory;
    if (history.empty())
        return std::make_shared<ReadingScreen>(
            "Word History", std::vector<std::string>{"No words in history yet. Play some games first!"});
    const auto n = static_cast<std::int64_t>(history.size());
    std::vector<std::string> lines;
    lines.reserve(history.size());
    // Numbers start at 1 and follow the stored order.
    for (std::int64_t i = 0; i < n; ++i)
        lines.push_back("Word " + decimal(i + 1) + ": " + history[static_cast<std::size_t>(i)]);
    return std::make_shared<ReadingScreen>("Word History - " + decimal(n) + (n == 1 ? " Word" : " Words"),
                                           std::move(lines));
}

// --- Statistics -------------------------------------------------------------------------

std::shared_ptr<ListScreen> statistics() {
    // A plain ListScreen is enough here: no label shows a figure, and each page works out its
    // figures when its row is chosen.
    auto list = std::make_shared<ListScreen>("Statistics", std::nullopt, MusicChoice::menu(), nullptr);
    std::weak_ptr<ListScreen> weak = list;
    list->build = [weak] {
        return std::vector<ListItem>{
            row("View All Stats", [] { showPage("Your Statistics", statisticsLines()); }),
            row("Session Time",
                [] {
                    // The time is read when the row is chosen, not when the menu was built. The
                    // page then keeps that value.
                    showPage("Session Time", {"Current session time: " +
                                              Durations::format(App::shared().session.sessionSeconds())});
                }),
            row("Export to File", [] { Shell::exportStats(); }),
            backRow(weak),
        };
    };
    list->rebuild();
    return list;
}

// Gathers the figures from three places: the scores, the session and the settings.
std::vector<std::string> statisticsLines() {
    const App& app = App::shared();
    const Scores& scores = app.scores;
    const Session& session = app.session;
    // The best streak is the larger of the session's and the scores' figures, so 7 and 5 give 7.
    // The total of 50 lessons is fixed text, while the total of achievements is counted from
    // WordData.
    return {
        "Games played: " + decimal(scores.gamesPlayed),
        "Correct answers: " + decimal(scores.totalCorrect),
        "Wrong answers: " + decimal(scores.totalWrong),
        "Accuracy: " + Numbers::fixed(scores.accuracy(), 1) + " percent",
        "Best streak: " + decimal(std::max(session.bestStreak, scores.bestStreak)) + " in a row",
        "Typing lessons completed: " + decimal(app.settings.lessonsCompleted()) + " of 50",
        "Best typing speed: " + Numbers::fixed(session.bestWPM, 0) + " words per minute",
        "Best word chain: " + GameEngine::plural(session.bestChain, "word"),
        "Dictionary lookups: " + decimal(session.dictionaryLookups),
        "Achievements unlocked: " + decimal(static_cast<std::int64_t>(session.achievements.size())) + " of " +
            decimal(static_cast<std::int64_t>(WordData::shared().achievements.size())),
        "Current session time: " + Durations::format(session.sessionSeconds()),
    };
}

// --- Achievements -------------------------------------------------------------------------

std::shared_ptr<ListScreen> achievements() {
    auto menu =
        std::make_shared<AchievementsMenu>("Achievements", std::nullopt, MusicChoice::menu(), nullptr);
    std::weak_ptr<ListScreen> weak = menu;
    // Makes the action for one row. The filter has three states: true shows the unlocked ones,
    // false the locked ones, and no value shows them all.
    auto view = [](const std::string& title, std::optional<bool> unlocked) {
        return [title, unlocked] {
            std::vector<std::string> lines = achievementLines(unlocked);
            if (lines.empty())
                lines.push_back("No achievements in this category yet. Keep playing!");
            showPage(title, std::move(lines));
        };
    };
    // Copies view, because the build function is called again after this function has returned and
    // its local variables are gone.
    menu->build = [weak, view] {
        return std::vector<ListItem>{
            row("View Unlocked", view("Unlocked Achievements", true)),
            row("View Locked", view("Locked Achievements", false)),
            row("View All", view("Achievements", std::nullopt)),
            backRow(weak),
        };
    };
    menu->rebuild();
    return menu;
}

// Goes through the defined achievements in their own order, not the order in which they were
// earned. An earned key without a definition gives no line.
std::vector<std::string> achievementLines(std::optional<bool> unlocked) {
    const std::vector<std::string>& earned = App::shared().session.achievements;
    std::vector<std::string> lines;
    for (const AchievementDef& def : WordData::shared().achievements) {
        const bool isUnlocked = std::find(earned.begin(), earned.end(), def.key) != earned.end();
        // The first test asks whether there is a filter, the second whether it disagrees. With
        // false as the filter, an unlocked achievement differs and is skipped; with no value
        // nothing is skipped.
        if (unlocked && *unlocked != isUnlocked)
            continue;
        lines.push_back(def.name + ": " + def.desc + " - " + (isUnlocked ? "UNLOCKED" : "Locked"));
    }
    return lines;
}

// --- High scores ----------------------------------------------------------------------------

namespace {

// Looks up a game's table under the name C::scoreKey() gives for its key. A missing table and an
// empty one both give null, so a caller with a pointer may use front() at once. The pointer leads
// into the scores themselves, so use it straight away and do not store it.
const std::vector<Scores::Entry>* tableOf(const std::string& key) {
    const auto& tables = App::shared().scores.highScores;
    const auto it = tables.find(std::string(C::scoreKey(key)));
    return it == tables.end() || it->second.empty() ? nullptr : &it->second;
}

} // namespace

std::shared_ptr<ListScreen> highScores() {
    auto list = std::make_shared<ListScreen>("High Scores", "Your ten best scores in each game.",
                                             MusicChoice::menu(), nullptr);
    std::weak_ptr<ListScreen> weak = list;
    list->build = [weak] {
        std::vector<ListItem> rows;
        // Goes through the list of games and not the score tables, so a game that has not been
        // played still gets a row.
        for (std::string_view key : C::gameKeys) {
            const std::string name(C::gameName(key));
            const auto* table = tableOf(std::string(key));
            // Takes the first entry as the best, which relies on the table being kept with the
            // highest score in front.
            const std::string best =
                table ? "best " + decimal(table->front().score) + " points" : std::string("no scores yet");
            // The action outlives this loop, and key is only a view of text, so the action keeps a
            // string of its own.
            rows.push_back(row(name + ": " + best, [key = std::string(key), name] {
                showPage("High Scores - " + name, highScoreLines(key));
            }));
        }
        rows.push_back(backRow(weak));
        return rows;
    };
    list->rebuild();
    return list;
}

// Writes one line for each entry, in the order of the table, without sorting.
std::vector<std::string> highScoreLines(const std::string& key) {
    const auto* table = tableOf(key);
    if (!table)
        return {"No high scores yet. Play a game to set one!"};
    std::vector<std::string> lines;
    std::int64_t place = 0;
    for (const Scores::Entry& entry : *table) {
        // The place is counted up for each entry, so two equal scores get places 1 and 2 and do
        // not share one.
        std::string line = decimal(++place) + ". " + decimal(entry.score) + " points";
        if (auto date = displayDate(entry.date))
            line += ", " + *date;
        // A streak of 0 or 1 is left out as not worth saying. A score of 850 with a streak of 4
        // and no date reads "1. 850 points, streak at the end 4".
        if (entry.streak > 1)
            line += ", streak at the end " + decimal(entry.streak);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<std::string> displayDate(const std::string& stored) {
    // A stored date that fits the pattern is written out in the user's locale, without the time of
    // day in the pattern given to longDate().
    if (auto date = Dates::parse(stored, "yyyy-MM-dd HH:mm"))
        return Dates::longDate(*date, Dates::userLocale());
    // No value tells highScoreLines() to leave the date out, comma included. Other text that does
    // not parse is shown as it was stored, so it is not lost.
    if (stored.empty())
        return std::nullopt;
    return stored;
}

} // namespace ProgressScreens
