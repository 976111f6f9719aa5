/*
 * Checks the menus and lists of the typing tutor, one lesson run from its first prompt to its
 * results, and the items shown before a lesson. Lists are read as plain rows through rowsOf();
 * runs are typed by typeAll() or single type() calls with times given as numbers, so speeds and
 * pauses don't depend on a real clock. The lessons come from the shared word data, so expected
 * prompts and counts change with it.
 */
#include "data/WordData.h"
#include "selftest/SelfTester.h"
#include "selftest/TypingTests.h"
#include "typing/LessonRun.h"
#include "typing/TypingArea.h"
#include "typing/TypingList.h"
#include "typing/TypingText.h"

#include <algorithm>
#include <memory>

namespace TypingTests {

namespace {

// Given to a run as its pick, so the lines it chooses are known beforehand. The empty case is
// needed because front() on an empty vector is undefined.
std::string first(const std::vector<std::string>& list) {
    return list.empty() ? std::string() : list.front();
}

// An unknown id gives a default Lesson, so missing data shows up as failed comparisons and not as
// access to an empty optional.
Lesson lessonOf(std::int64_t id) {
    return WordData::shared().lesson(id).value_or(Lesson{});
}

// rebuild() comes before rowCount() so that the rows are there to read. A null screen, or one that
// isn't a ListScreen, fails the cast and gives no rows, which the callers see as a failed
// comparison.
std::vector<std::string> rowsOf(const std::shared_ptr<Screen>& screen) {
    std::vector<std::string> rows;
    if (auto* list = dynamic_cast<ListScreen*>(screen.get())) {
        list->rebuild();
        for (std::int64_t i = 0; i < list->rowCount(); ++i)
            rows.push_back(list->rowText(i));
    }
    return rows;
}

std::string lastSay(const TypingOutputs& outputs) {
    const auto texts = says(outputs);
    return texts.empty() ? std::string() : texts.back();
}

std::string joined(const std::vector<std::string>& rows, const char* separator) {
    std::string out;
    for (const auto& row : rows)
        out += (out.empty() ? "" : separator) + row;
    return out;
}

std::vector<std::string> labels(const std::vector<ListItem>& items) {
    std::vector<std::string> out;
    for (const auto& item : items)
        out.push_back(item.label);
    return out;
}

} // namespace

void sections(SelfTester& t) {
    t.section("Typing: menus and sections");
    std::vector<std::int64_t> ids;
    // Both ends of a range are included, so 1 to 15 gives 15 ids. Comparing the whole list with 1
    // to 50 in order catches a gap, an overlap and a misplaced range at once.
    for (const auto& s : TypingText::sections)
        for (auto id = s.first; id <= s.last; ++id)
            ids.push_back(id);
    std::vector<std::int64_t> wanted(50);
    for (std::int64_t i = 0; i < 50; ++i)
        wanted[static_cast<std::size_t>(i)] = i + 1;
    t.equal("seven sections cover lessons 1 to 50 once", ids, wanted);
    std::vector<std::string> names;
    for (const auto& s : TypingText::sections)
        names.push_back(s.label);
    t.equal("section labels", names,
            std::vector<std::string>{"Home Row (1-15)", "Top Row Q-T (16-20)", "Top Row Y-P (21-25)",
                                     "Bottom Z-V (26-30)", "Bottom B-/ (31-35)", "Full Keyboard (36-45)",
                                     "Advanced (46-50)"});

    const auto menu = rowsOf(TypingArea::typingMenu());
    // The size is tested first because the loop reads rows 1 to 4; on a shorter menu ok is false
    // and the loop doesn't start.
    bool ok = menu.size() >= 5;
    for (std::size_t i = 1; ok && i <= 4; ++i) {
        if (i == 1)
            ok = menu[i] == "Keyboard Feedback";
        else if (i == 2)
            ok = menu[i].starts_with("Lessons (");
        else if (i == 3)
            ok = menu[i] == "Sentence Practice";
        else
            ok = menu[i] == "Back";
    }
    t.check("Typing menu items", ok, [&] { return joined(menu, "|"); });
    t.equal("durations", rowsOf(TypingArea::durationMenu(false)),
            std::vector<std::string>{"30 seconds", "60 seconds", "120 seconds", "Back"});
    const auto home = rowsOf(TypingArea::lessonList("home_row"));
    t.equal("home row lists 15 lessons and Back", home.size(), std::size_t{16});
    t.equal("lesson label", home.empty() ? std::string() : home.front(),
            std::string("Lesson 1: Home Row Introduction"));
    const auto complete = TypingArea::completionMenu(lessonOf(1));
    auto done = rowsOf(complete);
    // min() keeps resize() from padding a short menu with empty rows.
    done.resize(std::min<std::size_t>(done.size(), 3));
    t.equal("completion menu", done,
            std::vector<std::string>{"Next Lesson", "Repeat Lesson", "Back to Lesson Menu"});
    // A raw pointer into the screen that complete owns, so complete must outlive it. The cast can
    // give null, which the check tests before reading the flag.
    const auto* typingList = dynamic_cast<TypingList*>(complete.get());
    t.check("completion menu queues its title behind the results",
            typingList && typingList->queueFirstArrival);
}

// The first run is typed once and then asked for results() and merged() with different earlier
// records, so the checks rely on those calls leaving its figures alone.
void lessons(SelfTester& t) {
    t.section("Typing: lessons");
    LessonRun run(lessonOf(1));
    run.pick = first;
    equalOutputs(t, "first prompt is queued", run.start(),
                 TypingOutputs{TypingOutput::queue("Type: F, F, F")});
    // One key every 0.2 s is 300 a minute, or 60 words at five characters a word. The five-second
    // rests between exercises would pull the speed far below that if they were counted.
    const auto typed = typeAll(run, 100.0, 0.2);
    t.check("lesson 1 finishes", run.finished);
    t.equal("accuracy 100", run.accuracy(), 100.0);
    t.equal("WPM from typing time only", fmt0(run.wpm()), std::string("60"));
    const auto texts = says(typed);
    t.check("every correct key is praised", std::count(texts.begin(), texts.end(), "yup, that's it!") == 22);
    t.check("each exercise ends Good! then queues the next prompt",
            std::find(typed.begin(), typed.end(), TypingOutput::queue("Type: J, J, J")) != typed.end() &&
                std::find(texts.begin(), texts.end(), "Good!") != texts.end());
    const auto results = run.results(std::nullopt);
    t.equal(
        "results line", lastSay(results.outputs),
        std::string("Lesson complete! Accuracy: 100 percent. Speed: 60 words per minute. Perfect score!"));
    t.check("lesson_complete and lesson_perfect play",
            sounds(results.outputs) == std::vector<std::string>{"lesson_complete", "lesson_perfect"});
    t.check("a first completion is not a new lesson best (B3 bug 4)", !results.newBest);
    // This run made 60 words per minute, which beats the 20 of a completed record. The 5 of the
    // unfinished record below is beaten too but gives no new best, since that needs an earlier
    // completion.
    const auto beaten = run.results(LessonProgress{true, 20, 90});
    t.check("beating a completed best is", beaten.newBest);
    t.check("and is said with the results", lastSay(beaten.outputs).ends_with("New best for this lesson!"));
    t.check("an unfinished old record does not count", !run.results(LessonProgress{false, 5, 0}).newBest);
    // The higher figure is kept for speed and accuracy separately: 80 stays over this run's 60,
    // while its 100 replaces 50.
    const auto kept = run.merged(LessonProgress{true, 80, 50});
    t.check("best WPM and accuracy kept separately",
            kept.completed && kept.wpm == 80 && kept.accuracy == 100);

    LessonRun capitals(lessonOf(39));
    capitals.pick = first;
    // The miss is counted although the position stays at 0, so the right key at 0.3 makes one
    // correct out of two, 50 percent.
    const auto miss = capitals.type("a", 0);
    t.equal("case matters: a for A is wrong", says(miss),
            std::vector<std::string>{"oooh, close. try again. Type capital A."});
    t.check("a wrong key plays wrong and does not move",
            sounds(miss) == std::vector<std::string>{"wrong"} && capitals.position == 0);
    capitals.type("A", 0.3);
    t.equal("accuracy counts the miss", fmt0(capitals.accuracy()), std::string("50"));
    // The times decide the answer: 10.5 is 0.5 s after the first request, inside the window, and
    // spells; 12.0 is 1.5 s after the second and gives the plain prompt again.
    t.equal("repeat says the prompt", says(capitals.repeatPrompt(10.0)),
            std::vector<std::string>{"Type: capital A, A"});
    t.equal("a second press within 0.8 s spells it out", says(capitals.repeatPrompt(10.5)),
            std::vector<std::string>{"Spelling it out. capital A,, A"});
    t.equal("after a pause it repeats again", says(capitals.repeatPrompt(12.0)),
            std::vector<std::string>{"Type: capital A, A"});
    t.equal("spell slowly", says(capitals.spellSlowly()), std::vector<std::string>{"capital A,, A"});
    t.equal("backspace line", std::string(LessonRun::backspaceLine),
            std::string("Backspace is not used in lessons. Just type the next character."));
    // One key every 0.001 s would be 60,000 a minute, or 12,000 words, so the result shows the cap
    // and not the typing.
    LessonRun fast(lessonOf(1));
    typeAll(fast, 0, 0.001);
    t.equal("WPM capped at 250", fast.wpm(), 250.0);

    // Gathers the ids that fail, so one failure note can name them all. A lesson typed to its end
    // with less than 100 percent goes in too.
    std::vector<std::int64_t> stuck;
    for (const auto& lesson : WordData::shared().lessons) {
        LessonRun any(lesson);
        typeAll(any, 0, 0.3);
        if (!any.finished || any.accuracy() != 100.0)
            stuck.push_back(lesson.id);
    }
    t.check("all 50 lessons can be typed to the end", stuck.empty(),
            [&] { return SelfTester::plain(stuck); });
}

void preLesson(SelfTester& t) {
    t.section("Typing: before a lesson");
    t.equal("keys named with the one table", TypingText::keysLine(lessonOf(4)),
            std::string("Keys to practice: A, semicolon"));
    t.equal("space named", TypingText::keysLine(lessonOf(13)).ends_with(", L, space"), true);
    t.equal("lesson 36 practises every key", TypingText::keysLine(lessonOf(36)),
            std::string("Keys to practice: every key on the keyboard"));

    // Words of the other editions that a Linux user never presses.
    std::string foreign;
    // Keeps just the first hit, as lesson id and row, since foreign.empty() blocks later ones. The
    // search is case-sensitive and matches parts of words, so a text with Optional or Entering
    // would fail as well.
    for (const auto& lesson : WordData::shared().lessons) {
        for (const auto& row : labels(TypingArea::preLessonItems(lesson)))
            for (const char* word : {"Option", "Command", "Cmd", "Ctrl", "Enter"})
                if (foreign.empty() && row.find(word) != std::string::npos)
                    foreign = std::to_string(lesson.id) + ": " + row;
    }
    t.check("no lesson text names another platform's key", foreign.empty(), [&] { return foreign; });
    const auto fourteen = labels(TypingArea::preLessonItems(lessonOf(14)));
    // Finds a text inside a row, whereas whole() below wants the entire row to be equal, as the
    // key lines and the separator check need.
    const auto has = [](const std::vector<std::string>& rows, const std::string& part) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const auto& r) { return r.find(part) != std::string::npos; });
    };
    const auto whole = [](const std::vector<std::string>& rows, const std::string& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    t.check("lesson 14 tip says this edition's keys", has(fourteen, TypingText::repeatSaid()));
    t.check("the during-the-lesson keys come from the key map",
            whole(fourteen, TypingText::repeatKeys() + ": Repeat the current exercise") &&
                whole(fourteen, TypingText::spellKeys() + ": Spell out slowly, one letter at a time"));
    const auto symbols = labels(TypingArea::preLessonItems(lessonOf(44)));
    t.check("lesson 44 no longer assumes a US keyboard (B3 bug 7)",
            !has(symbols, "Shift plus 2, hash is Shift plus 3") &&
                has(symbols, "Keyboard Feedback tells you where any key is"));
    t.check("separators are gaps, not rows", !whole(fourteen, "---"));
    auto one = labels(TypingArea::preLessonItems(lessonOf(1)));
    one.resize(std::min<std::size_t>(one.size(), 4));
    t.equal("pre-lesson order", one,
            std::vector<std::string>{
                "Lesson 1: Home Row Introduction",
                "Description: Learn the home position. F and J have bumps to help you find them.",
                "Keys to practice: F, J", "Number of exercises: 6"});
}

} // namespace TypingTests
