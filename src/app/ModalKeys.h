#pragma once

#include <functional>

struct KeyPress;

// The one handler that sees every key before the rest of the program: the
// title screen, the goodbye and the keyboard check install it.
namespace ModalKeys {

// True from the handler means the key is used up.
using Handler = std::function<bool(const KeyPress&)>;

// Main thread only.
inline Handler current;

// Installs the handler while the body runs, then puts back whatever was there before.
void claim(Handler handler, const std::function<void()>& during);

} // namespace ModalKeys
