// The tutor's phrases, key readings and spoken texts against worked examples.
#include "UiTestSupport.h"
#include "data/WordData.h"
#include "platform/KeyEvent.h"
#include "typing/KeyGuidance.h"
#include "typing/TypingKeys.h"
#include "typing/TypingPerform.h"
#include "typing/TypingText.h"

#include <gtest/gtest.h>

namespace {

using platform::KeyEvent;
namespace K = platform::KeyCode;

// Fixture whose set-up is static: GoogleTest runs it once, before the first test of the suite, so
// the word data and the command keys are state that all TypingTextTest cases share. A test that
// changed either one would affect those that run after it.
class TypingTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WordData::shared().loadSmall();
        // The first entry pairs with Alt+R (repeat) and the second with Alt+S (spell), so swapping
        // them would break the label and tip expectations further down.
        TypingText::useCommandKeys({"Control+R", "Control+L"});
    }
};

TEST_F(TypingTextTest, SentencesAreReadWithSignsByName) {
    // Signs become words of their own, with spaces added where the sentence had none: "99%" gives
    // "99 percent" and "well-known" gives "well hyphen known". Commas between digits and the
    // apostrophe in "Don't" stay as they are, accented letters pass through unchanged, and an
    // empty sentence gives empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"It is 186,000 miles.", "It is 186,000 miles period"},
        {"More than 99% of it.", "More than 99 percent of it period"},
        {"A (big) well-known cat", "A open parenthesis big close parenthesis well hyphen known cat"},
        {"Don't stop!", "Don't stop exclamation mark"},
        {"Hi there.", "Hi there period"},
        // A comma between a digit and a letter, or at the start, is its own word.
        {"3,a", "3 comma a"},
        {",Go", "comma Go"},
        {"1,2,3", "1,2,3"},
        {"Caf\u00E9 na\u00EFve", "Caf\u00E9 na\u00EFve"},
        {"", ""},
    };
    for (const auto& [sentence, read] : cases)
        EXPECT_EQ(TypingText::readSentence(sentence), read) << sentence;
}

TEST_F(TypingTextTest, KeysLinesNameKeysWithTheOneTable) {
    // Builds a lesson with nothing but its keys set, so the expected lines depend on the key list
    // alone.
    const auto line = [](std::vector<std::string> keys) {
        Lesson lesson;
        lesson.keys = std::move(keys);
        return TypingText::keysLine(lesson);
    };
    EXPECT_EQ(line({"a", ";"}), "Keys to practice: A, semicolon");
    EXPECT_EQ(line({"f", " "}), "Keys to practice: F, space");
    EXPECT_EQ(line({"left shift", "right shift"}), "Keys to practice: LEFT SHIFT, RIGHT SHIFT");
    // The single entry "all" and an empty list give the same wording, so a lesson without keys
    // never produces a bare "Keys to practice:".
    EXPECT_EQ(line({"all"}), "Keys to practice: every key on the keyboard");
    EXPECT_EQ(line({}), "Keys to practice: every key on the keyboard");
    EXPECT_EQ(TypingText::prompt("fff"), "Type: F, F, F");
}

// Input counts from 1 and the result from 0. The first section runs through 15, 16 opens the next,
// and 50 is the last number with a section; 0 and 51 lie just outside and give nullopt rather than
// a clamped value.
TEST_F(TypingTextTest, SectionsAndWholeNumbers) {
    EXPECT_EQ(TypingText::section(1), 0u);
    EXPECT_EQ(TypingText::section(15), 0u);
    EXPECT_EQ(TypingText::section(16), 1u);
    EXPECT_EQ(TypingText::section(50), 6u);
    EXPECT_EQ(TypingText::section(51), std::nullopt);
    EXPECT_EQ(TypingText::section(0), std::nullopt);
    // printf's rounding: an exact half goes to the even neighbour.
    const std::pair<double, const char*> numbers[] = {
        {2.5, "2"}, {3.5, "4"}, {0.5, "0"}, {45.4, "45"}, {59.9999, "60"}, {250.0, "250"}, {0.0, "0"}};
    for (const auto& [value, text] : numbers)
        EXPECT_EQ(fmt0(value), text) << value;
}

TEST_F(TypingTextTest, KeyLabelsAndTipsUseThisEditionsKeys) {
    EXPECT_EQ(TypingText::repeatKeys(), "Alt+R or Control+R");
    EXPECT_EQ(TypingText::spellKeys(), "Alt+S or Control+L");
    EXPECT_EQ(TypingText::repeatSaid(), "Alt R or Control R");
    EXPECT_EQ(TypingText::spellSaid(), "Alt S or Control L");
    // Each spoken "Alt plus R" or "Alt plus S" is replaced where it stands by the text of
    // repeatSaid() or spellSaid(), and the rest of the sentence is kept. A tip without such a
    // phrase comes back unchanged.
    EXPECT_EQ(TypingText::macTip("Alt plus R says the exercise again, and Alt plus S spells it out slowly."),
              "Alt R or Control R says the exercise again, and Alt S or Control L spells it out slowly.");
    EXPECT_EQ(TypingText::macTip("Press Alt plus R to hear the sentence again, Alt plus S to spell it out."),
              "Press Alt R or Control R to hear the sentence again, Alt S or Control L to spell it out.");
    EXPECT_EQ(TypingText::macTip("Feel for the bumps."), "Feel for the bumps.");

    KeyGuidance noHash(KeyGuidance::usPlaces(), "xkb:xx", false);
    // With no place known for the hash sign, the expected tip names no key at all and only points
    // to Keyboard Feedback.
    noHash.places.erase("#");
    EXPECT_EQ(
        TypingText::symbolsTip(noHash),
        "Symbols are typed with a modifier and another key, and where they are depends on your keyboard. "
        "Keyboard Feedback tells you where any key is.");
    // symbolsTip is handed its guidance, but macTip takes only the text, so the current guidance
    // has to be set before the call. The US places then supply "Shift plus 2" and "Shift plus 3",
    // and the whole sentence about shifted symbols is replaced.
    KeyGuidance::setCurrent(KeyGuidance(KeyGuidance::usPlaces(), "xkb:us", false));
    EXPECT_EQ(
        TypingText::macTip("Shifted symbols are Shift plus a number-row key: at sign is Shift plus 2 on a US "
                           "keyboard, and the others follow along the row."),
        "Symbols are typed with a modifier and another key. On your keyboard, at sign is Shift plus 2 and "
        "hash "
        "is Shift plus 3. Keyboard Feedback tells you where any key is.");
}

// Builds a key event from the text typed, the text without modifiers, the modifier flags and the
// key code, in that order.
KeyEvent press(std::string chars, std::string base, std::uint32_t mods, std::uint16_t code) {
    KeyEvent e;
    e.characters = std::move(chars);
    e.charactersIgnoringModifiers = std::move(base);
    e.modifierFlags = mods;
    e.keyCode = code;
    return e;
}

TEST_F(TypingTextTest, GradedCharactersAndTutorCommands) {
    using M = std::uint32_t;
    // The names follow the keys as the cases call them, not the flags: Control sets the command
    // flag and Super sets the control flag.
    const M alt = ModifierFlags::option, ctrl = ModifierFlags::command, super = ModifierFlags::control,
            shift = ModifierFlags::shift;
    struct Case {
        const char* what;
        KeyEvent event;
        std::optional<std::string> graded;
        std::optional<char> command;
    };
    // Grading goes by the character produced, not the key: "#" from the three key is graded as
    // "#". Control or Super rules it out, as do control characters, the arrow and function key
    // codes, and empty text. Alt does not, so Alt+R yields both a graded "r" and the command 'r'.
    // Shift leaves the command in lower case, while adding Control cancels it.
    const Case cases[] = {
        {"a letter", press("a", "a", 0, K::a), "a", std::nullopt},
        {"Shift+A", press("A", "A", shift, K::a), "A", std::nullopt},
        {"space", press(" ", " ", 0, K::space), " ", std::nullopt},
        {"AltGr+3 on a British Mac layout", press("#", "#", 0, K::three), "#", std::nullopt},
        {"AltGr+Q on German", press("@", "@", 0, K::q), "@", std::nullopt},
        {"Control+A", press("a", "a", ctrl, K::a), std::nullopt, std::nullopt},
        {"Super+A", press("a", "a", super, K::a), std::nullopt, std::nullopt},
        {"left arrow", press("\uF702", "\uF702", 0, K::left), std::nullopt, std::nullopt},
        {"F5", press("\uF708", "\uF708", 0, K::f5), std::nullopt, std::nullopt},
        {"Return", press("\r", "\r", 0, K::returnKey), std::nullopt, std::nullopt},
        {"Tab", press("\t", "\t", 0, K::tab), std::nullopt, std::nullopt},
        {"Backspace", press("\x7f", "\x7f", 0, K::deleteKey), std::nullopt, std::nullopt},
        {"a dead key", press("", "", 0, K::quote), std::nullopt, std::nullopt},
        {"Alt+R", press("r", "r", alt, K::r), "r", 'r'},
        {"Alt+Shift+R", press("R", "R", alt | shift, K::r), "R", 'r'},
        {"Alt+S", press("s", "s", alt, K::s), "s", 's'},
        {"Control+Alt+R", press("r", "r", alt | ctrl, K::r), std::nullopt, std::nullopt},
        {"Alt+T", press("t", "t", alt, K::t), "t", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypingKeys::graded(c.event), c.graded) << c.what;
        EXPECT_EQ(TypingKeys::tutorCommand(c.event), c.command) << c.what;
    }
}

// Kept apart from TypingTextTest, so that suite's set-up does not run for it.
class TypingPerformTest : public UiTest {};

TEST_F(TypingPerformTest, PlaysSoundsAndAnswersInOrder) {
    clearRecords();
    TypingPerform::run({});
    EXPECT_TRUE(spoken().empty());
    EXPECT_EQ(anyPlays(), 0u);

    std::string status;
    Speaker::shared().status = [&](const std::string& text) { status = text; };
    TypingPerform::run({TypingOutput::sound("letter_type")});
    // Volume of a sound played without a factor, saved now because the next run puts a new voice
    // at the back. The 0.3 case is measured against it, so no absolute volume is fixed here.
    const float full = sound->voices().back().startVolume;
    clearRecords();
    TypingPerform::run({TypingOutput::sound("letter_type", 0.3f), TypingOutput::say("Type J."),
                        TypingOutput::queue("Then K.")});
    EXPECT_EQ(plays("letter_type"), 1u);
    EXPECT_FLOAT_EQ(sound->voices().back().startVolume, full * 0.3f);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Type J.", "Then K."}));
    // The callback overwrites its text each time, so what remains is the last output, the queued
    // one.
    EXPECT_EQ(status, "Then K.");
    const auto utterances = recorder->entries();
    // An assert rather than an expect: with fewer than two entries, size() - 2 would wrap around
    // and index out of range.
    ASSERT_GE(utterances.size(), 2u);
    // say() cuts off current speech, while queue() waits its turn; otherwise "Then K." would
    // silence "Type J.".
    EXPECT_TRUE(utterances[utterances.size() - 2].interrupt);
    EXPECT_FALSE(utterances.back().interrupt);
}

} // namespace
