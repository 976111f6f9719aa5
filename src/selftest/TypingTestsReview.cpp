/*
 * Sends key presses through the grading code and the lesson screen, describes layouts built by
 * hand, and records results in the app-wide session and settings. The first suite sets up one
 * press per kind of key combination, checks how it is sorted, and then plays presses on real
 * screens. Both suites write to shared App state, so values are noted or cleared beforehand, and
 * later checks depend on the calls made before them.
 */
#include "app/App.h"
#include "data/SafeJSON.h"
#include "data/Settings.h"
#include "data/WordData.h"
#include "platform/KeyEvent.h"
#include "platform/ModifierFlags.h"
#include "platform/PlatformWords.h"
#include "selftest/SelfTester.h"
#include "selftest/TypingTests.h"
#include "typing/FreeTypingScreen.h"
#include "typing/KeyGuidance.h"
#include "typing/LessonRun.h"
#include "typing/LessonScreen.h"
#include "typing/TypingArea.h"
#include "typing/TypingKeys.h"
#include "typing/TypingText.h"
#include "ui/BoardView.h"
#include "ui/ListScreen.h"
#include "ui/TypingSurface.h"

namespace TypingTests {

namespace {

namespace K = platform::KeyCode;
using Place = KeyGuidance::Place;

Lesson lessonOf(std::int64_t id) {
    return WordData::shared().lesson(id).value_or(Lesson{});
}

KeyGuidance layoutWith(std::map<std::string, Place> replaced, std::string sourceID, bool iso = false) {
    auto places = KeyGuidance::usPlaces();
    for (auto& [ch, place] : replaced)
        places[ch] = place;
    return KeyGuidance(std::move(places), std::move(sourceID), iso);
}

// Looks at one byte, so a UTF-8 character of two or more bytes, such as the pound sign, is no
// capital here and is typed without Shift.
bool isUpperAscii(const std::string& ch) {
    return ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z';
}

} // namespace

void reviewFixes(SelfTester& t) {
    t.section("Typing: review 1 fixes");
    using namespace ModifierFlags;
    const std::string altGr(PlatformWords::thirdLevelKey);
    const std::string alt(PlatformWords::optionKey);
    // On Linux AltGr sets no modifier bit; Alt is the option bit, Control the command bit, Super the control
    // bit.
    const KeyPress hashOnBritish = event("#", "#", 0, K::three);
    const KeyPress altR = event("r", "r", option, K::r);
    const KeyPress altS = event("s", "s", option, K::s);
    const KeyPress atOnGerman = event("@", "@", 0, K::q);
    const KeyPress deadKey = event("", "", 0, K::quote);
    const KeyPress controlR = event("r", "r", command, K::r);
    const KeyPress superR = event("r", "r", control, K::r);
    // The arrow does carry a character, one from the Unicode private-use area, so empty text can't
    // be what rules it out.
    const KeyPress leftArrow = event("\uF702", std::nullopt, 0, K::left);

    // A symbol has to be graded and also not taken for a command, or typing # in a lesson would
    // set off the tutor instead.
    t.check(altGr + "+3 on British is graded as hash",
            TypingKeys::graded(hashOnBritish.event) == "#" && !TypingKeys::tutorCommand(hashOnBritish.event));
    t.check(alt + "+R is the repeat command", TypingKeys::tutorCommand(altR.event) == 'r');
    t.check(alt + "+S is the spell command", TypingKeys::tutorCommand(altS.event) == 's');
    t.check(altGr + "+Q (German at sign) is graded", TypingKeys::graded(atOnGerman.event) == "@");
    t.check("a dead key types nothing", !TypingKeys::graded(deadKey.event));
    // Both presses carry the plain letter r, so just the modifier bits can keep them out of the
    // lesson.
    t.check("Control and Super keys are never graded",
            !TypingKeys::graded(controlR.event) && !TypingKeys::graded(superR.event));
    t.check("an arrow is not a character", !TypingKeys::graded(leftArrow.event));

    {
        // run refers to the object that screen holds, so it is valid only while screen lives.
        // Presses go through screen.key(), which tests the grading and the run together.
        LessonScreen screen(lessonOf(44), [](LessonRun&) {});
        LessonRun& run = *screen.run;
        run.start();
        std::string failure;
        bool sawHash = false;
        // Types what the run asks for next until it finishes, a press is refused or, after the
        // first #, that exercise is done.
        while (!run.finished && failure.empty()) {
            const std::string exercise = run.currentText();
            const auto ch = run.nextChar();
            if (!ch)
                break;
            // Characters other than # are sent with the key code of A, so the loop gets through
            // only when grading goes by the characters and not by the key.
            const KeyPress press =
                *ch == "#" ? hashOnBritish : event(*ch, std::nullopt, isUpperAscii(*ch) ? shift : 0, K::a);
            // Exercise and position are compared together: a new exercise starts at position 0, so
            // after a right key in an exercise of one character the position alone would look
            // unchanged.
            const auto before = std::pair{run.exercise, run.position};
            screen.key(press);
            if (std::pair{run.exercise, run.position} == before || run.lastWrong)
                failure = exercise + " at " + *ch;
            sawHash = sawHash || *ch == "#";
            // Position 0 once a # has been typed means that the next exercise has begun, so the
            // rest of the lesson is left out.
            if (sawHash && run.position == 0)
                break;
        }
        t.check("lesson 44 accepts # typed as " + altGr + "+3", failure.empty(), [&] { return failure; });
    }
    {
        LessonScreen screen(lessonOf(1), [](LessonRun&) {});
        screen.run->start();
        // Differs from the press after it only in the repeat flag: the position must stay at 0 for
        // the held key and reach 1 for the fresh one.
        screen.key(event("f", std::nullopt, 0, K::f, true));
        t.equal("a repeated key is ignored in a lesson", screen.run->position, std::int64_t{0});
        screen.key(event("f", std::nullopt, 0, K::f));
        t.equal("and the first press counts", screen.run->position, std::int64_t{1});
    }
    t.equal("the layout is read without dead-key state", KeyGuidance::noDeadKeysOption, std::uint32_t{1});
    // Capitals are entries of their own in the table, so moving the small letters alone would
    // leave Z and Y unswapped there.
    const KeyGuidance germanCapitals = layoutWith({{"z", {K::y, false, false}},
                                                   {"y", {K::z, false, false}},
                                                   {"Z", {K::y, true, false}},
                                                   {"Y", {K::z, true, false}}},
                                                  "xkb:de");
    t.equal("a German capital Z is its lower-case key plus Shift", germanCapitals.describe("Z"),
            std::string(
                "capital Z. top row, right index finger stretch. Use your right index. Hold Shift with the "
                "opposite hand for the capital."));
    // A PC keyboard's ISO key sits beside left Shift; the key beside Return moves down from above it.
    const KeyGuidance usIso = layoutWith({{"<", {K::isoSection, false, false}}}, "xkb:us", true);
    const std::string leftOfZ = usIso.describe("<");
    t.check("ISO: the key beside left Shift is left of Z",
            leftOfZ.find("between left Shift and Z") != std::string::npos, [&] { return leftOfZ; });
    // The backslash isn't among the replaced characters; its place comes from the US table, and
    // the ISO flag is what puts it between apostrophe and Return.
    const std::string leftOfReturn = usIso.describe("\\");
    t.check("ISO: key code 42 is left of Return",
            leftOfReturn.find("between apostrophe and Return") != std::string::npos,
            [&] { return leftOfReturn; });
    // At sign isn't replaced and stays Shift plus 2 from the US table, while hash moves, so the
    // tip has to look up both symbols in the guidance it is given.
    const KeyGuidance british =
        layoutWith({{"#", {K::three, false, true}}, {"\u00A3", {K::three, true, false}}}, "xkb:gb(mac)");
    t.equal("lesson 44's tip follows the layout", TypingText::symbolsTip(british),
            "Symbols are typed with a modifier and another key. On your keyboard, at sign is Shift plus 2 "
            "and hash "
            "is " +
                altGr + " plus 3. Keyboard Feedback tells you where any key is.");
    {
        FreeTypingScreen free(30);
        t.check("Free Typing refuses paste", free.board && !free.board->surface->allowsPaste);
    }
    // With the best set to 10, both 200 and 40 would beat it, but only the second call, with an
    // accuracy and true, may raise it. The remembered value goes back before save(), so the test's
    // figures don't stay in the session.
    Session& session = App::shared().session;
    const double remembered = session.bestWPM;
    session.bestWPM = 10;
    TypingArea::showSpeedResults("", 200, 300, std::nullopt, 30, false);
    t.equal("Free Typing does not change the best speed", session.bestWPM, 10.0);
    TypingArea::showSpeedResults("", 40, 20, 100.0, 30, true);
    t.equal("the word test does", session.bestWPM, 40.0);
    session.bestWPM = remembered;
    session.save();
}

void progress(SelfTester& t) {
    t.section("Typing: progress");
    App& app = App::shared();
    // Emptied so that the run below is a first completion and the section count further down comes
    // to exactly 1 of 15.
    app.settings.typingProgress.clear();
    const std::int64_t startCount = app.session.lessonsCompleted;
    const double bestBefore = app.session.bestWPM;

    LessonRun firstRun(lessonOf(2));
    typeAll(firstRun, 0, 0.25);
    TypingArea::record(firstRun, std::nullopt, true);
    const auto& progress = app.settings.typingProgress;
    t.check("progress saved under the lesson id", progress.count(2) && progress.at(2).completed);
    t.equal("first completion counts toward the lesson achievements", app.session.lessonsCompleted,
            startCount + 1);
    // At 0.25 s a key the first run makes about 48 words a minute, at 0.5 s this one about 24, so
    // its speed must not replace the stored one.
    LessonRun slower(lessonOf(2));
    typeAll(slower, 0, 0.5);
    // Copies the entry before record() can update it, and asks count() first because at() throws
    // on a missing key.
    const auto previous = progress.count(2) ? std::optional<LessonProgress>(progress.at(2)) : std::nullopt;
    TypingArea::record(slower, previous, false);
    t.equal("a repeat does not count twice", app.session.lessonsCompleted, startCount + 1);
    t.check("the best speed survives a slower run",
            progress.count(2) && progress.at(2).wpm >= firstRun.wpm() - 0.001);
    // Nothing here calls a save, so the entry must have reached the file through record(). The
    // conditions run left to right, so a missing value or a non-object stops them before the
    // brackets are used.
    const auto file = SafeJSON::load(Settings::path());
    t.check("typing_progress is written with string ids", file.value && file.value->is_object() &&
                                                              file.value->contains("typing_progress") &&
                                                              (*file.value)["typing_progress"].is_object() &&
                                                              (*file.value)["typing_progress"].contains("2"));
    t.equal("a lesson leaves the lifetime best speed alone", app.session.bestWPM, bestBefore);
    const std::string label = TypingArea::lessonLabel(lessonOf(2));
    t.check("a completed lesson shows its best",
            label.starts_with("Lesson 2: Home Row - D and K (Best: ") && label.ends_with("%)"),
            [&] { return label; });
    const auto sections = TypingArea::sectionsMenu();
    auto* list = dynamic_cast<ListScreen*>(sections.get());
    if (list)
        list->rebuild();
    t.equal("section count shows progress", list && list->rowCount() > 0 ? list->rowText(0) : std::string(),
            std::string("Home Row (1-15) [1/15]"));
    TypingArea::recordWPM(9999, "test");
    t.check("recordWPM caps at 250", app.session.bestWPM == 250);

    app.settings.typingProgress.clear();
    app.session.bestWPM = 0;
}

} // namespace TypingTests
