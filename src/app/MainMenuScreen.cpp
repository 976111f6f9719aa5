/*
 * The rows live in the wrapped list, and this screen copies them through its build closure. Each
 * time the menu appears, the inner list is therefore refreshed before this one. The arrival
 * announcement then combines the title, waiting notices and selected row into one call.
 */
#include "app/MainMenuScreen.h"

#include "app/App.h"
#include "app/Shell.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"
#include "ui/ThemedLabel.h"

// The base class reads the title and detail before the pointer is moved into inner.
MainMenuScreen::MainMenuScreen(std::shared_ptr<ListScreen> wrapping)
    : ListScreen(wrapping->title, wrapping->detail, MusicChoice::menu(), {})
    , inner(std::move(wrapping)) {
    // The inner list outlives every call of this closure: this screen holds it.
    ListScreen* list = inner.get();
    build = [list] { return list->items; };
    items = build();
    hotkeys = inner->hotkeys;
    footer =
        "Up/Down: move   Return: choose   Escape: quit   " + KeyMap::spell(Command::help, true) + ": help";
}

void MainMenuScreen::didAppear() {
    // This must come before the rebuild() below, which copies inner's items and would otherwise
    // show old rows.
    inner->rebuild();
    // A name changed in Options shows the moment the menu is back.
    title = App::shared().profile.displayName() + "'s Menu";
    inner->title = title;
    if (window) {
        window->titleLabel->setText(QString::fromStdString(title));
        window->setWindowTitle(QString::fromStdString(title));
    }
    rebuild();
    ListScreen::didAppear();
}

void MainMenuScreen::announceArrival(bool first) {
    auto& notices = App::shared().mainMenuNotices;
    std::vector<std::optional<std::string>> texts(notices.begin(), notices.end());
    // Emptied once copied, so a notice is not spoken again on the next arrival.
    notices.clear();
    std::optional<std::string> detail;
    if (std::string joined = Speaker::sentences(texts); !joined.empty())
        detail = std::move(joined);
    std::optional<std::string> row;
    std::optional<std::string> position;
    if (rowCount() > 0) {
        row = rowText(selectedRow());
        position = positionText(selectedRow());
    }
    Speaker::shared().arriveAtList(title, detail, row, position, first);
}

void MainMenuScreen::cancel() {
    Audio::shared().play("menu_back");
    Shell::quit();
}
