/*
 * Checks a panel that words key presses, logs and speaks them, and reports which expected keys did
 * not arrive. The first tests call the panel's methods directly, with a dialog and log made on the
 * stack. The last two go through run, which blocks in a dialog of its own, so their key presses
 * come from a zero-delay timer queued before the call. The speaker, settings and modal key handler
 * are shared by the whole process; status callbacks capture locals by reference and are cleared
 * before those locals go.
 */
#include "KeyInput.h"
#include "app/App.h"
#include "app/KeyRouter.h"
#include "app/ModalKeys.h"
#include "platform/KeyEvent.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/ModifierFlags.h"
#include "platform/SpeechRecorder.h"
#include "speech/Speaker.h"
#include "ui/KeyPress.h"
#include "update/KeyboardCheckPanel.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ModifierFlags;
namespace K = platform::KeyCode;

namespace {

// The same text serves as both character fields, so a case with Shift passes the shifted character
// itself, such as "A" or "!". The event type stays at its default; a test that needs another kind
// sets it on the result.
KeyPress key(std::uint16_t code, std::string base = {}, std::uint32_t mods = 0, bool repeat = false) {
    platform::KeyEvent e;
    e.keyCode = code;
    e.characters = base;
    e.charactersIgnoringModifiers = base;
    e.modifierFlags = mods;
    e.isRepeat = repeat;
    return KeyPress(e);
}

} // namespace

TEST(KeyboardCheck, DescribesKeysInLinuxWords) {
    // Modifiers are spoken in a fixed order, whatever order the flags are combined in, with
    // command worded as Control, option as Alt and control as Super. Typed text takes precedence
    // over the key code where it can be named: the E key carrying an accented letter gives that
    // letter in upper case. F9 and F13 both carry characters that are not used as names, so F9
    // falls back to its known code and F13 to its number.
    const std::vector<std::pair<KeyPress, std::string>> cases{
        {key(K::a, "a"), "A"},
        {key(K::a, "A", shift), "Shift A"},
        {key(K::h, "h", option), "Alt H"},
        {key(K::r, "r", command), "Control R"},
        {key(K::r, "r", control | option | command | shift), "Super Alt Control Shift R"},
        {key(K::f9, "\xEF\x9C\x8C"), "F9"},
        {key(K::deleteKey, "\x7F"), "Backspace"},
        {key(K::forwardDelete, "\xEF\x9C\xA8"), "Delete"},
        {key(K::returnKey, "\r"), "Return"},
        {key(K::keypadEnter, "\x03"), "Enter"},
        {key(K::pageUp, "\xEF\x9C\xAC", shift), "Shift Page Up"},
        {key(K::quote, "'"), "Apostrophe"},
        {key(K::one, "!", shift), "Shift Exclamation Mark"},
        {key(K::help), "Insert"},
        // Nothing to name it by: its number.
        {key(K::f13, "\xEF\x9C\x90"), "key 105"},
        {key(K::unknown), "key 65535"},
        {key(K::e, "\xC3\xA9"), "\xC3\x89"},
    };
    for (const auto& [press, want] : cases)
        EXPECT_EQ(KeyboardCheckPanel::describe(press), want);
}

TEST(KeyboardCheck, AsksForFifteenKeysInLinuxWords) {
    const auto& wanted = KeyboardCheckPanel::wanted();
    ASSERT_EQ(wanted.size(), 15u);
    // Name and use are joined so that one search covers both; a hit prints the pair that caused
    // it.
    for (const auto& [k, use] : wanted)
        for (const char* foreign : {"Option", "Command", "Cmd", "VoiceOver", "Mac"})
            EXPECT_EQ((k + use).find(foreign), std::string::npos) << k << ": " << use;
    // Positions count from zero. The order matters because the opening prompt and the final report
    // both follow this list.
    EXPECT_EQ(wanted[4].first, "Backspace");
    EXPECT_EQ(wanted[6].first, "Alt H");
    EXPECT_EQ(wanted[10].first, "Control R");
}

TEST(KeyboardCheck, HandlerListsEveryKeyAndLetsOnlyASecondEscapeThrough) {
    KeyboardCheckPanel check;
    QDialog dialog;
    QPlainTextEdit log;
    log.setPlainText("Waiting for a key.\n");
    // The handler needs only these two pointers, so it can run here without opening a dialog or
    // entering an event loop.
    check.dialog = &dialog;
    check.log = &log;

    // True means the press was taken and goes no further; false hands it on to whatever would
    // handle it next.
    EXPECT_TRUE(check.handle(key(K::escape, "\x1B")));
    EXPECT_TRUE(check.handle(key(K::a, "a")));
    EXPECT_TRUE(check.handle(key(K::a, "a", 0, true)));
    // Return has to be taken like any other key, or it would reach the dialog's buttons.
    EXPECT_TRUE(check.handle(key(K::returnKey, "\r")));
    // Escape, another key, Escape: not in a row, so still open.
    EXPECT_TRUE(check.handle(key(K::escape, "\x1B")));
    // The Escape that is let through is still logged first, which is why the expected log ends
    // with two Escape lines.
    EXPECT_FALSE(check.handle(key(K::escape, "\x1B")));
    // Modifier changes and key-ups are not listed.
    KeyPress flags = key(K::shift, {}, shift);
    // Only the type sets this event apart from a press: it must be refused and add no line to the
    // log.
    flags.event.type = platform::KeyEvent::Type::flagsChanged;
    EXPECT_FALSE(check.handle(flags));

    EXPECT_EQ(log.toPlainText().toStdString(),
              "Waiting for a key.\nEscape\nA\nA (repeat)\nReturn\nEscape\nEscape\n");
    EXPECT_TRUE(check.seen.count("Escape"));
    EXPECT_TRUE(check.seen.count("A"));
    EXPECT_FALSE(check.seen.count("Shift A"));

    // Once the dialog is gone nothing is taken.
    check.dialog = nullptr;
    EXPECT_FALSE(check.handle(key(K::a, "a")));
}

TEST(KeyboardCheck, EachKeyThatArrivedIsSaidWithEitherOutput) {
    // One recorder stands in for both outputs, so the channel stored with each entry is what tells
    // them apart.
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    std::vector<std::string> status;
    Speaker::shared().status = [&status](const std::string& text) { status.push_back(text); };
    KeyboardCheckPanel check;
    QDialog dialog;
    QPlainTextEdit log;
    check.dialog = &dialog;
    check.log = &log;
    const std::string mode = App::shared().settings.speechMode;
    for (const bool screenReader : {false, true}) {
        // The running flag and the chosen speech mode are switched together, so each pass has one
        // consistent output to speak through.
        Speaker::shared().voiceOverRunning = screenReader;
        App::shared().settings.speechMode = screenReader ? "voiceover" : "mac_voice";
        // Emptied on each pass, so that the single status line and single entry expected below
        // belong to this press alone.
        recorder->clear();
        status.clear();
        EXPECT_TRUE(check.handle(key(K::a, "a")));
        // Gathered speech is flushed before the recorder is read; otherwise the count could be
        // taken too early.
        Speaker::shared().sayGathered();
        // Orca does not read what is added to the log, and the system voice has no one else to read it.
        EXPECT_EQ(status, std::vector<std::string>{"A"});
        ASSERT_EQ(recorder->entries().size(), 1u) << screenReader;
        EXPECT_EQ(recorder->entries()[0].channel, screenReader
                                                      ? platform::SpeechRecorder::Channel::screenReader
                                                      : platform::SpeechRecorder::Channel::systemVoice);
    }
    Speaker::shared().voiceOverRunning = false;
    // Settings outlive this test, so the mode saved before the loop is put back.
    App::shared().settings.speechMode = mode;
    Speaker::shared().status = nullptr;
}

TEST(KeyboardCheck, SaysWhichKeysNeverArrived) {
    KeyboardCheckPanel check;
    // The names in the wanted list double as the keys of the seen set, so copying them over makes
    // the check complete.
    for (const auto& [k, use] : KeyboardCheckPanel::wanted())
        check.seen.insert(k);
    EXPECT_EQ(check.outcome(), "Every key checked arrived.");
    check.seen.erase("F1");
    check.seen.erase("F9");
    // Each missing key is given with its use, the entries are joined by a full stop and a space,
    // and the last one has no full stop.
    EXPECT_EQ(check.outcome(),
              "These never arrived: F1, which would be help, when the function keys are not set "
              "to media keys. F9, which would be switch speech output");
}

TEST(KeyboardCheck, RunHoldsTheKeyboardUntilClosedThenSpeaks) {
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    std::vector<std::string> status;
    Speaker::shared().status = [&status](const std::string& text) { status.push_back(text); };
    bool before = false;
    // Stands in for a handler installed earlier. The assignment also yields true, so the stub
    // reports the key as taken while leaving a trace that it was called.
    ModalKeys::current = [&before](const KeyPress&) { return before = true; };

    KeyboardCheckPanel check;
    std::string logText;
    // Fires once run has entered its event loop, by which time the dialog and its log exist.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(check.dialog);
        EXPECT_TRUE(check.dialog->isModal());
        EXPECT_EQ(check.log->accessibleName(), "Keys that arrived");
        // Escape is left out because the presses below supply it, which leaves F1 as the only key
        // to report.
        for (const auto& [k, use] : KeyboardCheckPanel::wanted())
            if (k != "F1" && k != "Escape")
                check.seen.insert(k);
        EXPECT_TRUE(ModalKeys::current(key(K::escape, "\x1B")));
        // The second Escape in a row goes on to the dialog, which closes on it.
        if (!ModalKeys::current(key(K::escape, "\x1B")))
            check.dialog->reject();
        // Even after reject, run cannot return until this callback ends, so the log is still there
        // to copy.
        logText = check.log->toPlainText().toStdString();
    });
    check.run();

    EXPECT_EQ(logText, "Waiting for a key.\nEscape\nEscape\n");
    // Opening it tells the system voice what to do, then each key and the outcome are said.
    ASSERT_EQ(status.size(), 4u);
    // A search limited to position 0 is a starts-with test. This is the first of four status
    // lines: the prompt, two Escapes and the outcome.
    EXPECT_EQ(status.front().rfind("Check the Keyboard. Press each key below. ", 0), 0u) << status.front();
    EXPECT_NE(status.front().find("Try: A,  Shift A,  Space"), std::string::npos) << status.front();
    const auto voice = recorder->texts(platform::SpeechRecorder::Channel::systemVoice);
    ASSERT_FALSE(voice.empty());
    EXPECT_EQ(voice.front(), status.front());
    EXPECT_EQ(
        status.back(),
        "These never arrived: F1, which would be help, when the function keys are not set to media keys");
    // The handler in place before came back.
    ASSERT_TRUE(ModalKeys::current);
    // Handlers cannot be compared directly, so the restored one is called and recognised by the
    // flag it sets.
    ModalKeys::current(key(K::a, "a"));
    EXPECT_TRUE(before);
    // The stub captures a local by reference, so it must not stay installed past this test.
    ModalKeys::current = nullptr;
    Speaker::shared().status = nullptr;
}

// Real key events through the program's key routing, handed to the screen
// reader and back on the tests' desktop: each press is listed once, Return
// does not press Done, and two Escapes in a row close the check.
TEST(KeyboardCheck, EachKeyThroughTheRoutingIsListedOnce) {
    KeyRouter router;
    // A filter on the application sees events before the widgets do, so clicks on the log pass
    // through the router first.
    qApp->installEventFilter(&router);
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    std::vector<std::string> status;
    Speaker::shared().status = [&status](const std::string& text) { status.push_back(text); };

    KeyboardCheckPanel check;
    std::string logText;
    bool stillOpen = false;
    QTimer::singleShot(0, [&] {
        // The guarded pointer turns null if the dialog takes the log with it, instead of dangling.
        QPointer<QPlainTextEdit> log = check.log;
        keys::click(log, Qt::Key_A, QStringLiteral("a"));
        keys::click(log, Qt::Key_A, QStringLiteral("A"), Qt::ShiftModifier);
        keys::click(log, Qt::Key_H, QStringLiteral("h"), Qt::AltModifier);
        keys::click(log, Qt::Key_R, QStringLiteral("r"), Qt::ControlModifier);
        keys::click(log, Qt::Key_Return, QStringLiteral("\r"));
        keys::click(log, Qt::Key_Escape);
        // Tab between the two Escapes breaks the run, so the Escape after it counts as a first one
        // again.
        keys::click(log, Qt::Key_Tab, QStringLiteral("\t"));
        keys::click(log, Qt::Key_Escape);
        stillOpen = check.dialog && check.dialog->isVisible();
        // Read before the closing Escape, so the expected text holds two Escape lines and not
        // three.
        logText = log->toPlainText().toStdString();
        QTest::keyClick(log, Qt::Key_Escape);
    });
    check.run();
    qApp->removeEventFilter(&router);
    Speaker::shared().status = nullptr;

    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(logText, "Waiting for a key.\nA\nShift A\nAlt H\nControl R\nReturn\nEscape\nTab\nEscape\n");
    ASSERT_FALSE(status.empty());
    // Space is named before Backspace, so the report follows the wanted list and not the alphabet.
    EXPECT_EQ(status.back().rfind("These never arrived: Space, which would be a space. Backspace, ", 0), 0u)
        << status.back();
    // No handler was installed beforehand, so run has to leave the slot empty again.
    EXPECT_FALSE(ModalKeys::current);
}
