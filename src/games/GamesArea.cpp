/*
 * Builds the list of games and passes the other entries on to the launcher, the progress screens
 * and the help text. Choosing a game pushes its submenu on the main window, and the help text is
 * put together from the current key bindings on each call.
 */
#include "games/GamesArea.h"

#include "app/App.h"
#include "app/ShellRows.h"
#include "data/C.h"
#include "games/GameLauncher.h"
#include "games/HowToPlay.h"
#include "games/ProgressScreens.h"
#include "ui/KeyMap.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"

namespace GamesArea {

std::shared_ptr<ListScreen> gamesMenu() {
    auto menu = std::make_shared<ListScreen>("Games", std::nullopt, MusicChoice::menu(), nullptr);
    // The build function is stored in the menu itself, so it captures the menu weakly; a shared
    // pointer would be a cycle that never frees it.
    std::weak_ptr<ListScreen> weak = menu;
    menu->build = [weak] {
        std::vector<ListItem> rows;
        // Rows follow the order of C::gameKeys. Each action keeps its own string copy of the key,
        // and the window is looked up when the row is chosen, with nothing done if there is none.
        for (std::string_view key : C::gameKeys)
            rows.push_back(
                ListItem{.label = std::string(C::gameName(key)), .action = [key = std::string(key)] {
                             if (MainWindow* window = App::shared().window)
                                 window->push(GameLauncher::submenu(key));
                         }});
        rows.push_back(ShellRows::backRow(weak));
        return rows;
    };
    // Has to follow the assignment of build, which supplies the rows.
    menu->rebuild();
    return menu;
}

void quickPlay() {
    GameLauncher::quickPlay();
}

std::shared_ptr<ListScreen> practiceMode() {
    return ProgressScreens::practiceMode();
}

std::shared_ptr<ListScreen> statistics() {
    return ProgressScreens::statistics();
}

std::shared_ptr<ListScreen> achievements() {
    return ProgressScreens::achievements();
}

std::shared_ptr<ListScreen> highScores() {
    return ProgressScreens::highScores();
}

std::vector<std::string> howToPlay(const std::string& key) {
    return HowToPlay::lines(key, HowToPlay::CommandKeys{
                                     .hint = KeyMap::spell(Command::hint, false),
                                     .repeat = KeyMap::spell(Command::repeatPrompt, false),
                                     .score = KeyMap::spell(Command::score, false),
                                     .skip = KeyMap::spell(Command::skip, false),
                                     .define = KeyMap::spell(Command::defineLast, false),
                                     .giveUp = KeyMap::spell(Command::giveUp, false),
                                 });
}

} // namespace GamesArea
