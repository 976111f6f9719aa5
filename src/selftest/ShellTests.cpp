/*
 * Drives the real menus, help pages, reading and list screens, and then the main window under Qt.
 * The text checks come first and need no window; run then calls layout, which calls keepsRow. Both
 * window suites build their own MainWindow and publish it through App::shared().window, so they
 * must clear that pointer before deleting the window. The font size is shared application state
 * too, and layout puts it back when its loop is done.
 */
#include "selftest/ShellTests.h"

#include "app/App.h"
#include "app/HelpText.h"
#include "app/Shell.h"
#include "platform/ModifierFlags.h"
#include "selftest/SelfTester.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/ListScreen.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/ThemedLabel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>
#include <sstream>

namespace {

// A board far taller than the window, like a long game screen.
class TallScreen : public Screen {
public:
    using Screen::Screen;

protected:
    // Thirty puzzle-size labels stacked from the top need far more than 480 pixels, so a window
    // that followed its content would have to grow.
    QWidget* makeView() override {
        auto* view = new QWidget;
        auto* column = new QVBoxLayout(view);
        column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (int n = 1; n <= 30; ++n)
            column->addWidget(
                new ThemedLabel(ThemedLabel::Role::puzzle, QStringLiteral("Line %1 of a tall board").arg(n)));
        return view;
    }
};

// Reads the rows through the screen's own rowCount and rowText, so the checks see what the list
// reports.
std::vector<std::string> labels(const ListScreen& list) {
    std::vector<std::string> out;
    for (std::int64_t i = 0; i < list.rowCount(); ++i)
        out.push_back(list.rowText(i));
    return out;
}

// Numbers the labels from 1: rows("Game ", 6) gives "Game 1" to "Game 6", so row index 3 is "Game
// 4".
std::vector<ListItem> rows(const std::string& stem, int count) {
    std::vector<ListItem> out;
    for (int n = 1; n <= count; ++n) {
        ListItem item;
        item.label = stem + std::to_string(n);
        out.push_back(item);
    }
    return out;
}

// Layout changes in Qt are applied late. Activating the layout and then handling the queued events
// makes the sizes read afterwards the final ones.
void settle(MainWindow& window) {
    if (QLayout* layout = window.layout())
        layout->activate();
    QApplication::processEvents();
}

std::string frameText(const MainWindow& window) {
    return std::to_string(window.width()) + "x" + std::to_string(window.height());
}

// Stream output keeps a short form, 2.5 rather than the 2.500000 that std::to_string would give.
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

} // namespace

namespace ShellTests {

// Checks the fixed texts and row counts, then hands over to the window suites.
void run(SelfTester& t) {
    t.section("Shell");

    const std::vector<std::string> mainRows{"Learn to Play", "Games",         "Typing",     "Dictionary",
                                            "Journal",       "Practice Mode", "Quick Play", "Statistics",
                                            "Achievements",  "High Scores",   "Info",       "Options",
                                            "Quit"};
    t.equal("main menu items", labels(*Shell::mainMenu()), mainRows);
    const auto options = Shell::options();
    t.check("Options has 18 items", options->rowCount() == 18,
            [&] { return std::to_string(options->rowCount()); });
    // A separator counted as a row would shift the numbers of the items after it.
    const auto optionRows = labels(*options);
    t.check("number keys count real items only (no separator rows)",
            std::find(optionRows.begin(), optionRows.end(), "---") == optionRows.end());
    t.equal("Info first item", Shell::info()->rowText(0), std::string("About This App"));

    // The Linux pages speak Control, Alt and Super; another platform's key word is a slip.
    static const char* const foreign[] = {"Option+", "Command+", "Cmd+", "Option plus", "Command plus"};
    // Collects the text of all pages, so the key search further down can cover them in one go.
    std::string allPages;
    for (const HelpText::Page& page : HelpText::pages()) {
        const std::string& title = page.first;
        const std::vector<std::string>& lines = page.second;
        std::string text;
        for (const auto& line : lines)
            text += line;
        allPages += text;
        // Lines are joined before the search, so one result covers the page; the note then goes
        // back to the separate lines to show the first suspicious one.
        const bool clean = std::none_of(std::begin(foreign), std::end(foreign), [&](const char* word) {
            return text.find(word) != std::string::npos;
        });
        t.check(title + " names no Mac key", clean, [&] {
            for (const auto& line : lines)
                if (line.find("Option") != std::string::npos || line.find("Command") != std::string::npos ||
                    line.find("Cmd") != std::string::npos)
                    return line;
            return std::string();
        });
    }
    // The phrase comes from KeyMap, so the search follows the wording the app itself uses for that
    // key.
    const std::string helpQuestion = KeyMap::spoken("?", ModifierFlags::command);
    t.check("help never binds " + helpQuestion, allPages.find(helpQuestion) == std::string::npos);
    const auto learn = HelpText::learnToPlay();
    t.check("Learn to Play includes the website key",
            std::any_of(learn.begin(), learn.end(),
                        [](const auto& l) { return l.find("F7") != std::string::npos; }));

    ReadingScreen reading("T", {"one", "", "two"}, true, MusicChoice::menu());
    t.equal("reading line focus text", reading.focusText(1), std::string("blank, line 2 of 3"));
    t.equal("reading read-all text", reading.allText(),
            std::string("T. one. two. Press Return to continue."));

    // A gap before B is only visual: B must be read as 2 of 2, not 2 of 3.
    ListItem a;
    a.label = "A";
    ListItem b;
    b.label = "B";
    b.gapBefore = true;
    ListScreen list("L", std::nullopt, MusicChoice::menu(), [a, b] { return std::vector<ListItem>{a, b}; });
    t.equal("list focus text", list.focusText(1), std::string("B, 2 of 2"));

    t.check("playtime sentence", App::shared().playTimeText().starts_with("Total play time: "),
            [] { return App::shared().playTimeText(); });

    // Three spaces part one hint from the next and stay breakable, while the single space inside a
    // hint becomes a no-break space.
    const std::string hints = "Alt+H: hint   Tab: skip";
    t.equal("footer hints wrap only between hints", MainWindow::unbreakableHints(hints),
            std::string("Alt+H:\u00A0hint   Tab:\u00A0skip"));

    layout(t);
}

// Repeats the same window checks at each font size, with the size at the front of the check name
// so a failure shows which one broke.
void layout(SelfTester& t) {
    auto& app = App::shared();
    const std::string remembered = app.settings.fontSize;
    for (const auto size : Settings::fontSizes) {
        const std::string key(size);
        // Set before the window is built, so the window is created under the size being tested.
        app.settings.fontSize = key;
        auto* window = new MainWindow;
        app.window = window;
        window->setGeometry(0, 0, 640, 480);
        window->show();
        settle(*window);
        // The height after settling is the baseline, as a large font may already need more than
        // the 480 asked for. Later checks allow one pixel on top.
        const int start = window->height();

        window->setRoot(std::make_shared<TallScreen>("Hangman"));
        settle(*window);
        t.check(key + ": a tall board scrolls, the 640x480 window does not grow",
                window->height() <= start + 1, [&] { return frameText(*window); });
        if (QScreen* screen = QGuiApplication::primaryScreen())
            t.check(key + ": the window fits the visible screen",
                    window->height() <= screen->availableGeometry().height() + 1,
                    [&] { return frameText(*window); });

        // Twenty copies of a 45-character sentence make 900 characters, far too wide for one line
        // of a 640-pixel window.
        std::string longStatus;
        for (int i = 0; i < 20; ++i)
            longStatus += "A very long status line that goes on and on. ";
        // The status hook may be unset, and calling it then would fail.
        if (Speaker::shared().status)
            Speaker::shared().status(longStatus);
        settle(*window);
        t.check(key + ": a long status line does not grow the window", window->height() <= start + 1,
                [&] { return frameText(*window); });

        window->setRoot(std::make_shared<ListScreen>("Options", std::nullopt, MusicChoice::menu(),
                                                     [] { return rows("Row ", 18); }));
        settle(*window);
        // Refreshes the label directly, so the text read next belongs to the 18 rows just shown.
        window->updateMore();
        const std::string more = window->moreLabel->text().toStdString();
        t.check(key + ": rows below the fold are announced on screen",
                more.find("more below") != std::string::npos, [&] { return more; });
        window->close();
        // The shared pointer is cleared before the delete, so the app is not left pointing at a
        // destroyed window.
        app.window = nullptr;
        delete window;
    }
    app.settings.fontSize = remembered;
    keepsRow(t);
    app.window = nullptr;
}

// Checks that a list returns to its old row after another screen has covered it, then checks how
// long the goodbye lasts.
void keepsRow(SelfTester& t) {
    auto& app = App::shared();
    auto* window = new MainWindow;
    app.window = window;
    window->setGeometry(0, 0, 640, 480);

    auto games = std::make_shared<ListScreen>("Games", std::nullopt, MusicChoice::menu(),
                                              [] { return rows("Game ", 6); });
    window->setRoot(games);
    window->table->moveTo(3);
    t.equal("moving the list moves the model", games->selectedRow(), std::int64_t{3});

    window->push(std::make_shared<ListScreen>("Hangman", std::nullopt, MusicChoice::menu(),
                                              [] { return rows("Choice ", 4); }));
    // Row 0 differs from the remembered 3, so after the pop a table that simply stayed put would
    // be caught.
    window->table->moveTo(0);
    window->pop();
    // The model and the table are checked separately, because either could be right while the
    // other is wrong.
    t.equal("Escape back to a list keeps its row", games->selectedRow(), std::int64_t{3});
    t.equal("and the table shows it", window->table->selectedRow(), std::int64_t{3});
    window->close();
    app.window = nullptr;
    delete window;

    // With no known length, or with effects inaudible, there is nothing to cut off and the check
    // passes. Otherwise the wait must be at least as long as the clip: a 5 second clip needs 5
    // seconds or more.
    const double clip = Audio::shared().duration("tv_goodbye_logo");
    t.check("the goodbye waits for its whole clip (" + number(clip) + " s), never cutting it off",
            clip <= 0 || !Audio::shared().effectsAudible() || clip <= Shell::goodbyeSeconds(),
            [] { return number(Shell::goodbyeSeconds()); });
    // The upper limit to the check above: a longer clip cannot be met by waiting more than 8
    // seconds.
    t.check("the goodbye is never dead air for long", Shell::goodbyeSeconds() <= 8);
}

} // namespace ShellTests
