// Category Challenge judged on the built-in lists as a learner answers: a country of two
// words typed without its space, the answers children and adults give, and a plural or
// singular of a listed noun; but no plural of a name or of a verb, and no misspelt plural.
#include "ScratchDir.h"
#include "data/Scores.h"
#include "data/WordData.h"
#include "games/CategoryGame.h"
#include "games/SaveSlot.h"
#include "selftest/TestHost.h"
#include "speech/Plurals.h"

#include <gtest/gtest.h>

namespace {

// Plays a fresh Category Challenge for each question asked, against the real word lists.
class CategoryAnswers : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A static is set once in the process, so the shared lists are loaded by the first test to
        // run and kept for the others.
        static const bool loaded = [] {
            WordData::shared().loadSmall();
            WordData::shared().loadSpellingNow();
            return true;
        }();
        (void)loaded;
    }

    // What the game answers to the last of the guesses, given in rounds of the category.
    std::string answerTo(const std::string& category, const std::vector<std::string>& guesses) {
        // New scores for each call keep a streak from one answer out of the next one's points,
        // which right() relies on.
        Scores scores;
        TestHost host;
        // With one category to draw from, every round is of that category.
        auto game = std::make_shared<CategoryGame>("medium", scores, std::vector<std::string>{category});
        game->setHost(host);
        game->start();
        std::size_t answered = 0;
        for (const std::string& guess : guesses) {
            // Marks where the lines stood before this guess. After the loop it points at the first
            // line said to the last guess, not at a later prompt.
            answered = host.lines.size();
            game->submit(guess);
        }
        // Drops the game's save, so one call leaves nothing for the next to find.
        game->slot().discard();
        // An empty string means the last guess was met with silence.
        return answered < host.lines.size() ? host.lines[answered].text : std::string();
    }
};

// The expected praise for a first answer: 100 points and 10 more for each letter typed. "icecream"
// has 8 letters, so it earns 180, though it is said as "ice cream".
std::string right(const std::string& said, const std::string& category, int letters) {
    return "Correct! " + said + " fits " + category + ". Plus " + std::to_string(100 + 10 * letters) +
           " points.";
}

// The expected answer to a real word that is not in the category; compare the "doesn't fit" line
// that a wrong answer gets.
std::string notListed(const std::string& guess, const std::string& category) {
    return "I don't have " + guess + " on my list for " + category + ". Try another one!";
}

} // namespace

// The game says the answer back with its space, while the points follow what was typed:
// "newzealand" is 10 letters and earns 200, not the 210 that counting the space would give.
TEST_F(CategoryAnswers, AnswersOfSeveralWordsCountTypedWithoutTheirSpaces) {
    const struct {
        const char* category;
        const char* typed;
        const char* said;
    } cases[] = {
        {"Countries", "newzealand", "new zealand"},
        {"Countries", "southafrica", "south africa"},
        {"Countries", "srilanka", "sri lanka"},
        {"Food", "icecream", "ice cream"},
        {"Food", "hotdog", "hot dog"},
        {"Sports", "tabletennis", "table tennis"},
        {"Jobs", "busdriver", "bus driver"},
        {"Technology", "screenreader", "screen reader"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answerTo(c.category, {c.typed}),
                  right(c.said, c.category, static_cast<int>(std::string(c.typed).size())))
            << c.typed;
}

// Each answer has a game to itself, so the order of the words does not matter and none can be
// refused as already used. "hen" earns 130 points.
TEST_F(CategoryAnswers, EverydayAnswersFitTheirCategories) {
    const struct {
        const char* category;
        std::vector<std::string> answers;
    } cases[] = {
        {"Animals", {"hen", "rooster", "chick", "bunny"}},
        {"Food", {"meat", "fruit"}},
        {"Sports", {"goalball", "frisbee"}},
        {"Music", {"singing"}},
        {"Technology", {"ipad", "iphone", "braille"}},
        {"Jobs", {"police", "carer", "footballer", "youtuber"}},
    };
    for (const auto& c : cases)
        for (const std::string& answer : c.answers)
            EXPECT_EQ(answerTo(c.category, {answer}),
                      right(answer, c.category, static_cast<int>(answer.size())))
                << answer;
}

// The game says back the form that was guessed, not the listed one. "hotdogs" brings both rules
// together: it is heard as "hot dogs", and its 7 typed letters earn 170. "cymbal" and "noodle" go
// the other way, from plural to singular.
TEST_F(CategoryAnswers, APluralOrSingularOfAListedNounCounts) {
    const struct {
        const char* category;
        const char* guess;
        const char* said;
    } cases[] = {
        {"Food", "eggs", "eggs"},          {"Food", "grapes", "grapes"},
        {"Food", "cherries", "cherries"},  {"Food", "tomatoes", "tomatoes"},
        {"Food", "hotdogs", "hot dogs"},   {"Music", "cymbal", "cymbal"},
        {"Animals", "mice", "mice"},       {"Animals", "geese", "geese"},
        {"Animals", "wolves", "wolves"},   {"Animals", "puppies", "puppies"},
        {"Animals", "monkeys", "monkeys"}, {"Animals", "foxes", "foxes"},
        {"Jobs", "firemen", "firemen"},    {"Nature", "leaves", "leaves"},
        {"Food", "noodle", "noodle"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answerTo(c.category, {c.guess}),
                  right(c.said, c.category, static_cast<int>(std::string(c.guess).size())))
            << c.guess;
}

// Taking off or adding an s is not enough to make a match: "turkeys" is not the country, "sings"
// is not a noun and "athletic" is not a singular of athletics. "mouses" and "wolfs" are known
// words but not the animals' plurals, so they get the milder line that "tomatos" does not.
TEST_F(CategoryAnswers, NoPluralOfANameAVerbOrASportNamedInTheIcs) {
    const struct {
        const char* category;
        const char* guess;
        std::string heard;
    } cases[] = {
        // Real words, turned away without cost.
        {"Countries", "turkeys", notListed("turkeys", "Countries")},
        {"Music", "sings", notListed("sings", "Music")},
        {"Sports", "athletic", notListed("athletic", "Sports")},
        {"Animals", "mouses", notListed("mouses", "Animals")},
        {"Animals", "wolfs", notListed("wolfs", "Animals")},
        // A misspelt plural is a wrong answer.
        {"Food", "tomatos", "tomatos doesn't fit Food. Try again!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answerTo(c.category, {c.guess}), c.heard) << c.guess;
}

// The refusal names the form just typed, "eggs", although "egg" was the answer given. A repeated
// "newzealand" is named with its space, as it was when accepted.
TEST_F(CategoryAnswers, AnotherFormOfAnAnswerAlreadyGivenIsNotAnotherAnswer) {
    EXPECT_EQ(answerTo("Food", {"egg", "eggs"}), "You already used eggs. Try another one!");
    EXPECT_EQ(answerTo("Countries", {"newzealand", "newzealand"}),
              "You already used new zealand. Try another one!");
}

// The lists are compared in order, so the first form matters too: "scarves" comes before "scarfs",
// but "mangos" before "mangoes". Endings alone do not decide: "peach" takes es and "stomach" only
// s, "tomato" takes es and "piano" only s. Some irregular nouns keep the regular form as a second
// one, such as "firemans", while "mouse" and "child" do not.
TEST(PluralsTest, TheRulesOfTheLanguageNotJustAnS) {
    const struct {
        const char* noun;
        std::vector<std::string> plurals;
    } cases[] = {
        {"cat", {"cats"}},
        {"box", {"boxes"}},
        {"peach", {"peaches"}},
        {"dish", {"dishes"}},
        {"bus", {"buses"}},
        {"cherry", {"cherries"}},
        {"monkey", {"monkeys"}},
        {"tomato", {"tomatoes"}},
        {"piano", {"pianos"}},
        {"mango", {"mangos", "mangoes"}},
        {"wolf", {"wolves"}},
        {"knife", {"knives"}},
        {"scarf", {"scarves", "scarfs"}},
        {"roof", {"roofs"}},
        {"mouse", {"mice"}},
        {"child", {"children"}},
        {"sheep", {"sheep"}},
        {"quiz", {"quizzes"}},
        {"crisis", {"crises", "crisises"}},
        {"stomach", {"stomachs"}},
        {"goldfish", {"goldfish", "goldfishes"}},
        {"fireman", {"firemen", "firemans"}},
        {"policewoman", {"policewomen", "policewomans"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plurals::of(c.noun), c.plurals) << c.noun;
}
