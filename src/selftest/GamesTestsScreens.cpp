// The games' menus and progress screens, built by their builders and read
// row by row without being shown, against the application's own stores in
// the self-test's scratch folder.
#include "app/App.h"
#include "data/C.h"
#include "games/GameLauncher.h"
#include "games/GamesArea.h"
#include "games/ProgressScreens.h"
#include "platform/PlatformWords.h"
#include "selftest/GamesTests.h"
#include "selftest/GamesTestsSupport.h"
#include "selftest/SelfTester.h"
#include "ui/ListScreen.h"

#include <algorithm>

namespace GamesTests {

using namespace GamesTestsSupport;

namespace {

// The separator goes in only once there is some text, so {"a", "b"} with ", " gives "a, b". Empty
// strings at the front therefore leave no separator behind, and an empty list gives an empty
// string.
std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
    std::string out;
    for (const auto& line : lines)
        out += (out.empty() ? "" : separator) + line;
    return out;
}

// A game's How to Play page as the Learn to Play row reads it.
std::vector<std::string> page(std::string_view key) {
    // The keys are string views, which do not turn into a std::string by themselves, hence the
    // explicit copy.
    return GamesArea::howToPlay(std::string(key));
}

// Checks the help pages as plain text. Where the wording may stand anywhere the page is joined
// into one string and searched; where a whole line is expected, contains() compares complete
// lines, so a change of a single character in the page fails the check.
void howToPlayRows(SelfTester& t) {
    for (std::string_view key : C::gameKeys) {
        const std::string text = joined(page(key), "\n");
        // A Linux page names Control, Alt and Super; another platform's key word is a slip.
        const bool clean =
            !text.empty() &&
            std::none_of(std::begin(PlatformWords::foreignKeyWords), std::end(PlatformWords::foreignKeyWords),
                         [&](std::string_view word) { return text.find(word) != std::string::npos; });
        // An empty page counts as a failure too, since a search for foreign words would otherwise
        // pass on it. The failure note then says "no page" instead of showing nothing.
        t.check("How to Play " + std::string(key) + " names this computer's keys only", clean,
                [&] { return text.empty() ? std::string("no page") : text; });
    }
    const std::string category = joined(page("category"), " ");
    t.check("Category lists the real categories (no Colors)",
            category.find("Technology") != std::string::npos && category.find("Jobs") != std::string::npos &&
                category.find("Colors") == std::string::npos);
    t.check("Word Chain no longer contradicts itself on Hard",
            contains(page("word_chain"), "Words must be at least 3 letters long, or 4 on Hard."));
    // Speed Spell is not in this list, so its page is not asked for the line about saving.
    for (const char* key : {"word_scramble", "hangman", "category", "word_chain"})
        t.check("How to Play " + std::string(key) + " explains saving",
                contains(page(key), "Escape: Save and leave, end the game, or keep playing."));
    t.check("Word Chain's SAVING section",
            contains(page("word_chain"), "Starting a new chain asks before it deletes the saved one."));
    t.check("Scramble lengths come from the lists",
            contains(page("word_scramble"), "Easy: common words of 3 to 6 letters."));
}

} // namespace

// Reads rows and lines from the builders and compares them with fixed texts. The score tables and
// word lists belong to the shared App, so they are given known contents before the lines made from
// them are read, and a check that depends on them must stay after that step.
void screens(SelfTester& t) {
    t.section("Game menus and progress screens");
    App& app = App::shared();

    t.equal("games menu", rowTexts(*GamesArea::gamesMenu()),
            std::vector<std::string>{"Word Scramble", "Hangman", "Speed Spell", "Category Challenge",
                                     "Word Chain", "Back"});
    // Row 1 is the Difficulty row, which the adjust() and rowText() calls below address by that
    // number.
    auto submenu = GameLauncher::submenu("hangman");
    t.equal("submenu", rowTexts(*submenu),
            std::vector<std::string>{"Learn to Play", "Difficulty: " + app.settings.difficultyTitle(),
                                     "Start Game", "Go Back"});
    // The difficulty is noted instead of assumed, so the checks name no particular starting value.
    // Left after Right has to bring back exactly this one, which also leaves the shared setting as
    // it was found.
    const std::string noted = app.settings.difficulty;
    submenu->adjust(1, +1);
    t.check("Right on Difficulty moves on and saves",
            app.settings.difficulty != noted &&
                submenu->rowText(1).find(app.settings.difficultyTitle()) != std::string::npos,
            [&] { return app.settings.difficulty + " / " + submenu->rowText(1); });
    submenu->adjust(1, -1);
    t.equal("and Left moves back", app.settings.difficulty, noted);

    howToPlayRows(t);

    const auto stats = ProgressScreens::statisticsLines();
    // An exact count: a statistic added or removed has to be matched here, and likewise the 24
    // achievements below.
    t.equal("statistics lines", stats.size(), std::size_t{11});
    t.check("statistics first line", !stats.empty() && startsWith(stats.front(), "Games played: "),
            [&] { return stats.empty() ? std::string("no lines") : stats.front(); });

    // With no value given, locked and unlocked achievements are both listed. Which ones are
    // unlocked depends on the stored progress, so only the ending of the first line is checked,
    // and either ending will do.
    const auto achievements = ProgressScreens::achievementLines(std::nullopt);
    t.equal("all achievements listed", achievements.size(), std::size_t{24});
    t.check("achievement line shape",
            !achievements.empty() && (endsWith(achievements.front(), " - Locked") ||
                                      endsWith(achievements.front(), " - UNLOCKED")),
            [&] { return achievements.empty() ? std::string("no lines") : achievements.front(); });

    // Assigning an empty table removes whatever scores were there, so the line for an empty table
    // is certain to be due.
    app.scores.highScores["word_chain"] = {};
    t.equal("empty high score table", ProgressScreens::highScoreLines("word_chain"),
            std::vector<std::string>{"No high scores yet. Play a game to set one!"});
    // The table is stored under "category_guess" but asked for as "category", the game's key
    // elsewhere, so this also checks that highScoreLines() turns the one into the other. Storing
    // the entry under "category" would not test that.
    app.scores.highScores["category_guess"] = {Scores::Entry{500, "2026-08-25 19:02", 4}};
    const auto category = ProgressScreens::highScoreLines("category");
    // Only the rank and the points are compared, which leaves the form of the date and the streak
    // open.
    t.check("high score line", !category.empty() && startsWith(category.front(), "1. 500 points, "),
            [&] { return category.empty() ? std::string("no lines") : category.front(); });
    t.equal("high scores lists every game", ProgressScreens::highScores()->rowCount(), std::int64_t{6});

    std::vector<std::string> practiceRows = rowTexts(*ProgressScreens::practiceMode());
    // Cuts a label at the first " (" so that a bracketed part, which may vary, does not matter. A
    // label without one, such as Back, stays whole, because find() then returns npos and substr()
    // takes everything.
    for (auto& label : practiceRows)
        label = label.substr(0, label.find(" ("));
    t.equal("practice mode", practiceRows,
            std::vector<std::string>{"Practice Missed Words", "Custom Word List", "Add Custom Word",
                                     "Remove Words", "View Word History", "Back"});

    // Both lists must be filled before removeWords() builds its rows. One word of each kind is
    // enough to show the two labels and that custom words come first.
    app.session.customWords = {"don't"};
    app.session.wordsMissed = {"rhythm"};
    const auto remove = ProgressScreens::removeWords();
    t.equal("remove words lists both kinds", remove->rowText(0) + " / " + remove->rowText(1),
            std::string("don't (custom word) / rhythm (missed word)"));
    t.check("custom words may hold an apostrophe or a hyphen",
            ProgressScreens::wordCharacters("'") && ProgressScreens::wordCharacters("-"));

    // The session is shared, so the two sample words are taken out again once they have been read.
    app.session.customWords.clear();
    app.session.wordsMissed.clear();
    // Stays empty if the key is not among the names, and the comparison then fails.
    std::string categoryName;
    for (const auto& [key, name] : C::gameNames)
        if (key == "category")
            categoryName = name;
    t.equal("Quick Play names Category Challenge in full", categoryName, std::string("Category Challenge"));
}

} // namespace GamesTests
