/*
 * Turns Qt key events into the platform's KeyEvent, with Ctrl standing for command and Super for
 * control. from() settles the key code first, from the physical scan code where the windowing
 * system supplies one and otherwise from the Qt key. Modifier keys then leave early as
 * flagsChanged events. For the rest, the key code decides whether the key has a fixed special
 * character, and only if it has none is the character worked out from the event's text or key
 * value.
 */
#include "platform/desktop/QtKeyEvents.h"

#include "platform/Uptime.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <array>
#include <cmath>
#include <optional>
#include <string>

namespace QtKeyEvents {

namespace {

using namespace platform;
namespace K = platform::KeyCode;

// Index: Linux evdev code. The physical key at that place on a PC keyboard.
constexpr std::array<std::uint16_t, 191> evdevTable = [] {
    std::array<std::uint16_t, 191> t{};
    // Filled first so that gaps, such as index 70, answer unknown instead of the zero a fresh
    // array holds.
    for (auto& v : t)
        v = K::unknown;
    t[1] = K::escape;
    t[2] = K::one, t[3] = K::two, t[4] = K::three, t[5] = K::four, t[6] = K::five;
    t[7] = K::six, t[8] = K::seven, t[9] = K::eight, t[10] = K::nine, t[11] = K::zero;
    // Index 14 is Backspace, which deleteKey stands for here; the PC's Delete key is index 111,
    // forwardDelete.
    t[12] = K::minus, t[13] = K::equal, t[14] = K::deleteKey, t[15] = K::tab;
    t[16] = K::q, t[17] = K::w, t[18] = K::e, t[19] = K::r, t[20] = K::t, t[21] = K::y;
    t[22] = K::u, t[23] = K::i, t[24] = K::o, t[25] = K::p, t[26] = K::leftBracket, t[27] = K::rightBracket;
    // Index 29 is left Ctrl. It becomes command here, in ownBit(), in modifierFlags() and in
    // keyCodeFromQtKey(); the four must agree, or a shortcut's key code and flags would contradict
    // each other.
    t[28] = K::returnKey, t[29] = K::command;
    t[30] = K::a, t[31] = K::s, t[32] = K::d, t[33] = K::f, t[34] = K::g, t[35] = K::h;
    t[36] = K::j, t[37] = K::k, t[38] = K::l, t[39] = K::semicolon, t[40] = K::quote, t[41] = K::grave;
    t[42] = K::shift, t[43] = K::backslash;
    t[44] = K::z, t[45] = K::x, t[46] = K::c, t[47] = K::v, t[48] = K::b, t[49] = K::n, t[50] = K::m;
    t[51] = K::comma, t[52] = K::period, t[53] = K::slash, t[54] = K::rightShift;
    t[55] = K::keypadMultiply, t[56] = K::option, t[57] = K::space, t[58] = K::capsLock;
    t[59] = K::f1, t[60] = K::f2, t[61] = K::f3, t[62] = K::f4, t[63] = K::f5;
    t[64] = K::f6, t[65] = K::f7, t[66] = K::f8, t[67] = K::f9, t[68] = K::f10;
    t[69] = K::keypadClear; // Num Lock sits where the Clear key is
    t[71] = K::keypad7, t[72] = K::keypad8, t[73] = K::keypad9, t[74] = K::keypadMinus;
    t[75] = K::keypad4, t[76] = K::keypad5, t[77] = K::keypad6, t[78] = K::keypadPlus;
    t[79] = K::keypad1, t[80] = K::keypad2, t[81] = K::keypad3, t[82] = K::keypad0, t[83] = K::keypadDecimal;
    t[86] = K::isoSection; // the extra key beside left Shift on ISO keyboards
    t[87] = K::f11, t[88] = K::f12;
    t[96] = K::keypadEnter, t[97] = K::rightCommand, t[98] = K::keypadDivide;
    t[100] = K::rightOption;
    t[102] = K::home, t[103] = K::up, t[104] = K::pageUp, t[105] = K::left, t[106] = K::right;
    // Index 110 is Insert, which reports help just as Qt::Key_Insert does in keyCodeFromQtKey().
    t[107] = K::end, t[108] = K::down, t[109] = K::pageDown, t[110] = K::help, t[111] = K::forwardDelete;
    t[117] = K::keypadEquals;
    // Indexes 125 and 126 are the two Super keys, which take the control role that Ctrl gave up.
    t[125] = K::control, t[126] = K::rightControl, t[127] = K::contextMenu;
    // F13 to F20 lie far from F12 in evdev's numbering. F20 at 190 is the last index set, hence
    // the array length of 191; a higher code needs a longer array.
    t[183] = K::f13, t[184] = K::f14, t[185] = K::f15, t[186] = K::f16;
    t[187] = K::f17, t[188] = K::f18, t[189] = K::f19, t[190] = K::f20;
    return t;
}();

// Decides whether from() may read nativeScanCode as an evdev code plus 8. On any other Qt platform
// plugin it goes by the Qt key alone.
bool platformGivesEvdevCodes() {
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
}

// Counts from 1: n = 1 reads codes[0], F1, and n = 20 reads codes[19], F20. Anything outside that
// range is unknown.
std::uint16_t functionKeyCode(int n) {
    static constexpr std::uint16_t codes[] = {K::f1,  K::f2,  K::f3,  K::f4,  K::f5,  K::f6,  K::f7,
                                              K::f8,  K::f9,  K::f10, K::f11, K::f12, K::f13, K::f14,
                                              K::f15, K::f16, K::f17, K::f18, K::f19, K::f20};
    return n >= 1 && n <= 20 ? codes[n - 1] : K::unknown;
}

// The key that types a character on a US keyboard, for events without a scan code.
std::uint16_t keyCodeForCharacter(char32_t ch) {
    // Folds lower case into upper so one case serves both: 'a' (97) becomes 97 - 97 + 65 = 65,
    // 'A'.
    if (ch >= 'a' && ch <= 'z')
        ch = ch - 'a' + 'A';
    switch (ch) {
    case 'A':
        return K::a;
    case 'B':
        return K::b;
    case 'C':
        return K::c;
    case 'D':
        return K::d;
    case 'E':
        return K::e;
    case 'F':
        return K::f;
    case 'G':
        return K::g;
    case 'H':
        return K::h;
    case 'I':
        return K::i;
    case 'J':
        return K::j;
    case 'K':
        return K::k;
    case 'L':
        return K::l;
    case 'M':
        return K::m;
    case 'N':
        return K::n;
    case 'O':
        return K::o;
    case 'P':
        return K::p;
    case 'Q':
        return K::q;
    case 'R':
        return K::r;
    case 'S':
        return K::s;
    case 'T':
        return K::t;
    case 'U':
        return K::u;
    case 'V':
        return K::v;
    case 'W':
        return K::w;
    case 'X':
        return K::x;
    case 'Y':
        return K::y;
    case 'Z':
        return K::z;
    // From here on, the plain and shifted characters of one US key share a code, because Qt may
    // name the key by either: '1' and '!' both give K::one.
    case '1':
    case '!':
        return K::one;
    case '2':
    case '@':
        return K::two;
    case '3':
    case '#':
        return K::three;
    case '4':
    case '$':
        return K::four;
    case '5':
    case '%':
        return K::five;
    case '6':
    case '^':
        return K::six;
    case '7':
    case '&':
        return K::seven;
    case '8':
    case '*':
        return K::eight;
    case '9':
    case '(':
        return K::nine;
    case '0':
    case ')':
        return K::zero;
    case '-':
    case '_':
        return K::minus;
    case '=':
    case '+':
        return K::equal;
    case '[':
    case '{':
        return K::leftBracket;
    case ']':
    case '}':
        return K::rightBracket;
    case '\\':
    case '|':
        return K::backslash;
    case ';':
    case ':':
        return K::semicolon;
    case '\'':
    case '"':
        return K::quote;
    case ',':
    case '<':
        return K::comma;
    case '.':
    case '>':
        return K::period;
    case '/':
    case '?':
        return K::slash;
    case '`':
    case '~':
        return K::grave;
    case ' ':
        return K::space;
    // Characters with no key of their own on a US keyboard, such as é, end here.
    default:
        return K::unknown;
    }
}

// Covers what the keypad types. With Num Lock off its keys arrive as Home, arrows and the like,
// which are not listed; the unknown result then sends keyCodeFromQtKey() on to its general switch.
std::uint16_t keypadCode(int key) {
    switch (key) {
    case Qt::Key_0:
        return K::keypad0;
    case Qt::Key_1:
        return K::keypad1;
    case Qt::Key_2:
        return K::keypad2;
    case Qt::Key_3:
        return K::keypad3;
    case Qt::Key_4:
        return K::keypad4;
    case Qt::Key_5:
        return K::keypad5;
    case Qt::Key_6:
        return K::keypad6;
    case Qt::Key_7:
        return K::keypad7;
    case Qt::Key_8:
        return K::keypad8;
    case Qt::Key_9:
        return K::keypad9;
    // The decimal key types a period or a comma depending on the layout, so both mean the same
    // key.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return K::keypadDecimal;
    case Qt::Key_Asterisk:
        return K::keypadMultiply;
    case Qt::Key_Plus:
        return K::keypadPlus;
    case Qt::Key_Minus:
        return K::keypadMinus;
    case Qt::Key_Slash:
        return K::keypadDivide;
    case Qt::Key_Equal:
        return K::keypadEquals;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return K::keypadEnter;
    default:
        return K::unknown;
    }
}

// Takes a whole code point, not a UTF-16 unit, and returns its UTF-8 bytes: U+00E9 gives the two
// bytes C3 A9.
std::string utf8(char32_t ch) {
    return QString::fromUcs4(&ch, 1).toStdString();
}

// What a key that types nothing reports, by its position.
std::optional<std::string> specialCharacters(std::uint16_t code, bool shift) {
    switch (code) {
    case K::returnKey:
        return std::string("\r");
    case K::keypadEnter:
        // Character 3 instead of 13 lets a receiver tell keypad Enter from Return by the text
        // alone.
        return std::string("\x03");
    case K::tab:
        // Shift+Tab reports U+0019 here, while from() still gives a plain tab as the character
        // without modifiers.
        return std::string(shift ? "\x19" : "\t");
    case K::deleteKey:
        return std::string("\x7f");
    case K::escape:
        return std::string("\x1b");
    case K::up:
        return utf8(FunctionKey::up);
    case K::down:
        return utf8(FunctionKey::down);
    case K::left:
        return utf8(FunctionKey::left);
    case K::right:
        return utf8(FunctionKey::right);
    case K::home:
        return utf8(FunctionKey::home);
    case K::end:
        return utf8(FunctionKey::end);
    case K::pageUp:
        return utf8(FunctionKey::pageUp);
    case K::pageDown:
        return utf8(FunctionKey::pageDown);
    case K::forwardDelete:
        return utf8(FunctionKey::forwardDelete);
    case K::help:
        return utf8(FunctionKey::help);
    case K::command:
    case K::rightCommand:
    case K::shift:
    case K::rightShift:
    case K::option:
    case K::rightOption:
    case K::control:
    case K::rightControl:
    case K::capsLock:
        // An empty string is an answer, "this key types nothing", and stops from() from looking
        // further; nullopt at the end means "not a special key".
        return std::string();
    default:
        break;
    }
    // The order matters: a key's index is added to FunctionKey::f1, so F5 at index 4 reports f1 +
    // 4.
    static constexpr std::uint16_t fkeys[] = {K::f1,  K::f2,  K::f3,  K::f4,  K::f5,  K::f6,  K::f7,
                                              K::f8,  K::f9,  K::f10, K::f11, K::f12, K::f13, K::f14,
                                              K::f15, K::f16, K::f17, K::f18, K::f19, K::f20};
    for (int n = 0; n < 20; ++n)
        if (fkeys[n] == code)
            return utf8(FunctionKey::f1 + static_cast<char32_t>(n));
    return std::nullopt;
}

// One control character is enough to refuse the text. Ctrl+C, for instance, can arrive as U+0003,
// which must not be passed on as a typed character.
bool printable(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

// The modifier bit a modifier key itself stands for.
std::uint32_t ownBit(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return ModifierFlags::shift;
    case Qt::Key_Control:
        return ModifierFlags::command;
    case Qt::Key_Alt:
        return ModifierFlags::option;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return ModifierFlags::control;
    default:
        return 0;
    }
}

double timestampOf(const QKeyEvent& event) {
    const double now = uptime();
    // X11 and Wayland stamp events on the same monotonic clock in milliseconds
    // (on Xvfb a key arrives 1 to 2 ms after its stamp). A stamp more than about
    // 2 s away is from another clock (the X server's 32-bit clock wraps after
    // 49 days): games drop keys stamped before their prompt, so such a key is
    // stamped on arrival instead.
    const double stamped = static_cast<double>(event.timestamp()) / 1000.0;
    // With the clock at 100 s, stamps from 98 to 100.05 are kept; 97, 101 or a missing stamp of 0
    // are replaced by the arrival time.
    if (stamped > 0 && stamped <= now + 0.05 && stamped >= now - 2.0)
        return stamped;
    return now;
}

} // namespace

// X11 keycodes are evdev codes plus 8: scan code 38 gives index 30, K::a. The accepted range is
// therefore 8 to 198, and the result depends on the key's place, not on the layout.
std::uint16_t keyCodeFromNative(std::uint32_t nativeScanCode) {
    if (nativeScanCode < 8 || nativeScanCode - 8 >= evdevTable.size())
        return K::unknown;
    return evdevTable[nativeScanCode - 8];
}

// Tries the keypad, then the function keys, the named keys and last the character. Qt's key value
// does not tell left from right for Shift and Ctrl, so their left codes stand for both sides.
std::uint16_t keyCodeFromQtKey(int key, Qt::KeyboardModifiers modifiers) {
    // Must come first: a keypad 5 has the same Qt key as the 5 in the digit row, and only the
    // modifier tells them apart.
    if (modifiers & Qt::KeypadModifier)
        if (auto code = keypadCode(key); code != K::unknown)
            return code;
    // Qt numbers its function keys consecutively, so Key_F5 - Key_F1 + 1 gives 5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F20)
        return functionKeyCode(key - Qt::Key_F1 + 1);
    switch (key) {
    case Qt::Key_Return:
        return K::returnKey;
    case Qt::Key_Enter:
        return K::keypadEnter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return K::tab;
    case Qt::Key_Backspace:
        return K::deleteKey;
    case Qt::Key_Escape:
        return K::escape;
    case Qt::Key_Delete:
        return K::forwardDelete;
    case Qt::Key_Insert:
    case Qt::Key_Help:
        return K::help;
    case Qt::Key_Home:
        return K::home;
    case Qt::Key_End:
        return K::end;
    case Qt::Key_PageUp:
        return K::pageUp;
    case Qt::Key_PageDown:
        return K::pageDown;
    case Qt::Key_Left:
        return K::left;
    case Qt::Key_Right:
        return K::right;
    case Qt::Key_Up:
        return K::up;
    case Qt::Key_Down:
        return K::down;
    case Qt::Key_Shift:
        return K::shift;
    case Qt::Key_Control:
        return K::command;
    case Qt::Key_Alt:
        return K::option;
    case Qt::Key_AltGr:
        return K::rightOption;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return K::control;
    case Qt::Key_Super_R:
        return K::rightControl;
    case Qt::Key_CapsLock:
        return K::capsLock;
    case Qt::Key_Menu:
        return K::contextMenu;
    case Qt::Key_Clear:
    case Qt::Key_NumLock:
        return K::keypadClear;
    default:
        break;
    }
    // 0x110000 is one past the last Unicode code point. Below it a Qt key value is the character
    // itself, as Key_A is 0x41; Qt's special keys lie above it and stay unknown.
    if (key > 0 && key < 0x110000)
        return keyCodeForCharacter(static_cast<char32_t>(key));
    return K::unknown;
}

// Wider than ownBit(): AltGr, Hyper and Caps Lock also become flagsChanged events, though no bit
// is added for them. Num Lock is not listed and goes through as an ordinary key.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// Ctrl+Shift gives command and shift. Caps Lock has no bit in Qt::KeyboardModifiers, so its state
// does not show up here.
std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers) {
    std::uint32_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlags::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlags::command;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlags::option;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlags::control;
    if (modifiers & Qt::KeypadModifier)
        flags |= numericPadFlag;
    return flags;
}

platform::KeyEvent from(const QKeyEvent& event) {
    KeyEvent out;
    const int key = event.key();
    // Any type other than KeyPress is handled as a release, so callers should pass only press and
    // release events.
    const bool pressed = event.type() == QEvent::KeyPress;
    out.isRepeat = event.isAutoRepeat();
    out.timestamp = timestampOf(event);

    out.keyCode = K::unknown;
    // The position wins over the label: on a French layout the key marked A sits where a US
    // keyboard has Q and reports K::q.
    if (platformGivesEvdevCodes())
        out.keyCode = keyCodeFromNative(event.nativeScanCode());
    // Also catches scan codes the table does not know, such as the 0 that a synthesized event
    // carries.
    if (out.keyCode == K::unknown)
        out.keyCode = keyCodeFromQtKey(key, event.modifiers());

    out.modifierFlags = modifierFlags(event.modifiers());
    if (isModifierKey(key)) {
        // A modifier's own event reports the state before it on some platforms.
        const std::uint32_t bit = ownBit(key);
        // Pressing Ctrl while Shift is held gives shift and command; releasing it leaves shift
        // alone, whichever state the event itself reported.
        out.modifierFlags = pressed ? (out.modifierFlags | bit) : (out.modifierFlags & ~bit);
        out.modifierPressed = pressed;
        out.type = KeyEvent::Type::flagsChanged;
        return out;
    }
    out.type = pressed ? KeyEvent::Type::keyDown : KeyEvent::Type::keyUp;

    const bool shift = event.modifiers() & Qt::ShiftModifier;
    // Chosen by key code, not by the event's text, so an arrow key reports the same character
    // whatever modifiers are held.
    if (auto special = specialCharacters(out.keyCode, shift)) {
        out.characters = *special;
        out.charactersIgnoringModifiers = out.keyCode == K::tab ? std::string("\t") : *special;
        return out;
    }

    const QString text = event.text();
    // With one of these held the text may be a control character or a different symbol, so the
    // base character is taken from the key value first.
    const bool altered = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    QString base;
    if (!altered && printable(text)) {
        base = text;
    } else if (key > 0 && key < 0x110000 && key != Qt::Key_unknown) {
        // Qt names letter keys by their capital; Shift decides which one was meant.
        const char32_t ch = static_cast<char32_t>(key);
        // Ctrl+C has key 0x43, 'C', and becomes "c"; with Shift held as well it stays "C".
        base = QString::fromUcs4(&ch, 1);
        base = shift ? base.toUpper() : base.toLower();
    } else if (printable(text)) {
        // Reached when a modifier is held and the key value is no character. If the text is not
        // printable either, as with a dead key, base stays empty.
        base = text;
    }
    // Shift still counts in this field: Shift+A gives "A". With Alt held the two fields can
    // differ, since printable event text goes into characters while this one keeps the key's own
    // character.
    out.charactersIgnoringModifiers = base.toStdString();
    // Control stands for the command key, which leaves the typed character alone.
    if (event.modifiers() & Qt::ControlModifier || !printable(text))
        out.characters = out.charactersIgnoringModifiers;
    else
        out.characters = text.toStdString();
    return out;
}

} // namespace QtKeyEvents
