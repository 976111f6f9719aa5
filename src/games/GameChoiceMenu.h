#pragma once

#include "ui/ListScreen.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A short spoken choice with an Escape of its own: the leave menu of a game,
// the resume menu of a saved game and its delete question. Escape plays the
// back sound and runs onEscape; the menu never pops itself (its actions decide).
// The music goes on as it is.
class GameChoiceMenu : public ListScreen {
public:
    using Item = std::pair<std::string, std::function<void()>>;

    GameChoiceMenu(std::string title, std::vector<Item> items, std::int64_t focus,
                   std::function<void()> onEscape);

    std::function<void()> onEscape;

    void cancel() override;
};
