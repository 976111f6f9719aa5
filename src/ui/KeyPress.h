#pragma once

#include "platform/KeyEvent.h"

#include <cstdint>
#include <optional>
#include <string>

class QKeyEvent;

// What a screen decides about a key before the text field sees it.
enum class KeyVerdict {
    handled, // the screen used the key up
    insert,  // the field may process it itself
    ignore,  // the key is dropped
};

// One key-down event and the readings of it that the screens share.
struct KeyPress {
    platform::KeyEvent event;

    KeyPress() = default;
    explicit KeyPress(platform::KeyEvent e)
        : event(std::move(e)) {}
    static KeyPress from(const QKeyEvent& qtEvent);

    const std::string& characters() const { return event.characters; }
    // The characters ignoring modifiers, lower-cased.
    std::string base() const;
    std::uint16_t keyCode() const { return event.keyCode; }
    bool isRepeat() const { return event.isRepeat; }
    double timestamp() const { return event.timestamp; }
    // Only the shift, control, option and command bits.
    std::uint32_t mods() const { return event.modifierFlags & ModifierFlags::mask; }
    // Option held without Command or Control.
    bool option() const;
    // None of Control, Option or Command held; Shift is allowed.
    bool plain() const;
    bool isReturn() const;
    bool isDelete() const { return keyCode() == platform::KeyCode::deleteKey; }
    bool isForwardDelete() const { return keyCode() == platform::KeyCode::forwardDelete; }
    bool isTab() const { return keyCode() == platform::KeyCode::tab; }
    bool isEscape() const { return keyCode() == platform::KeyCode::escape; }
    // The keys that cancel a screen: Escape alone, or Control+period. Escape
    // with any modifier held, Shift included, cancels nothing.
    bool isCancel() const;
    bool isArrow() const;
    // The one letter, number, punctuation mark, symbol or space typed without command keys.
    std::optional<std::string> typed() const;
    // With Option alone: the first character of base().
    std::optional<std::string> optionLetter() const;
};
