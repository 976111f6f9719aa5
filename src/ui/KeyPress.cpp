/*
 * Answers the questions screens ask of a key press: whether it cancels, which character it types,
 * which letter goes with Option. Modifier tests read mods(), which drops other flag bits, and text
 * is cut into user-perceived characters before it is judged.
 */
#include "ui/KeyPress.h"

#include "data/Unicode.h"
#include "platform/desktop/QtKeyEvents.h"
#include "ui/Graphemes.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

using namespace platform;

namespace {

// Control characters, such as that of Return, and private-use characters, such as the arrows'
// 0xF700 to 0xF703, fall to the default and do not count as typing.
bool isTypedCategory(UChar32 c) {
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
    case U_SPACE_SEPARATOR:
        return true;
    default:
        return false;
    }
}

// A malformed sequence gives a negative value, which typed() rejects.
UChar32 firstCodePoint(const std::string& s) {
    int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
    return c;
}

} // namespace

KeyPress KeyPress::from(const QKeyEvent& qtEvent) {
    return KeyPress(QtKeyEvents::from(qtEvent));
}

std::string KeyPress::base() const {
    return Unicode::lower(event.charactersIgnoringModifiers);
}

bool KeyPress::option() const {
    const auto m = mods();
    return (m & ModifierFlags::option) && !(m & ModifierFlags::command) && !(m & ModifierFlags::control);
}

bool KeyPress::plain() const {
    return (mods() & (ModifierFlags::control | ModifierFlags::option | ModifierFlags::command)) == 0;
}

bool KeyPress::isCancel() const {
    return (isEscape() && mods() == 0) || (mods() == ModifierFlags::command && base() == ".");
}

bool KeyPress::isReturn() const {
    return keyCode() == KeyCode::returnKey || keyCode() == KeyCode::keypadEnter;
}

// Relies on the four arrow codes being consecutive with left lowest and up highest, as 123 to 126
// are in KeyMap::eventKey().
bool KeyPress::isArrow() const {
    return keyCode() >= KeyCode::left && keyCode() <= KeyCode::up;
}

std::optional<std::string> KeyPress::typed() const {
    if (!plain() || characters().empty())
        return std::nullopt;
    const auto pieces = Graphemes::split(characters());
    if (pieces.size() != 1)
        return std::nullopt;
    // The first code point decides for the whole piece: an e with a combining accent counts as a
    // letter, and both code points are returned together.
    const UChar32 c = firstCodePoint(pieces.front());
    if (c < 0 || !isTypedCategory(c))
        return std::nullopt;
    return pieces.front();
}

std::optional<std::string> KeyPress::optionLetter() const {
    if (!option())
        return std::nullopt;
    // Reads base() and not characters(), because Option can change the character a key produces.
    const auto pieces = Graphemes::split(base());
    if (pieces.empty())
        return std::nullopt;
    return pieces.front();
}
