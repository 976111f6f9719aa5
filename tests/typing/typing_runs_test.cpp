// The typing runs' edges that the self-test's rows do not reach.
#include "data/WordData.h"
#include "typing/FreeTypingRun.h"
#include "typing/KeyGuidance.h"
#include "typing/LessonRun.h"
#include "typing/SentenceRun.h"
#include "typing/SpeedTestRun.h"
#include "typing/TypingText.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// Serves as a run's pick, so that a phrase chosen from a list is its first one and whole sentences
// can be compared. The empty case is needed because front on an empty vector is undefined.
std::string firstOf(const std::vector<std::string>& list) {
    return list.empty() ? std::string() : list.front();
}

// Keeps the spoken outputs in their order and drops the rest, so a sound among them does not
// disturb a comparison of sentences.
std::vector<std::string> says(const TypingOutputs& outputs) {
    std::vector<std::string> out;
    for (const auto& e : outputs)
        if (e.isSay())
            out.push_back(e.text);
    return out;
}

class TypingRunsTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, because the word data is shared by the whole
    // process.
    static void SetUpTestSuite() { WordData::shared().loadSmall(); }

    static Lesson lesson(std::vector<std::string> exercises) {
        Lesson l;
        l.id = 99;
        l.name = "Test";
        l.exercises = std::move(exercises);
        return l;
    }

    // Sends one byte per key press, so the text must be plain ASCII: a longer character would
    // arrive in pieces. The time moves on after each key, so "abcd" from 0 in steps of 0.25 is
    // typed at 0, 0.25, 0.5 and 0.75. The outputs of all keys are joined in order.
    static TypingOutputs typeText(LessonRun& run, const std::string& text, double start, double step) {
        TypingOutputs all;
        double t = start;
        for (char c : text) {
            const auto out = run.type(std::string(1, c), t);
            all.insert(all.end(), out.begin(), out.end());
            t += step;
        }
        return all;
    }
};

TEST_F(TypingRunsTest, AnEmptyExerciseIsSkippedWithASentence) {
    // Empty exercises stand on both sides of the one that can be typed. Starting passes over
    // number 1, and finishing "ab" passes over 3 and 4, which ends the run.
    LessonRun run(lesson({"", "ab", "", ""}));
    run.pick = firstOf;
    EXPECT_EQ(says(run.start()),
              (std::vector<std::string>{"Exercise 1 has nothing to type, so it is skipped.", "Type: A, B"}));
    const auto end = typeText(run, "ab", 0, 0.2);
    EXPECT_TRUE(run.finished);
    const auto texts = says(end);
    EXPECT_EQ(texts.back(), "Exercise 4 has nothing to type, so it is skipped.");
    EXPECT_TRUE(run.hasExercises());
    // A lesson made only of empty exercises has none to offer, while the run above still has one
    // after it is finished.
    EXPECT_FALSE(LessonRun(lesson({"", ""})).hasExercises());
}

TEST_F(TypingRunsTest, LessonClockCountsOnlyTheKeysOfEachExercise) {
    LessonRun steady(lesson({"abcd", "x"}));
    typeText(steady, "abcd", 0, 0.25);
    // The last key of the first exercise came at 0.75 and this one comes at 100. The 99.25 seconds
    // between them must not reach typingTime.
    typeText(steady, "x", 100, 0.25);
    // A one-character exercise adds its (zero) time but no timed characters.
    EXPECT_EQ(steady.timedChars, 3);
    // The first key only starts the clock, so four keys leave three timed characters and three
    // gaps of 0.25 seconds.
    EXPECT_DOUBLE_EQ(steady.typingTime, 0.75);
    // Three characters are 0.6 of a five-character word and 0.75 seconds are 0.0125 minutes, which
    // makes 48 words per minute.
    EXPECT_DOUBLE_EQ(steady.wpm(), 3.0 / 5.0 / (0.75 / 60.0));

    LessonRun paused(lesson({"abcd"}));
    paused.type("a", 50); // a long pause before the first key does not count
    // The keys land at 50, 50.25, 50.5 and 50.75, again 0.75 seconds for three timed characters,
    // so the speed equals the steady run's.
    typeText(paused, "bcd", 50.25, 0.25);
    EXPECT_DOUBLE_EQ(paused.wpm(), steady.wpm());

    EXPECT_TRUE(steady.finished);
    // A key that arrives after the end gives no output, and there is neither a text nor a next
    // character left to ask for.
    EXPECT_TRUE(steady.type("a", 200).empty());
    EXPECT_EQ(steady.currentText(), "");
    EXPECT_EQ(steady.nextChar(), std::nullopt);
}

TEST_F(TypingRunsTest, LessonsGradeUserPerceivedCharacters) {
    // "é" written as e and a combining accent is one key press, one character.
    LessonRun run(lesson({"e\u0301t"}));
    run.pick = firstOf;
    EXPECT_EQ(run.nextChar(), "e\u0301");
    // The bare letter is a miss, not half of the character, so the position stays where it is
    // until both code points arrive in one press.
    EXPECT_EQ(says(run.type("e", 0)), std::vector<std::string>{"oooh, close. try again. Type E\u0301."});
    run.type("e\u0301", 1);
    // The position counts characters: it is 1 here although the typed text is three bytes long in
    // UTF-8.
    EXPECT_EQ(run.position, 1);
    EXPECT_EQ(run.typedSoFar(), "e\u0301");
}

TEST_F(TypingRunsTest, ASecondMissInARowSaysWhereTheKeyIs) {
    // The places named below come from a table shared by the whole process, so it is set here and
    // not left as an earlier test had it.
    KeyGuidance::setCurrent(KeyGuidance(KeyGuidance::usPlaces(), "xkb:us", false));
    LessonRun run(lesson({"a^", "B\u00E9"}));
    run.pick = firstOf;
    const std::string miss = "oooh, close. try again. ";
    struct Step {
        const char* typed;
        std::vector<std::string> said;
    };
    const Step steps[] = {
        {"a", {"yup, that's it!"}},
        // The first miss names the key; the second, and every one after it, says where it is too.
        {"6", {miss + "Type caret."}},
        {"7",
         {miss + "Type caret. Number row, Shift plus 6, left Shift with your left little finger. Use your "
                 "right index."}},
        {"&",
         {miss + "Type caret. Number row, Shift plus 6, left Shift with your left little finger. Use your "
                 "right index."}},
        {"^", {"yup, that's it!", "Good!", "Type: capital B, \u00C9"}},
        // A right key starts the count again.
        {"b", {miss + "Type capital B."}},
        {"b",
         {miss + "Type capital B. Bottom row, left index finger stretch. Use your left index. Hold Shift "
                 "with the opposite hand for the capital."}},
        {"B", {"yup, that's it!"}},
        // A key no keyboard table places is only named.
        {"e", {miss + "Type \u00C9."}},
        {"e", {miss + "Type \u00C9."}},
    };
    // One run goes through all the steps, so the order of the rows matters: what a miss says
    // depends on the misses before it. The keys are half a second apart, the first at 0.5.
    double t = 0;
    for (const auto& step : steps)
        EXPECT_EQ(says(run.type(step.typed, t += 0.5)), step.said) << step.typed;
}

TEST_F(TypingRunsTest, WordTestEdges) {
    SpeedTestRun test(30);
    // Replaced before start, because start already takes the first word from it. With "cat" each
    // time, one submitted word adds 3 to targetChars.
    test.draw = [] { return std::string("cat"); };
    test.start();
    // Space with nothing typed is a wrong word with no characters and moves on.
    test.submit("");
    EXPECT_EQ(test.errors, 1);
    EXPECT_EQ(test.correctChars, 0);
    EXPECT_EQ(test.targetChars, 3);
    // A first tick at 4.9 gives the ten-second warning first, the five on the next.
    EXPECT_EQ(says(test.tick(4.9)), std::vector<std::string>{"10 seconds"});
    EXPECT_EQ(says(test.tick(4.8)), std::vector<std::string>{"5"});
    // Both warnings have been given, and neither is repeated although one second is below both
    // marks.
    EXPECT_TRUE(test.tick(1).empty());

    // The counters are set by hand to reach the closing remarks without typing. All 300 characters
    // correct earn the high score sound and the best remark; 200 in the same time get the lesser
    // one.
    SpeedTestRun fast(60);
    fast.correctChars = 300;
    fast.targetChars = 300;
    fast.wordsTyped = 60;
    const auto end = fast.results();
    EXPECT_EQ(end.front(), TypingOutput::sound("game_over"));
    EXPECT_EQ(end[1], TypingOutput::sound("high_score"));
    EXPECT_TRUE(end.back().text.ends_with("Excellent speed!"));
    fast.correctChars = 200;
    EXPECT_TRUE(fast.results().back().text.ends_with("Good job!"));
    // A test of no length has speed 0, not an undefined one.
    EXPECT_EQ(SpeedTestRun(0).wpm(), 0);
}

// A word said alone that sounds like another is spelled too; one that does not is only said.
TEST_F(TypingRunsTest, TheWordTestSpellsEveryWordThatSoundsLikeAnother) {
    const struct {
        const char* word;
        const char* said;
    } cases[] = {
        {"to", "to. spelled T, O"},
        {"for", "for. spelled F, O, R"},
        {"no", "no. spelled N, O"},
        {"one", "one. spelled O, N, E"},
        {"our", "our. spelled O, U, R"},
        {"new", "new. spelled N, E, W"},
        {"week", "week. spelled W, E, E, K"},
        {"would", "would. spelled W, O, U, L, D"},
        {"cat", "cat"},
        {"house", "house"},
    };
    for (const auto& c : cases) {
        // A new run for each word, since start is what says the first word. The lambda refers to
        // the loop's row, which lasts as long as the run does.
        SpeedTestRun test(30);
        test.draw = [&] { return std::string(c.word); };
        EXPECT_EQ(says(test.start()), std::vector<std::string>{c.said}) << c.word;
    }
}

TEST_F(TypingRunsTest, FreeTypingWarningsAndSpeed) {
    FreeTypingRun free(60);
    EXPECT_EQ(says(free.tick(9.9)), std::vector<std::string>{"10 seconds left."});
    EXPECT_TRUE(free.tick(9.0).empty());
    EXPECT_EQ(says(free.tick(4.9)), std::vector<std::string>{"5 seconds."});
    EXPECT_TRUE(free.tick(0).empty());
    FreeTypingRun skipped(30);
    // A first tick at or below five seconds gives only the five-second warning, and the ten is not
    // made up for at 4.0. The word test differs: it says the ten first and the five on the next
    // tick.
    EXPECT_EQ(says(skipped.tick(5.0)), std::vector<std::string>{"5 seconds."});
    EXPECT_TRUE(skipped.tick(4.0).empty());
    // 2000 characters are 400 words of five, which in half a minute would be 800 words per minute.
    // The result is held at 250.
    EXPECT_EQ(FreeTypingRun(30).wpm(std::string(2000, 'a')), 250.0);
    EXPECT_EQ(FreeTypingRun(0).wpm("abc"), 0.0);
    EXPECT_EQ(FreeTypingRun::words(""), 0);
    // Tabs and line breaks part words just as spaces do.
    EXPECT_EQ(FreeTypingRun::words("one\ttwo\nthree"), 3);
    EXPECT_EQ(FreeTypingRun::lastWord("   "), "");
}

TEST_F(TypingRunsTest, SentenceSessionsAndScores) {
    SentenceLevel level{"Test", "A level", {}};
    for (int i = 0; i < 30; ++i)
        level.sentences.push_back("Sentence " + std::to_string(i) + ".");
    const SentenceRun twenty(level, 20);
    EXPECT_EQ(twenty.sentences.size(), 20u);
    // A set drops repeats, so 20 entries left mean that no sentence was drawn twice.
    EXPECT_EQ(std::set<std::string>(twenty.sentences.begin(), twenty.sentences.end()).size(), 20u);
    level.sentences.resize(5);
    // With fewer sentences than asked for, the run takes the five there are and does not repeat
    // any to fill up.
    EXPECT_EQ(SentenceRun(level, 20).sentences.size(), 5u);

    // 62.5 percent rounds to the even 62; 94.4 to 94.
    SentenceRun run(level, std::vector<std::string>{"ab"});
    // Five right and three wrong are 5 of 8, which is 62.5 percent, exactly between two whole
    // numbers.
    run.correctChars = 5;
    run.errors = 3;
    EXPECT_EQ(run.score().accuracy, 62);
    // A half goes to the even neighbour: 2.5 down to 2 and 3.5 up to 4, where ordinary rounding
    // would give 3 and 4.
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(94.4), 94);
}

TEST_F(TypingRunsTest, SentenceSpellingAroundTheWordInHand) {
    SentenceRun run(SentenceLevel{}, std::vector<std::string>{"Hi  there."});
    run.pick = firstOf;
    run.type("H", 0);
    run.type("i", 1);
    // The space after the word is expected: the whole word is spelled.
    EXPECT_EQ(says(run.type("x", 2)), std::vector<std::string>{"Type space. The word is capital H, I. Hi"});
    run.type(" ", 3);
    // On the second of two spaces there is no word to spell.
    EXPECT_EQ(run.spellWord(true), "");
    // The bounds are a start and an end just past the word. In "Hi  there." index 3 is the second
    // space, so the range is empty; index 6 lies in "there.", which runs from 4 up to 10 with its
    // period.
    EXPECT_EQ(run.wordBounds(3), (std::pair<std::int64_t, std::int64_t>{3, 3}));
    EXPECT_EQ(run.wordBounds(6), (std::pair<std::int64_t, std::int64_t>{4, 10}));
}

TEST_F(TypingRunsTest, SentenceResultsAndEmptySentences) {
    SentenceRun run(SentenceLevel{}, std::vector<std::string>{"", "Go."});
    run.pick = firstOf;
    EXPECT_EQ(says(run.announce()),
              (std::vector<std::string>{"Sentence 1 has nothing to type, so it is skipped.",
                                        "Sentence 2. Go period"}));
    // All keys carry the same time, so the results must also cope with a run that took no time.
    for (const char* ch : {"G", "o", "."})
        run.type(ch, 0);
    EXPECT_TRUE(run.finished());
    const auto closing = run.results(true);
    EXPECT_EQ(closing.front(), TypingOutput::sound("menu_back"));
    // The empty first sentence was skipped, so it is not counted as finished.
    EXPECT_EQ(closing[1].text, "Practice complete. 1 sentence finished.");
    EXPECT_EQ(SentenceRun(SentenceLevel{}, std::vector<std::string>{}).results(false).size(), 1u);
}

} // namespace
