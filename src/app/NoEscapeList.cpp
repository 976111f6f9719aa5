#include "app/NoEscapeList.h"

NoEscapeList::NoEscapeList(const std::shared_ptr<ListScreen>& wrapping, std::function<void()> onEscape)
    : ListScreen(wrapping->title, wrapping->detail, wrapping->music, wrapping->build)
    , onEscape(std::move(onEscape)) {
    // Y chooses the first row, every other hot key the second, through this list
    // so the row's sound plays as for Return. The hot keys live inside this list,
    // so they never outlive it.
    for (const auto& entry : wrapping->hotkeys) {
        const std::int64_t row = entry.first == "y" ? 0 : 1;
        hotkeys[entry.first] = [this, row] { activate(row); };
    }
}

void NoEscapeList::cancel() {
    if (onEscape)
        onEscape();
}
