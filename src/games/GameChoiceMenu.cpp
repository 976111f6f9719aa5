/*
 * Shows a fixed list of labelled actions, with the constructor placing the selection and cancel()
 * handing Escape to a callback.
 */
#include "games/GameChoiceMenu.h"

#include "speech/Audio.h"

namespace {

std::vector<ListItem> rows(const std::vector<GameChoiceMenu::Item>& items) {
    std::vector<ListItem> out;
    out.reserve(items.size());
    for (const auto& [label, action] : items)
        out.push_back(ListItem{.label = label, .action = action});
    return out;
}

} // namespace

// The items move into the row builder, so the caller need not keep them.
GameChoiceMenu::GameChoiceMenu(std::string title, std::vector<Item> items, std::int64_t focus,
                               std::function<void()> onEscape_)
    : ListScreen(std::move(title), std::nullopt, MusicChoice::keep(),
                 [items = std::move(items)] { return rows(items); })
    , onEscape(std::move(onEscape_)) {
    // A focus outside the rows is ignored, so the selection the base class starts with stands.
    if (focus >= 0 && focus < rowCount())
        setSelectedRow(focus);
}

void GameChoiceMenu::cancel() {
    Audio::shared().play("menu_back");
    // A copy: the action may close this menu and with it the callback.
    if (auto escape = onEscape)
        escape();
}
