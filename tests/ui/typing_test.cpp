/*
 * Feeds synthetic key events, clipboard pastes and drops into the key translation, the answer box
 * and the game board, and checks what comes out. The early tests turn a QKeyEvent into a KeyPress
 * or a platform KeyEvent and compare codes, modifier bits and typed text against tables. The
 * surface tests then send keys to a live TypingSurface, where a key passes through the onKey
 * callback, the length limit and finally onTextChanged, whose reports the fixture collects. The
 * board tests read a BoardView's labels, progress bar and sizes straight after construction or a
 * setter. The last one puts a board in a real MainWindow, because scrolling needs a laid-out
 * viewport and focus.
 */
#include "KeyInput.h"
#include "UiTestSupport.h"
#include "platform/desktop/QtKeyEvents.h"
#include "ui/BoardView.h"
#include "ui/KeyPress.h"
#include "ui/MainWindow.h"
#include "ui/Screen.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollArea>
#include <QTest>

namespace {

using platform::KeyEvent;
namespace Code = platform::KeyCode;

// Builds the event without a scan code, so the key code has to be worked out from the Qt key. The
// KeyPress is returned by value because the event lives only until this function ends.
KeyPress pressOf(int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    return KeyPress::from(e);
}

// --- Key presses ---------------------------------------------------------------

TEST(KeyPressTest, ReadingsOfCommonKeys) {
    // One row holds the key as Qt would deliver it, followed by the readings expected from it. An
    // empty optional means that the key must give no value at all, which is different from an
    // empty string.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::uint16_t code;
        std::optional<std::string> typed;
        bool plain;
        bool option;
        std::optional<std::string> optionLetter;
    };
    // The modifiers decide whether the text counts as typed. Plain A gives typed "a"; Alt+A gives
    // no typed text but an option letter "a"; Control+Alt+A gives neither, and option() is false
    // although Alt is down. A key can be plain and still type nothing, as F5 and Return show, so
    // plain() alone does not mean that a character follows.
    const std::vector<Case> cases = {
        {"a letter", Qt::Key_A, Qt::NoModifier, "a", Code::a, "a", true, false, {}},
        {"Shift gives the capital", Qt::Key_A, Qt::ShiftModifier, "A", Code::a, "A", true, false, {}},
        {"Alt is the option key", Qt::Key_A, Qt::AltModifier, "a", Code::a, {}, false, true, "a"},
        {"Control with Alt is neither",
         Qt::Key_A,
         Qt::ControlModifier | Qt::AltModifier,
         "\x01",
         Code::a,
         {},
         false,
         false,
         {}},
        {"a digit", Qt::Key_7, Qt::NoModifier, "7", Code::seven, "7", true, false, {}},
        {"punctuation", Qt::Key_Comma, Qt::NoModifier, ",", Code::comma, ",", true, false, {}},
        {"a space", Qt::Key_Space, Qt::NoModifier, " ", Code::space, " ", true, false, {}},
        {"an accented letter",
         Qt::Key_Eacute,
         Qt::NoModifier,
         "\u00e9",
         Code::unknown,
         "\u00e9",
         true,
         false,
         {}},
        {"a function key types nothing", Qt::Key_F5, Qt::NoModifier, "", Code::f5, {}, true, false, {}},
        {"Return", Qt::Key_Return, Qt::NoModifier, "\r", Code::returnKey, {}, true, false, {}},
        {"Super is the control bit", Qt::Key_A, Qt::MetaModifier, "a", Code::a, {}, false, false, {}},
    };
    // The rows are independent and use EXPECT, so one wrong reading does not hide the rest; the
    // label in c.what tells which row failed.
    for (const auto& c : cases) {
        const KeyPress p = pressOf(c.key, c.mods, c.text);
        EXPECT_EQ(p.keyCode(), c.code) << c.what;
        EXPECT_EQ(p.typed(), c.typed) << c.what;
        EXPECT_EQ(p.plain(), c.plain) << c.what;
        EXPECT_EQ(p.option(), c.option) << c.what;
        EXPECT_EQ(p.optionLetter(), c.optionLetter) << c.what;
    }
}

// Covers the modifier bits, the base character under Control and the yes-or-no key classes. Qt's
// ControlModifier reads as command and its MetaModifier as control, so the Qt names and the flag
// names cross over here.
TEST(KeyPressTest, ModifiersAndKeyClasses) {
    EXPECT_EQ(pressOf(Qt::Key_S, Qt::ControlModifier, "\x13").mods(), ModifierFlags::command);
    EXPECT_EQ(pressOf(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "").mods(),
              ModifierFlags::command | ModifierFlags::shift);
    EXPECT_EQ(pressOf(Qt::Key_Up, Qt::MetaModifier, "").mods(), ModifierFlags::control);
    // Control leaves the character alone, as the command key does.
    EXPECT_EQ(pressOf(Qt::Key_S, Qt::ControlModifier, "\x13").base(), "s");
    // The event text is empty here and Shift is held, yet the base is still a lower-case "s". The
    // base therefore cannot be taken from the event text, which was "\x13" in the case before and
    // is nothing in this one.
    EXPECT_EQ(pressOf(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "").base(), "s");

    // Keypad Enter and Return keep separate key codes but share isReturn(). Code that should
    // answer to both must ask isReturn() and not compare the code with returnKey.
    EXPECT_TRUE(pressOf(Qt::Key_Enter, Qt::KeypadModifier, "\r").isReturn());
    EXPECT_EQ(pressOf(Qt::Key_Enter, Qt::KeypadModifier, "\r").keyCode(), Code::keypadEnter);
    // Backspace is the key called delete here, and Qt's Delete is the forward one. Swapping the
    // two would erase on the wrong side of the caret.
    EXPECT_TRUE(pressOf(Qt::Key_Backspace, Qt::NoModifier, "\b").isDelete());
    EXPECT_TRUE(pressOf(Qt::Key_Delete, Qt::NoModifier, "").isForwardDelete());
    EXPECT_TRUE(pressOf(Qt::Key_Tab, Qt::NoModifier, "\t").isTab());
    EXPECT_TRUE(pressOf(Qt::Key_Escape, Qt::NoModifier, "\x1b").isEscape());
    for (int k : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        EXPECT_TRUE(pressOf(k, Qt::NoModifier, "").isArrow());
    // Home moves the caret too, but isArrow() covers just the four directions.
    EXPECT_FALSE(pressOf(Qt::Key_Home, Qt::NoModifier, "").isArrow());
    // Backspace arrives with the text "\b". That is a control character and must not be handed on
    // as something typed.
    EXPECT_FALSE(pressOf(Qt::Key_Backspace, Qt::NoModifier, "\b").typed());
}

// Checks the lookup from native scan code to position code. For example 38 less the offset of 8 is
// kernel code 30, the A key, whatever letter the user's layout puts there.
TEST(KeyPressTest, ScanCodesGiveKeysByPosition) {
    // X11 key codes are the kernel's codes plus 8.
    const std::vector<std::pair<std::uint32_t, std::uint16_t>> cases = {{38, Code::a},
                                                                        {24, Code::q},
                                                                        {52, Code::z},
                                                                        {10, Code::one},
                                                                        {36, Code::returnKey},
                                                                        {104, Code::keypadEnter},
                                                                        {23, Code::tab},
                                                                        {65, Code::space},
                                                                        {22, Code::deleteKey},
                                                                        {9, Code::escape},
                                                                        {119, Code::forwardDelete},
                                                                        {110, Code::home},
                                                                        {115, Code::end},
                                                                        {112, Code::pageUp},
                                                                        {117, Code::pageDown},
                                                                        {113, Code::left},
                                                                        {114, Code::right},
                                                                        {116, Code::down},
                                                                        {111, Code::up},
                                                                        {67, Code::f1},
                                                                        {96, Code::f12},
                                                                        {49, Code::grave},
                                                                        {94, Code::isoSection},
                                                                        {37, Code::command},
                                                                        {64, Code::option},
                                                                        {133, Code::control},
                                                                        {0, Code::unknown},
                                                                        {5000, Code::unknown}};
    // The last two rows are the edges of the lookup. Native 0 is smaller than the offset, so an
    // unsigned subtraction would wrap to a huge index, and 5000 lies far past the known keys; both
    // must come back as unknown.
    for (const auto& [native, code] : cases)
        EXPECT_EQ(QtKeyEvents::keyCodeFromNative(native), code) << native;
}

TEST(KeyPressTest, EveryKeyHasTheSamePositionCodeFromTheScanCodeAndFromTheQtKey) {
    // The position codes the key handling is written against, by kernel code
    // (X11 and Wayland report it plus 8) and by the key Qt names when there is
    // no scan code (offscreen, synthetic events). Qt key 0: Qt cannot tell it apart.
    struct Key {
        // The name appears in failure messages only; the lookups use the numbers beside it.
        const char* name;
        std::uint16_t code;
        std::uint32_t evdev;
        // A 0 here skips the two Qt key checks for that row, while the scan code check still runs.
        int qtKey;
        // Carries the keypad flag where it matters. Qt::Key_7 stands for two physical keys:
        // without the flag it must give 26, the digit row, and with it 89, the keypad.
        Qt::KeyboardModifiers mods = Qt::NoModifier;
    };
    const auto pad = Qt::KeypadModifier;
    // The codes follow key positions and not the alphabet, so neighbours such as S, D and F are 1,
    // 2 and 3. Zero is a real code, that of A, so a check for a missing key cannot be a check for
    // zero. Numbers with no row, such as 10 or 52, are simply not tested here.
    const std::vector<Key> keys = {
        {"A", 0, 30, Qt::Key_A},
        {"S", 1, 31, Qt::Key_S},
        {"D", 2, 32, Qt::Key_D},
        {"F", 3, 33, Qt::Key_F},
        {"H", 4, 35, Qt::Key_H},
        {"G", 5, 34, Qt::Key_G},
        {"Z", 6, 44, Qt::Key_Z},
        {"X", 7, 45, Qt::Key_X},
        {"C", 8, 46, Qt::Key_C},
        {"V", 9, 47, Qt::Key_V},
        {"B", 11, 48, Qt::Key_B},
        {"Q", 12, 16, Qt::Key_Q},
        {"W", 13, 17, Qt::Key_W},
        {"E", 14, 18, Qt::Key_E},
        {"R", 15, 19, Qt::Key_R},
        {"Y", 16, 21, Qt::Key_Y},
        {"T", 17, 20, Qt::Key_T},
        {"1", 18, 2, Qt::Key_1},
        {"2", 19, 3, Qt::Key_2},
        {"3", 20, 4, Qt::Key_3},
        {"4", 21, 5, Qt::Key_4},
        {"6", 22, 7, Qt::Key_6},
        {"5", 23, 6, Qt::Key_5},
        {"=", 24, 13, Qt::Key_Equal},
        {"9", 25, 10, Qt::Key_9},
        {"7", 26, 8, Qt::Key_7},
        {"-", 27, 12, Qt::Key_Minus},
        {"8", 28, 9, Qt::Key_8},
        {"0", 29, 11, Qt::Key_0},
        {"]", 30, 27, Qt::Key_BracketRight},
        {"O", 31, 24, Qt::Key_O},
        {"U", 32, 22, Qt::Key_U},
        {"[", 33, 26, Qt::Key_BracketLeft},
        {"I", 34, 23, Qt::Key_I},
        {"P", 35, 25, Qt::Key_P},
        {"Return", 36, 28, Qt::Key_Return},
        {"L", 37, 38, Qt::Key_L},
        {"J", 38, 36, Qt::Key_J},
        {"'", 39, 40, Qt::Key_Apostrophe},
        {"K", 40, 37, Qt::Key_K},
        {";", 41, 39, Qt::Key_Semicolon},
        {"backslash", 42, 43, Qt::Key_Backslash},
        {",", 43, 51, Qt::Key_Comma},
        {"/", 44, 53, Qt::Key_Slash},
        {"N", 45, 49, Qt::Key_N},
        {"M", 46, 50, Qt::Key_M},
        {".", 47, 52, Qt::Key_Period},
        {"Tab", 48, 15, Qt::Key_Tab},
        {"Space", 49, 57, Qt::Key_Space},
        {"`", 50, 41, Qt::Key_QuoteLeft},
        {"Backspace", 51, 14, Qt::Key_Backspace},
        {"Escape", 53, 1, Qt::Key_Escape},
        {"right Ctrl", 54, 97, 0},
        {"left Ctrl", 55, 29, Qt::Key_Control},
        {"left Shift", 56, 42, Qt::Key_Shift},
        {"Caps Lock", 57, 58, Qt::Key_CapsLock},
        {"left Alt", 58, 56, Qt::Key_Alt},
        {"left Super", 59, 125, Qt::Key_Super_L},
        {"right Shift", 60, 54, 0},
        {"right Alt", 61, 100, 0},
        {"right Super", 62, 126, Qt::Key_Super_R},
        {"keypad .", 65, 83, Qt::Key_Period, pad},
        {"keypad *", 67, 55, Qt::Key_Asterisk, pad},
        {"keypad +", 69, 78, Qt::Key_Plus, pad},
        {"Num Lock", 71, 69, Qt::Key_NumLock},
        {"keypad /", 75, 98, Qt::Key_Slash, pad},
        {"keypad Enter", 76, 96, Qt::Key_Enter, pad},
        {"keypad -", 78, 74, Qt::Key_Minus, pad},
        {"keypad =", 81, 117, Qt::Key_Equal, pad},
        {"keypad 0", 82, 82, Qt::Key_0, pad},
        {"keypad 1", 83, 79, Qt::Key_1, pad},
        {"keypad 2", 84, 80, Qt::Key_2, pad},
        {"keypad 3", 85, 81, Qt::Key_3, pad},
        {"keypad 4", 86, 75, Qt::Key_4, pad},
        {"keypad 5", 87, 76, Qt::Key_5, pad},
        {"keypad 6", 88, 77, Qt::Key_6, pad},
        {"keypad 7", 89, 71, Qt::Key_7, pad},
        {"keypad 8", 91, 72, Qt::Key_8, pad},
        {"keypad 9", 92, 73, Qt::Key_9, pad},
        {"F5", 96, 63, Qt::Key_F5},
        {"F6", 97, 64, Qt::Key_F6},
        {"F7", 98, 65, Qt::Key_F7},
        {"F3", 99, 61, Qt::Key_F3},
        {"F8", 100, 66, Qt::Key_F8},
        {"F9", 101, 67, Qt::Key_F9},
        {"F11", 103, 87, Qt::Key_F11},
        {"F10", 109, 68, Qt::Key_F10},
        {"Menu", 110, 127, Qt::Key_Menu},
        {"F12", 111, 88, Qt::Key_F12},
        {"Insert", 114, 110, Qt::Key_Insert},
        {"Home", 115, 102, Qt::Key_Home},
        {"Page Up", 116, 104, Qt::Key_PageUp},
        {"Delete", 117, 111, Qt::Key_Delete},
        {"F4", 118, 62, Qt::Key_F4},
        {"End", 119, 107, Qt::Key_End},
        {"F2", 120, 60, Qt::Key_F2},
        {"Page Down", 121, 109, Qt::Key_PageDown},
        {"F1", 122, 59, Qt::Key_F1},
        {"Left", 123, 105, Qt::Key_Left},
        {"Right", 124, 106, Qt::Key_Right},
        {"Down", 125, 108, Qt::Key_Down},
        {"Up", 126, 103, Qt::Key_Up},
    };
    // Each key is looked up by scan code, and then, where Qt can name it, by Qt key and as a whole
    // event. The routes must agree, or a shortcut would depend on how the event reached the
    // program.
    for (const Key& k : keys) {
        // The table holds kernel codes, so the offset is put back first: A is 30 in the table and
        // goes in as 38.
        EXPECT_EQ(QtKeyEvents::keyCodeFromNative(k.evdev + 8), k.code) << k.name << " by scan code";
        // Qt gives left and right Ctrl, Shift and Alt the same key value. The left ones have a row
        // with that value; the right ones can be told apart by scan code alone.
        if (k.qtKey == 0)
            continue;
        EXPECT_EQ(QtKeyEvents::keyCodeFromQtKey(k.qtKey, k.mods), k.code) << k.name << " by Qt key";
        // A whole event on this platform, whose scan code Qt does not fill in.
        QKeyEvent e(QEvent::KeyPress, k.qtKey, k.mods);
        EXPECT_EQ(QtKeyEvents::from(e).keyCode, k.code) << k.name << " as an event";
    }
    // Shifted symbols sit on their unshifted key.
    for (const auto& [qtKey, code] : std::vector<std::pair<int, std::uint16_t>>{{Qt::Key_Exclam, 18},
                                                                                {Qt::Key_At, 19},
                                                                                {Qt::Key_ParenRight, 29},
                                                                                {Qt::Key_Question, 44},
                                                                                {Qt::Key_Colon, 41},
                                                                                {Qt::Key_QuoteDbl, 39},
                                                                                {Qt::Key_AsciiTilde, 50},
                                                                                {Qt::Key_Backtab, 48}})
        EXPECT_EQ(QtKeyEvents::keyCodeFromQtKey(qtKey, Qt::ShiftModifier), code) << qtKey;

    // The flag bits the key map stores: Ctrl is the command bit, Alt the
    // option bit, Super the control bit, and the keypad its own bit.
    EXPECT_EQ(QtKeyEvents::modifierFlags(Qt::ShiftModifier), 1u << 17);
    // Together with the lines around it this pins each Qt modifier to one bit. These are stored
    // values, so moving a bit would change the meaning of key maps already saved.
    EXPECT_EQ(QtKeyEvents::modifierFlags(Qt::MetaModifier), 1u << 18);
    EXPECT_EQ(QtKeyEvents::modifierFlags(Qt::AltModifier), 1u << 19);
    EXPECT_EQ(QtKeyEvents::modifierFlags(Qt::ControlModifier), 1u << 20);
    EXPECT_EQ(QtKeyEvents::modifierFlags(Qt::KeypadModifier), 1u << 21);
    // Several modifiers are joined by OR. Bits 17 to 20 are 0x20000, 0x40000, 0x80000 and
    // 0x100000, which add up to 0x1E0000; the keypad bit, 21, is not among them.
    EXPECT_EQ(QtKeyEvents::modifierFlags(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier |
                                         Qt::ShiftModifier),
              0x1E0000u);
}

// Pressing a modifier by itself gives a flagsChanged event whose flags describe the state after
// the key moved, not the state that Qt reports with the event.
TEST(KeyPressTest, AModifierKeyAloneIsAFlagsChange) {
    // The event carries NoModifier although Shift is the key going down, so the conversion has to
    // add the shift bit from the key itself.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    const KeyEvent e = QtKeyEvents::from(down);
    EXPECT_EQ(e.type, KeyEvent::Type::flagsChanged);
    EXPECT_EQ(e.modifierFlags, ModifierFlags::shift);
    // The release is the mirror image: the event still lists Shift, and the conversion has to take
    // the bit away to reach 0.
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(QtKeyEvents::from(up).modifierFlags, 0u);
}

// --- The typing surface --------------------------------------------------------

class SurfaceTest : public UiTest {
protected:
    // The base SetUp runs first so that the shared test state is in place before the widget is
    // built. The callback captures this, which ties the surface to the fixture's lifetime.
    void SetUp() override {
        UiTest::SetUp();
        surface = std::make_unique<TypingSurface>("Your answer");
        surface->onTextChanged = [this](const std::string& t) { changes.push_back(t); };
    }
    void TearDown() override {
        // The surface goes before the base class tears down what it set up. Left to the destructor
        // it would also outlive the changes vector, since members are destroyed in reverse order,
        // while its callback still refers to that vector.
        surface.reset();
        UiTest::TearDown();
    }
    // Puts the text on the clipboard and presses Ctrl+V, so the paste takes the same way in as a
    // user's would, through key handling. Whatever the clipboard held before is replaced.
    void paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        keys::click(surface.get(), Qt::Key_V, Qt::ControlModifier);
    }

    std::unique_ptr<TypingSurface> surface;
    // Gets one entry for each onTextChanged report, with the newest last. Tests that read back()
    // must first have caused at least one report, because back() on an empty vector is undefined.
    std::vector<std::string> changes;
};

// Return, keypad Enter and Tab carry text of their own in Qt, "\r" and "\t", so the surface must
// filter them out or the answer would gain a line break or a tab.
TEST_F(SurfaceTest, LettersGoInButReturnAndTabNeverDo) {
    keys::type(surface.get(), "cat");
    keys::click(surface.get(), Qt::Key_Return);
    keys::click(surface.get(), Qt::Key_Enter, Qt::KeypadModifier);
    keys::click(surface.get(), Qt::Key_Tab);
    EXPECT_EQ(surface->text(), "cat");
    EXPECT_EQ(changes.back(), "cat");
}

// The callback sees a key before the surface acts on it, and its verdict settles the outcome.
// Typing "axyb" offers all four letters, but x is handled by the screen and y is ignored, so the
// text ends as "ab".
TEST_F(SurfaceTest, TheScreenDecidesAboutEveryKeyFirst) {
    std::vector<std::string> seen;
    surface->onKey = [&](const KeyPress& p) {
        // Return has no typed text, so it is recorded as "?". That entry proves that the screen
        // was offered the key.
        seen.push_back(p.typed().value_or("?"));
        // Both sides are optionals, so a key that types nothing compares unequal and falls through
        // to insert.
        if (p.typed() == std::optional<std::string>("x"))
            return KeyVerdict::handled;
        if (p.typed() == std::optional<std::string>("y"))
            return KeyVerdict::ignore;
        return KeyVerdict::insert;
    };
    keys::type(surface.get(), "axyb");
    keys::click(surface.get(), Qt::Key_Return); // allowed to insert, still never a line break
    EXPECT_EQ(surface->text(), "ab");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "x", "y", "b", "?"}));
}

TEST_F(SurfaceTest, PastingIsRefusedWithABeepAndASentence) {
    keys::type(surface.get(), "do");
    // Typing "do" has already filled the list. Clearing it lets the check for an empty list speak
    // about the paste alone.
    changes.clear();
    paste("dog");
    EXPECT_EQ(surface->text(), "do");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(spoken(), std::vector<std::string>{TypingSurface::pasteRefusal});
    EXPECT_EQ(std::string(TypingSurface::pasteRefusal),
              "Pasting is not used here. Type the letters instead.");

    // A drop comes the same way and is refused the same way.
    recorder->clear();
    // A drag event keeps a pointer to the mime data and does not copy it, so this object has to
    // outlive both events below.
    QMimeData dropped;
    dropped.setText("dropped");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    // The events go to the viewport because a scroll area receives its drag and drop events there
    // and not on the outer widget.
    QApplication::sendEvent(surface->viewport(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface->viewport(), &drop);
    EXPECT_EQ(surface->text(), "do");
    // Two events were sent, but a single refusal is expected. Speaking on both the enter and the
    // drop would say the sentence twice.
    EXPECT_EQ(spoken(), std::vector<std::string>{TypingSurface::pasteRefusal});
}

// Paste shortcuts are taken out before onKey is asked. Otherwise a screen that ignores unknown
// keys would swallow the paste and the user would hear no reason why nothing happened.
TEST_F(SurfaceTest, PasteIsNeverTheScreensKeyToDrop) {
    // A screen that drops every key it does not know.
    int offered = 0;
    surface->onKey = [&](const KeyPress&) {
        ++offered;
        return KeyVerdict::ignore;
    };
    paste("dog");
    // Shift+Insert is the other common paste shortcut and has to take the same way, hence the two
    // refusals expected below.
    keys::click(surface.get(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(spoken(), (std::vector<std::string>{TypingSurface::pasteRefusal, TypingSurface::pasteRefusal}));
    EXPECT_EQ(surface->text(), "");

    recorder->clear();
    // Allowing paste changes the outcome but not the route: the text goes in, and the count of
    // offered keys stays at 0.
    surface->allowsPaste = true;
    paste("dog");
    EXPECT_EQ(offered, 0);
    EXPECT_EQ(surface->text(), "dog");
    EXPECT_TRUE(spoken().empty());
}

// With pasting allowed the new text is reported through onTextChanged just as typed text is, and
// nothing is spoken.
TEST_F(SurfaceTest, PastingWorksWhereItIsAllowed) {
    surface->allowsPaste = true;
    paste("dog");
    EXPECT_EQ(surface->text(), "dog");
    EXPECT_EQ(changes.back(), "dog");
    EXPECT_TRUE(spoken().empty());
}

// The limit counts grapheme clusters. The accented e is two code points, the flag is two more, and
// with "a" they make three visible characters, so only the "b" is cut. A count in UTF-16 units
// would stop after three units, in the middle of the flag's first surrogate pair.
TEST_F(SurfaceTest, TheLengthLimitCountsWhatTheUserSeesAsCharacters) {
    surface->maxLength = 3;
    surface->allowsPaste = true;
    // e with a combining accent, a flag of two code points, and a plain letter.
    const QString text = QString::fromUtf8("e\u0301\U0001F1EC\U0001F1E7ab");
    paste(text);
    EXPECT_EQ(QString::fromStdString(surface->text()), QString::fromUtf8("e\u0301\U0001F1EC\U0001F1E7a"));
    EXPECT_EQ(changes.back(), surface->text());

    // The old text has to go first, because what is already in the box counts towards the limit.
    surface->setText("");
    surface->maxLength = 5;
    // With a limit of 5 the sixth letter finds the box full, so "abcdef" leaves "abcde", and the
    // last report carries that same text.
    keys::type(surface.get(), "abcdef");
    EXPECT_EQ(surface->text(), "abcde");
    EXPECT_EQ(changes.back(), "abcde");
}

// Text set by the program moves the caret to its end, position 5 for "hello", and makes no
// onTextChanged report. A screen can therefore fill or clear the box without its own callback
// taking that for an answer.
TEST_F(SurfaceTest, SetTextPutsTheCaretAtTheEndWithoutCountingAsTyping) {
    surface->setText("hello");
    EXPECT_EQ(surface->text(), "hello");
    EXPECT_EQ(surface->textCursor().position(), 5);
    EXPECT_TRUE(changes.empty());
    surface->setText("");
    EXPECT_EQ(surface->textCursor().position(), 0);
    // The accessible name is still the label given to the constructor; setting or clearing the
    // text must not replace it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(surface.get())->text(QAccessible::Name), "Your answer");
}

// Escape calls onCancel once and is left for the screen to act on.
TEST_F(SurfaceTest, EscapeGoesToTheScreenAndTheBorderFollowsFocus) {
    int cancelled = 0;
    surface->onCancel = [&] { ++cancelled; };
    keys::click(surface.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    // The focus state is passed in as an argument, so the two widths, 3 with focus and 2 without,
    // can be checked without a shown and active window.
    surface->updateBorder(true);
    EXPECT_EQ(surface->borderWidth(), 3);
    surface->updateBorder(false);
    EXPECT_EQ(surface->borderWidth(), 2);
}

// --- The board -----------------------------------------------------------------

class BoardTest : public UiTest {};

// The three optional lines start hidden and appear when they are first filled. The label text gets
// a colon for the eye, "Your guess:", while the accessible name stays without one.
TEST_F(BoardTest, AFreshBoardShowsItsMainLinesAndHidesTheRest) {
    BoardView board("Your guess");
    // The board is never shown here, so isVisible() would be false for every part. isHidden()
    // reports whether the part itself was hidden, which is what is being asked.
    EXPECT_FALSE(board.heading->isHidden());
    EXPECT_FALSE(board.puzzle->isHidden());
    EXPECT_FALSE(board.info->isHidden());
    EXPECT_FALSE(board.inputLabel->isHidden());
    EXPECT_FALSE(board.surface->isHidden());
    EXPECT_TRUE(board.extra->isHidden());
    EXPECT_TRUE(board.error->isHidden());
    EXPECT_TRUE(board.progress->isHidden());
    EXPECT_EQ(board.inputLabel->text(), "Your guess:");
    EXPECT_EQ(board.surface->accessibleName(), "Your guess");
    EXPECT_EQ(board.puzzle->role(), ThemedLabel::Role::puzzle);
}

// setLine ties visibility to content: text shows the line, and an empty string or no value hides
// it. Showing and hiding must work repeatedly, so the error line goes through both more than once.
TEST_F(BoardTest, LinesHideWhenEmpty) {
    BoardView board("Answer");
    board.setLine(board.error, "Not a word.");
    EXPECT_FALSE(board.error->isHidden());
    EXPECT_EQ(board.error->text(), "Not a word.");
    board.setLine(board.error, std::string());
    EXPECT_TRUE(board.error->isHidden());
    board.setLine(board.error, "Again.");
    EXPECT_FALSE(board.error->isHidden());
    board.setLine(board.error, std::nullopt);
    EXPECT_TRUE(board.error->isHidden());
}

// The words and the bar round differently. The words cut a fraction off, while the bar works in
// thousandths of a unit and keeps it.
TEST_F(BoardTest, ProgressReadsAsWholeNumbers) {
    BoardView board("Answer");
    // 2.7 of 10 reads "2 of 10" but sets the bar to 2700. 12 of 10 keeps the true count in words
    // while the bar stops at its end, 10000. 0 of 0 is legal and must not divide by zero or hide
    // the bar.
    const std::vector<std::tuple<double, double, int, QString>> cases = {{3, 10, 3000, "3 of 10"},
                                                                         {0, 0, 0, "0 of 0"},
                                                                         {2.7, 10, 2700, "2 of 10"},
                                                                         {12, 10, 10000, "12 of 10"}};
    for (const auto& [value, total, bar, text] : cases) {
        board.setProgress(value, total);
        EXPECT_FALSE(board.progress->isHidden());
        EXPECT_EQ(board.progress->value(), bar) << text.toStdString();
        EXPECT_EQ(board.progressText(), text);
        EXPECT_EQ(board.progress->text(), text);
    }
    EXPECT_EQ(board.progress->accessibleName(), "Progress");
    // A screen reader reads the count, not the bar's steps; and with no value
    // to offer, Orca never breaks into a game to say the bar's percentage.
    board.setProgress(3, 10);
    // Qt caches and owns the interface it returns, so it is not deleted here.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(board.progress);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Name), "Progress");
    EXPECT_EQ(bar->text(QAccessible::Value), "3 of 10");
    EXPECT_EQ(bar->valueInterface(), nullptr);
}

TEST_F(BoardTest, TheAnswerBoxGrowsWithTheTextSize) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"small", 44}, {"medium", 58}, {"large", 71}, {"extra-large", 88}};
    for (const auto& [size, height] : cases) {
        // The setting is changed before the board is built, and each size gets a new board, so the
        // height read is the one chosen during construction.
        settings.fontSize = size;
        BoardView board("Answer");
        EXPECT_EQ(board.surface->height(), height) << size;
    }
}

// The settings change after the board exists, so restyle() has to read them again and reach the
// children too: the heading takes the text colour and the answer box the input colour of the light
// palette.
TEST_F(BoardTest, RestyleTakesTheNewScheme) {
    BoardView board("Answer");
    settings.colorScheme = "light";
    settings.schemeChosen = true;
    board.restyle();
    EXPECT_EQ(board.heading->palette().color(QPalette::WindowText), Theme::palette("light").text);
    EXPECT_EQ(board.surface->palette().color(QPalette::Base), Theme::palette("light").input);
}

// A game screen whose board has every line filled.
class FullBoardScreen : public Screen {
public:
    FullBoardScreen()
        : Screen("Hangman") {}
    // A QPointer turns null when the widget is deleted. The board can go away before this screen
    // does, and firstResponder() may be asked before there is a board, so both cases give nullptr
    // and not a stale pointer.
    QPointer<BoardView> board;
    QWidget* firstResponder() override { return board ? board->surface : nullptr; }

protected:
    // Filling the extra and error lines and the progress also reveals them, since they start
    // hidden. That makes the board tall enough to push the answer box out of view.
    QWidget* makeView() override {
        board = new BoardView("Your guess");
        for (ThemedLabel* line : {board->heading, board->puzzle, board->info, board->extra, board->error})
            board->setLine(line, "Letters tried so far: a, e, i, n, g, s and t; six wrong guesses are left.");
        board->setProgress(3, 10);
        return board;
    }
};

// The answer box has focus from the start but lies below the visible part. The first keys must
// scroll it into view, or the user would type without seeing the letters.
TEST_F(BoardTest, TypingBringsTheAnswerIntoViewWhenTheBoardIsTallerThanTheWindow) {
    settings.fontSize = "extra-large";
    MainWindow window;
    window.resize(640, 480);
    window.show();
    // A widget has keyboard focus only inside the active window, so without this the focus check
    // below could not pass.
    QApplication::setActiveWindow(&window);
    auto screen = std::make_shared<FullBoardScreen>();
    window.push(screen);
    QApplication::processEvents();
    // Reading through board is valid only after the push, when the window has asked the screen for
    // its body.
    TypingSurface* surface = screen->board->surface;
    ASSERT_TRUE(surface->hasFocus());
    // Maps the answer box into viewport coordinates and demands that the whole rectangle fits, so
    // a box that is partly cut off counts as out of view.
    const auto inView = [&] {
        QWidget* viewport = window.bodyScroll->viewport();
        const QRect r(surface->mapTo(viewport, QPoint(0, 0)), surface->size());
        return viewport->rect().contains(r);
    };
    // Shown from the top, as every screen is.
    ASSERT_FALSE(inView());
    keys::type(surface, "ab");
    // Lets queued layout and scroll work finish before the position is measured.
    QApplication::processEvents();
    EXPECT_TRUE(inView());
}

} // namespace
