#include "app/ModalKeys.h"

#include <utility>

namespace ModalKeys {

void claim(Handler handler, const std::function<void()>& during) {
    // Restored even when the body throws, so a failed dialog cannot keep the keyboard.
    struct Restore {
        Handler previous;
        ~Restore() { current = std::move(previous); }
    } restore{std::exchange(current, std::move(handler))};
    if (during)
        during();
}

} // namespace ModalKeys
