/*
 * Checks the timed runs and sentence practice by handing them words, keys and remaining seconds
 * directly, so no real time has to pass. The draw and pick callbacks are replaced where the texts
 * matter, which makes prompts, counts and speeds exact. Steps within a suite build on each other:
 * figures checked late sum up the answers or key presses given earlier, so adding one changes
 * them.
 */
#include "data/WordData.h"
#include "selftest/SelfTester.h"
#include "selftest/TypingTests.h"
#include "typing/FreeTypingRun.h"
#include "typing/SentenceRun.h"
#include "typing/SpeedResults.h"
#include "typing/SpeedTestRun.h"
#include "typing/TypingArea.h"
#include "typing/TypingText.h"

#include <algorithm>

namespace TypingTests {

namespace {

std::string lastSay(const TypingOutputs& outputs) {
    const auto texts = says(outputs);
    return texts.empty() ? std::string() : texts.back();
}

bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

void speedTests(SelfTester& t) {
    t.section("Typing: speed tests");
    SpeedTestRun test(60);
    std::size_t drawn = 0;
    // Hands out cat, there and house, then dog for as long as words are asked for. drawn is held
    // by reference and must still exist whenever the run draws.
    test.draw = [&drawn] {
        static const char* words[] = {"cat", "there", "house"};
        return std::string(drawn < 3 ? words[drawn++] : "dog");
    };
    equalOutputs(t, "first word queues behind Go", test.start(), TypingOutputs{TypingOutput::queue("cat")});
    // The word asked for is cat; neither the capital nor the trailing space may count against it.
    const auto right = test.submit("Cat ");
    t.check("a right word plays correct and moves on",
            sounds(right) == std::vector<std::string>{"correct"} && test.wordsTyped == 1);
    t.equal("homophones are spelled", says(right), std::vector<std::string>{"there. spelled T, H, E, R, E"});
    // Compared by position, thier and there share just t and h. With the 3 of cat that makes 5 of
    // 8 characters: 5 / 5 = 1 word in the full minute, and 62.5 percent, said in the results as
    // 62.
    const auto wrong = test.submit("thier");
    t.check("a wrong word plays wrong",
            sounds(wrong) == std::vector<std::string>{"wrong"} && test.errors == 1);
    t.equal("correct characters counted by position", test.correctChars, std::int64_t{5});
    t.equal("target characters", test.targetChars, std::int64_t{8});
    t.equal("WPM over the full minute", fmt0(test.wpm()), std::string("1"));
    // The word is house by now, since a wrong answer moves on just as a right one does.
    equalOutputs(t, "spell the word", test.spellWord(),
                 TypingOutputs{TypingOutput::say("H,, O,, U,, S,, E")});
    SpeedTestRun british(30);
    british.draw = [] { return std::string("color"); };
    british.start();
    british.submit("colour");
    t.check("British spelling accepted", british.wordsTyped == 1);
    // A warning comes at the first tick under its mark and isn't repeated: 9.9 gives it, 9.0 is
    // silent, 4.9 gives the next.
    equalOutputs(t, "10 second warning, queued", test.tick(9.9),
                 TypingOutputs{TypingOutput::queue("10 seconds")});
    equalOutputs(t, "once", test.tick(9.0), TypingOutputs{});
    equalOutputs(t, "5 second warning", test.tick(4.9), TypingOutputs{TypingOutput::queue("5")});
    t.equal("results line", lastSay(test.results()),
            std::string("Time's up! You typed 1 words. Speed: 1 words per minute. Accuracy: 62 percent."));
    t.check("instructions name this edition's keys",
            test.instructions().find(TypingText::repeatSaid() + " repeats the word, " +
                                     TypingText::spellSaid() + " spells it") != std::string::npos);

    FreeTypingRun free(60);
    // 300 characters at five a word are 60 words in the run's 60 seconds; 99,999 would come to
    // almost 20,000 and meet the cap.
    t.equal("free typing WPM counts what was kept", fmt0(free.wpm(std::string(300, 'a'))), std::string("60"));
    t.equal("and is capped at 250", free.wpm(std::string(99999, 'a')), 250.0);
    // Exactly 10 seconds left is enough to set it off. Unlike the speed test's warning, this one
    // has a sound and is said without queueing.
    equalOutputs(
        t, "free typing 10 second warning", free.tick(10),
        TypingOutputs{TypingOutput::sound("time_warning", 1.0f), TypingOutput::say("10 seconds left.")});
    equalOutputs(t, "free typing 5 second warning", free.tick(5),
                 TypingOutputs{TypingOutput::sound("time_critical", 1.0f), TypingOutput::say("5 seconds.")});
    t.equal("words counted by whitespace", FreeTypingRun::words("one two  three "), std::int64_t{3});
    t.equal("last word", FreeTypingRun::lastWord("hello there "), std::string("there"));
    t.equal("results lines", SpeedResults::lines(42.4, 30, std::nullopt, 60, true, 42.4),
            std::vector<std::string>{"Test completed!", "NEW PERSONAL BEST!", "Words per minute: 42",
                                     "Words typed: 30", "Accuracy: not measured in Free Typing",
                                     "Test duration: 60 seconds", "Your best WPM: 42"});
    // Without the personal best line the accuracy moves up to index 3. 87.25 is exact in binary
    // and lies midway, and the tie goes to the even digit, giving 87.2 and not 87.3.
    const auto lines = SpeedResults::lines(10, 1, 87.25, 30, false, 50);
    t.equal("accuracy to one place", lines.size() > 3 ? lines[3] : std::string(),
            std::string("Accuracy: 87.2 percent"));
}

void sentences(SelfTester& t) {
    t.section("Typing: sentence practice");
    t.equal("percent is named (B3 bug 1)", TypingText::readSentence("More than 99% of it."),
            std::string("More than 99 percent of it period"));
    t.equal("a comma inside a number stays", TypingText::readSentence("It is 186,000 miles."),
            std::string("It is 186,000 miles period"));
    t.equal("one table: hyphen and parentheses", TypingText::readSentence("A (big) well-known cat"),
            std::string("A open parenthesis big close parenthesis well hyphen known cat"));
    t.equal("apostrophes stay in words", TypingText::readSentence("Don't stop!"),
            std::string("Don't stop exclamation mark"));
    // Tested for empty before front() and back(), which are undefined on an empty vector.
    const auto& levels = WordData::shared().sentenceLevels;
    const SentenceLevel first = levels.empty() ? SentenceLevel{} : levels.front();
    std::vector<std::string> withPercent;
    if (!levels.empty())
        for (const auto& s : levels.back().sentences)
            if (s.find('%') != std::string::npos)
                withPercent.push_back(s);
    // all_of() is true for an empty range, so the list must first be shown to hold a sentence.
    t.check("every Harder sentence with % is read with percent",
            !withPercent.empty() &&
                std::all_of(withPercent.begin(), withPercent.end(), [](const std::string& s) {
                    return TypingText::readSentence(s).find("percent") != std::string::npos;
                }));

    SentenceRun run(first, std::vector<std::string>{"Hi there.", "Go on."});
    run.pick = [](const std::vector<std::string>& list) {
        return list.empty() ? std::string() : list.front();
    };
    equalOutputs(t, "sentence announced with its number", run.announce(),
                 TypingOutputs{TypingOutput::queue("Sentence 1. Hi there period")});
    // Counts against the accuracy but doesn't start the clock, as the speed checked below shows.
    const auto miss = run.type("x", 0);
    equalOutputs(t, "a wrong key is a quiet tone",
                 miss.empty() ? TypingOutputs{} : TypingOutputs{miss.front()},
                 TypingOutputs{TypingOutput::sound("wrong", 0.3f)});
    t.equal("and one joined line with the word spelled", says(miss),
            std::vector<std::string>{"Type capital H. The rest of this word is capital H, I. Hi"});
    run.type("H", 1.0);
    t.equal("spell the word you are on", says(run.spellCurrentWord()),
            std::vector<std::string>{"The word is capital H, I. Hi"});
    TypingOutputs typed;
    // Goes on from the H at 1.0 in steps of 0.2, so the first sentence ends at 2.6 and the second
    // starts at 2.8.
    double at = 1.2;
    for (const auto& ch : std::vector<std::string>{"i", " ", "t", "h", "e", "r", "e", "."}) {
        const auto out = run.type(ch, at);
        typed.insert(typed.end(), out.begin(), out.end());
        at += 0.2;
    }
    const auto praise =
        WordData::shared().praise.empty() ? std::string("Well done!") : WordData::shared().praise.front();
    t.check("a finished sentence is praised and the next announced",
            contains(says(typed), praise) &&
                std::find(typed.begin(), typed.end(), TypingOutput::queue("Sentence 2. Go on period")) !=
                    typed.end());
    // The first call opens the window for a double press and the second, 0.4 s later, spells. Both
    // lie far after the typing, which goes on at 2.8, and they don't enter the speed.
    run.repeatSentence(50.0);
    t.equal("double repeat spells the sentence", says(run.repeatSentence(50.4)),
            std::vector<std::string>{"Spelling it out. capital G, O, space, O, N, period"});
    for (const auto& ch : std::vector<std::string>{"G", "o", " ", "o", "n", "."}) {
        run.type(ch, at);
        at += 0.2;
    }
    t.check("session finished", run.finished() && run.completed == 2);
    // Fifteen right keys and one miss are 15 / 16 = 93.75 percent, rounded to 94.
    t.equal("accuracy rounds", run.score().accuracy, std::int64_t{94});
    // Typing time is 1.0 to 2.6 for the first sentence and 2.8 to 3.8 for the second, 2.6 s
    // together without the gap between them. Fifteen characters are 3 words, and 3 * 60 / 2.6 =
    // 69.2, so 69.
    t.check("WPM is typing time only, rounded", run.score().wpm == 69,
            [&] { return std::to_string(run.score().wpm); });
    auto closing = says(run.results(false));
    closing.resize(std::min<std::size_t>(closing.size(), 2));
    t.equal("results", closing,
            std::vector<std::string>{"Practice complete. 2 sentences finished.",
                                     "Your speed was " + std::to_string(run.score().wpm) +
                                         " words per minute, with 94 percent accuracy."});
    // No key is typed, so the results must cope with zero finished sentences and say so instead of
    // giving a speed.
    SentenceRun nothing(first, std::vector<std::string>{"A."});
    t.equal("nothing finished", says(nothing.results(true)),
            std::vector<std::string>{"Practice ended. No sentences finished this time."});
    t.equal("a session is twenty sentences",
            SentenceRun(first, WordData::shared().sentenceSessionSize).sentences.size(), std::size_t{20});
    const auto intro = TypingArea::sentenceIntroItems(first, 20);
    t.equal("intro list", intro.size() > 6 ? intro[6].label : std::string(),
            TypingText::repeatKeys() + ": read the sentence again");
}

} // namespace TypingTests
