#include "games/GamesArea.h"

#include "app/App.h"
#include "app/ShellRows.h"
#include "data/C.h"
#include "games/GameLauncher.h"
#include "selftest/GamesTests.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"

namespace GamesArea {

std::shared_ptr<ListScreen> gamesMenu() {
    auto menu = std::make_shared<ListScreen>("Games", std::nullopt, MusicChoice::menu(), nullptr);
    std::weak_ptr<ListScreen> weak = menu;
    menu->build = [weak] {
        std::vector<ListItem> rows;
        for (std::string_view key : C::gameKeys)
            rows.push_back(
                ListItem{.label = std::string(C::gameName(key)), .action = [key = std::string(key)] {
                             if (MainWindow* window = App::shared().window)
                                 window->push(GameLauncher::submenu(key));
                         }});
        rows.push_back(ShellRows::backRow(weak));
        return rows;
    };
    menu->rebuild();
    return menu;
}

void quickPlay() {
    GameLauncher::quickPlay();
}

std::vector<std::string> howToPlay(const std::string& key) {
    (void)key;
    return {};
}

void selfTest(SelfTester& tester) {
    GamesTests::run(tester);
}

} // namespace GamesArea
