/*
 * Tells a learner what each pressed key is and where it sits on the keyboard layout in use, in
 * speech and on the board. An ordinary key goes through rawKeyDown, which finds its name and then
 * asks KeyGuidance for the description; a modifier goes through rawFlagsChanged and describeFlags.
 * Both paths end in show, with the name cut off the line when the screen reader's key echo has
 * already spoken it. announceArrival loads what the handlers rely on afterwards: the echo
 * settings, the layout and the Caps Lock state.
 */
#include "typing/KeyboardFeedbackScreen.h"

#include "data/Unicode.h"
#include "platform/KeyboardLayout.h"
#include "platform/PlatformWords.h"
#include "speech/Audio.h"
#include "speech/CharacterNames.h"
#include "speech/Speaker.h"
#include "typing/CharacterClass.h"
#include "typing/KeyGuidance.h"
#include "ui/BoardView.h"
#include "ui/MainWindow.h"
#include "ui/ThemedLabel.h"

#include <map>

namespace {

namespace K = platform::KeyCode;

std::string lower(std::string_view word) {
    return Unicode::lower(word);
}

// Gives keyName the number to put after the F, and echoKind uses the same table to tell function
// keys from the rest.
const std::map<std::uint16_t, int>& functionKeys() {
    static const std::map<std::uint16_t, int> table{
        {K::f1, 1},   {K::f2, 2},   {K::f3, 3},   {K::f4, 4},   {K::f5, 5},   {K::f6, 6},   {K::f7, 7},
        {K::f8, 8},   {K::f9, 9},   {K::f10, 10}, {K::f11, 11}, {K::f12, 12}, {K::f13, 13}, {K::f14, 14},
        {K::f15, 15}, {K::f16, 16}, {K::f17, 17}, {K::f18, 18}, {K::f19, 19}, {K::f20, 20},
    };
    return table;
}

// placed hands these names to KeyGuidance::describe, so each has to stay a spelling it can look
// up. They also win over the typed text in keyName: the keypad's 5 is "keypad 5", not "5".
const std::map<std::uint16_t, std::string>& namedKeys() {
    static const std::map<std::uint16_t, std::string> table{
        {K::tab, "tab"},
        {K::returnKey, "return"},
        {K::keypadEnter, "enter"},
        {K::deleteKey, "backspace"},
        {K::forwardDelete, "delete"},
        {K::help, "insert"},
        {K::escape, "escape"},
        {K::left, "left"},
        {K::right, "right"},
        {K::down, "down"},
        {K::up, "up"},
        {K::home, "home"},
        {K::end, "end"},
        {K::pageUp, "page up"},
        {K::pageDown, "page down"},
        {K::space, " "},
        {K::keypadClear, "num lock"},
        {K::contextMenu, "menu"},
        {K::keypad0, "keypad 0"},
        {K::keypad1, "keypad 1"},
        {K::keypad2, "keypad 2"},
        {K::keypad3, "keypad 3"},
        {K::keypad4, "keypad 4"},
        {K::keypad5, "keypad 5"},
        {K::keypad6, "keypad 6"},
        {K::keypad7, "keypad 7"},
        {K::keypad8, "keypad 8"},
        {K::keypad9, "keypad 9"},
        {K::keypadDecimal, "keypad decimal"},
        {K::keypadMultiply, "keypad multiply"},
        {K::keypadPlus, "keypad plus"},
        {K::keypadMinus, "keypad minus"},
        {K::keypadDivide, "keypad divide"},
        {K::keypadEquals, "keypad equals"},
    };
    return table;
}

struct Modifier {
    std::string name;
    std::uint32_t flag = 0;
};

// The modifier keys by key code; right Alt is AltGr on layouts that type with it.
std::optional<Modifier> modifierKey(std::uint16_t code) {
    // The words are crossed on purpose: the program's command code and flag belong to the key
    // called Control here, and its control code and flag to the one called Super.
    const std::string control = lower(PlatformWords::commandKey);
    const std::string alt = lower(PlatformWords::optionKey);
    const std::string super = lower(PlatformWords::controlKey);
    switch (code) {
    case K::shift:
        return Modifier{"left shift", ModifierFlags::shift};
    case K::rightShift:
        return Modifier{"right shift", ModifierFlags::shift};
    case K::command:
        return Modifier{"left " + control, ModifierFlags::command};
    case K::rightCommand:
        return Modifier{"right " + control, ModifierFlags::command};
    case K::option:
        return Modifier{"left " + alt, ModifierFlags::option};
    case K::rightOption:
        // Asked at each press, not remembered, so the same key changes its name when the user
        // switches to a layout with or without AltGr characters.
        if (KeyGuidance::current().usesThirdLevel())
            return Modifier{std::string(PlatformWords::thirdLevelKey), 0};
        return Modifier{"right " + alt, ModifierFlags::option};
    case K::control:
        return Modifier{"left " + super, ModifierFlags::control};
    case K::rightControl:
        return Modifier{"right " + super, ModifierFlags::control};
    case K::capsLock:
        return Modifier{"caps lock", 0};
    default:
        return std::nullopt;
    }
}

// Accepts text only when it counts as exactly one character, so empty text and longer sequences
// are refused. An ASCII character must also pass isTyped; one above 0x7F, such as é (0xE9), needs
// no further test.
bool nameableCharacter(const std::string& text) {
    if (CharacterNames::characters(text).size() != 1 || CharacterClass::isFunctionKey(text))
        return false;
    // Arrows and function keys are named by the tables above; control characters are not names.
    return CharacterClass::firstCodePoint(text) > 0x7F || CharacterClass::isTyped(text);
}

} // namespace

KeyboardFeedbackScreen::KeyboardFeedbackScreen()
    : TypingBoardScreen("Keyboard Feedback", "Press any key") {
    music = MusicChoice::silence();
    footer = "Press any key   Escape: exit";
    board->inputLabel->hide();
    board->setLine(board->heading, std::string("Press any key to learn its position."));
    board->setLine(board->puzzle, std::nullopt);
}

// Only the part on the screen reader's own keys depends on the flag. The "and" moves with it so
// that it stays before the last item: "and the media keys need Fn" without a reader, "the media
// keys need Fn, and ..." with one.
std::string KeyboardFeedbackScreen::intro(bool screenReaderRunning) {
    const std::string alt(PlatformWords::optionKey);
    const std::string control(PlatformWords::commandKey);
    const std::string super(PlatformWords::controlKey);
    const std::string reader(PlatformWords::screenReader);
    const std::string readerKeys =
        screenReaderRunning ? ", and " + reader + " keeps its own keys: anything pressed with the " + reader +
                                  " key, Insert or Caps Lock"
                            : "";
    return "Keyboard feedback mode. Press any key to learn its position. Press Escape to exit. Some keys "
           "never "
           "reach Tarvelo: " +
           alt + " Tab and the " + super + " key belong to the desktop, " + control + " Q quits Tarvelo" +
           (screenReaderRunning ? ", the media keys need Fn" : ", and the media keys need Fn") + readerKeys +
           ". Positions are described for the keyboard layout you are using now.";
}

// Tries the sources in order and takes the first that answers: key code, typed text, the key's
// base character, then the layout itself. The base character helps when a modifier turns the typed
// text into something that cannot be a name. Nothing is returned when all of them fail, and
// describe then falls back on the key code.
std::optional<std::string> KeyboardFeedbackScreen::keyName(const KeyPress& press) {
    if (auto f = functionKeys().find(press.keyCode()); f != functionKeys().end())
        return "F" + std::to_string(f->second);
    if (auto named = namedKeys().find(press.keyCode()); named != namedKeys().end())
        return named->second;
    if (nameableCharacter(press.characters()))
        return press.characters();
    if (const std::string base = press.base(); !base.empty() && nameableCharacter(base))
        return base;
    // A dead key types nothing yet: it is named by the character the layout puts on it. A Control
    // or Super chord that reports nothing is only a key code: the layout's character would be a guess.
    if (press.mods() & (ModifierFlags::command | ModifierFlags::control))
        return std::nullopt;
    const bool shift = press.mods() & ModifierFlags::shift;
    const KeyGuidance& layout = KeyGuidance::current();
    // The level without AltGr comes first, so a key is named by its AltGr character only when the
    // layout puts nothing on the lower level.
    if (auto ch = layout.characterAt(press.keyCode(), shift, false))
        return ch;
    if (auto ch = layout.characterAt(press.keyCode(), shift, true))
        return ch;
    return std::nullopt;
}

// Puts the held modifiers before the placed line, each followed by " plus ". Shift gets no word of
// its own. This always returns a line: a key with code 200, no name and no modifiers gives "key
// 200."
std::string KeyboardFeedbackScreen::describe(const KeyPress& press) {
    const auto mods = press.mods();
    std::vector<std::string> words;
    if (mods & ModifierFlags::control)
        words.emplace_back(PlatformWords::controlKey);
    if (mods & ModifierFlags::command)
        words.emplace_back(PlatformWords::commandKey);
    // Alt never types a character of its own here (AltGr does), so it is always named.
    if (mods & ModifierFlags::option)
        words.emplace_back(PlatformWords::optionKey);
    std::string prefix;
    for (const auto& w : words)
        prefix += w + " plus ";
    if (auto line = placed(press))
        return prefix + *line;
    return prefix + "key " + std::to_string(press.keyCode()) + ".";
}

// Returns nothing only when the key has no name. A named key that KeyGuidance cannot describe
// still gets a line with its key code.
std::optional<std::string> KeyboardFeedbackScreen::placed(const KeyPress& press) {
    auto name = keyName(press);
    if (!name)
        return std::nullopt;
    // The length test keeps a typed capital F out: it has nothing after the F, so the digit search
    // alone would let it through. "F12" passes, and substr(1) gives the "12" spoken as the key's
    // number.
    if (name->size() >= 2 && (*name)[0] == 'F' &&
        name->find_first_not_of("0123456789", 1) == std::string::npos)
        return *name + ". The function key row along the top, key " + name->substr(1) +
               ". On a laptop hold Fn, unless your function keys are set to standard function keys.";
    // A Control or Super chord is placed by its plain key.
    if (press.mods() & (ModifierFlags::command | ModifierFlags::control | ModifierFlags::option))
        if (const std::string base = press.base(); nameableCharacter(base))
            name = lower(base);
    std::string line = KeyGuidance::current().describe(*name);
    if (line.empty())
        line = "key " + std::to_string(press.keyCode()) + ".";
    return line;
}

// Gives a line only when a modifier goes down; a release, or a key that is no modifier, gives
// nothing. A Caps Lock release still matters, because it brings capsOn_ back in step with the
// platform.
std::optional<std::string> KeyboardFeedbackScreen::describeFlags(const platform::KeyEvent& event) {
    const auto modifier = modifierKey(event.keyCode);
    if (!modifier)
        return std::nullopt;
    if (event.keyCode == K::capsLock) {
        if (!event.modifierPressed) {
            // The lock changes as the key goes down or, when it unlocks, as it comes up: read it now.
            if (auto on = platform::capsLockOn())
                capsOn_ = *on;
            return std::nullopt;
        }
        // The new state is worked out by flipping the remembered one, as the platform may still
        // report the old one at this moment. When unlocking, capsOn_ goes from true to false and
        // "now off" is said, though the lock itself changes only as the key comes up.
        capsOn_ = !capsOn_;
        return KeyGuidance::current().describe("caps lock") +
               (capsOn_ ? " Caps lock is now on." : " Caps lock is now off.");
    }
    if (!event.modifierPressed)
        return std::nullopt;
    return KeyGuidance::current().describe(modifier->name);
}

// Sorts a press into the classes of the key echo settings, so that echoed can tell whether the
// reader spoke it. Key codes are checked before text, which keeps a keypad digit out of the digit
// class.
ScreenReaderKeyEcho::Key KeyboardFeedbackScreen::echoKind(const KeyPress& press) {
    using Key = ScreenReaderKeyEcho::Key;
    switch (press.keyCode()) {
    case K::tab:
    case K::returnKey:
    case K::deleteKey:
    case K::forwardDelete:
    case K::escape:
    case K::pageUp:
    case K::pageDown:
        return Key::action;
    case K::left:
    case K::right:
    case K::up:
    case K::down:
    case K::home:
    case K::end:
        return Key::navigation;
    case K::space:
        return Key::space;
    default:
        break;
    }
    if (functionKeys().contains(press.keyCode()))
        return Key::function;
    if (namedKeys().contains(press.keyCode()))
        return Key::other; // the keypad, Insert, the menu key: named as Orca does not
    const std::string typed = press.characters();
    if (CharacterNames::characters(typed).size() != 1)
        return Key::other;
    // Reached only with a single character: "é" is a letter, "5" a digit and "," punctuation. Only
    // 0 to 9 count as digits.
    const int c = CharacterClass::firstCodePoint(typed);
    if (Unicode::isLetter(typed))
        return Key::letter;
    if (c >= '0' && c <= '9')
        return Key::digit;
    return CharacterClass::isTyped(typed) ? Key::punctuation : Key::other;
}

// Drops everything up to the first ". " and capitalises what is left if it starts with a to z.
// "F5. The function key row..." becomes "The function key row...", while "key 200." has no such
// break and comes back whole.
std::string KeyboardFeedbackScreen::afterName(const std::string& line) {
    const auto end = line.find(". ");
    if (end == std::string::npos)
        return line;
    std::string rest = line.substr(end + 2);
    if (!rest.empty() && rest[0] >= 'a' && rest[0] <= 'z')
        rest[0] = static_cast<char>(rest[0] - 'a' + 'A');
    return rest;
}

// When this is false the callers keep the name in the line. It uses the settings read at the last
// arrival, so a change made while the screen is open has no effect until the next one.
bool KeyboardFeedbackScreen::echoed(ScreenReaderKeyEcho::Key kind) const {
    // The keys land in the screen's typing surface, an editable text.
    return Speaker::shared().isVoiceOver() && echo.says(kind, true);
}

void KeyboardFeedbackScreen::announceArrival(bool first) {
    // The user may have changed Orca's key echo since the last time.
    echo = ScreenReaderKeyEcho::readOrca();
    // Can run at every arrival, since calls after the first do nothing.
    KeyGuidance::startWatching();
    KeyGuidance::refresh();
    // An unreadable lock state counts as off, so the first Caps Lock press would then be announced
    // as on.
    capsOn_ = platform::capsLockOn().value_or(false);
    Speaker& speaker = Speaker::shared();
    speaker.note(title);
    speaker.answer(first ? intro(speaker.voiceOverRunning) : std::string(againLine), true);
}

void KeyboardFeedbackScreen::rawKeyDown(const KeyPress& press) {
    const auto mods = press.mods();
    // Escape leaves only when no modifier is held; otherwise it is described like another key. The
    // test stands before the repeat check, so a repeated Escape leaves too.
    if (press.isEscape() && (mods & ModifierFlags::mask) == 0) {
        leave();
        return;
    }
    // A held key is named once.
    if (press.isRepeat())
        return;
    Audio::shared().play("letter_type");
    // The screen reader named the key (and any modifier held with it, as that went down): the place follows.
    const bool named =
        echoed(echoKind(press)) &&
        ((mods & (ModifierFlags::command | ModifierFlags::control | ModifierFlags::option)) == 0 ||
         echoed(ScreenReaderKeyEcho::Key::modifier));
    // placed can still find no name, and the full line from describe is then used. Shift is not
    // part of the test above, as describe adds no word for it.
    if (const auto line = named ? placed(press) : std::nullopt) {
        show(afterName(*line));
        return;
    }
    show(describe(press));
}

void KeyboardFeedbackScreen::rawFlagsChanged(const platform::KeyEvent& event) {
    const bool caps = event.keyCode == K::capsLock;
    const auto line = describeFlags(event);
    if (!line)
        return;
    if (!caps)
        Audio::shared().play("letter_type");
    using Key = ScreenReaderKeyEcho::Key;
    // Caps Lock has an echo class of its own, so the reader may speak it while staying silent on
    // other modifiers, or the reverse.
    show(echoed(caps ? Key::locking : Key::modifier) ? afterName(*line) : *line);
}

void KeyboardFeedbackScreen::cancel() {
    leave();
}

// The line is spoken even when there is no board to show it on.
void KeyboardFeedbackScreen::show(const std::string& line) {
    if (board)
        board->setLine(board->heading, line);
    Speaker::shared().answer(line, true);
}

// Shared by Escape and cancel. The pop comes last, so no member is touched after the window has
// been told to drop the screen.
void KeyboardFeedbackScreen::leave() {
    Speaker::shared().answer("Exiting keyboard feedback.", true);
    Audio::shared().play("menu_back");
    isBusy = false;
    if (window)
        window->pop();
}
