/*
 * Opens the journal, reading a large one in the background first, and builds its menu and entry
 * lists. Opening either pushes the menu at once or leaves a callback that pushes it when the read
 * is done; the menu's rows then lead to the editor or to a list, and a list's rows to the entry
 * viewer. The screens share the one journal store, and callbacks waiting for a read are kept in a
 * list that is run on the main thread.
 */
#include "writing/JournalScreens.h"

#include "app/App.h"
#include "app/ShellRows.h"
#include "data/Durations.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "writing/EntryViewerScreen.h"
#include "writing/JournalEditorScreen.h"
#include "writing/JournalMenuScreen.h"
#include "writing/JournalStore.h"

#include <QPointer>
#include <utility>
#include <vector>

namespace {

std::string entriesPhrase(std::size_t count) {
    return Durations::plural(static_cast<std::int64_t>(count), "entry", "entries");
}

void push(std::shared_ptr<Screen> screen) {
    if (MainWindow* w = App::shared().window)
        w->push(std::move(screen));
}

// An entry list leaves with the back sound, as every list of the journal does.
class EntryListScreen : public ListScreen {
public:
    using ListScreen::ListScreen;

    void cancel() override {
        Audio::shared().play("menu_back");
        ListScreen::cancel();
    }
};

} // namespace

JournalMenuScreen::JournalMenuScreen()
    : ListScreen(heading(), std::nullopt, MusicChoice::bed("journal_music"), nullptr) {
    // The weak pointer is taken when the rows are built, not here: during construction no shared
    // pointer owns the screen yet, so it would be empty.
    build = [this] {
        std::weak_ptr<Screen> self = weak_from_this();
        return std::vector<ListItem>{
            ShellRows::row("New Entry", [] { JournalEditorScreen::startNewEntry(); }),
            ShellRows::row("Recent Entries", [] { push(JournalScreens::entryList(true)); }),
            ShellRows::row("All Entries", [] { push(JournalScreens::entryList(false)); }),
            ShellRows::backRow(self),
        };
    };
}

std::string JournalMenuScreen::heading() {
    return App::shared().profile.displayName() + "'s Journal (" +
           entriesPhrase(JournalStore::shared().entries.size()) + ")";
}

// The count may have changed while another screen was in front, so the title is made anew before
// the base class handles the appearance.
void JournalMenuScreen::didAppear() {
    title = heading();
    if (window && window->top() == this)
        window->refreshTexts();
    ListScreen::didAppear();
}

void JournalMenuScreen::cancel() {
    Audio::shared().play("menu_back");
    ListScreen::cancel();
}

namespace JournalScreens {

namespace {

// Set when a read starts and cleared on the main thread when its result arrives, so two background
// reads never overlap.
bool readUnderWay = false;
std::vector<std::function<void()>> whenRead;

} // namespace

bool reading() {
    return readUnderWay;
}

// False means no read was needed and the callback was dropped without being run, so the caller
// must go on by itself. True means the callback will run later.
bool readInBackground(std::function<void()> done) {
    JournalStore& store = JournalStore::shared();
    if (!readUnderWay && (store.isCurrent() || !store.slowToRead()))
        return false;
    if (done)
        whenRead.push_back(std::move(done));
    // A read already running serves this caller too: its callback has just joined the list.
    if (readUnderWay)
        return true;
    readUnderWay = true;
    // The path is copied into the task, so the worker reads the file without touching the shared
    // store; the result is applied on the main thread.
    Dispatch::toGlobal([file = store.path()] {
        auto contents = std::make_shared<JournalStore::Contents>(JournalStore::read(file));
        Dispatch::toMain([contents] {
            readUnderWay = false;
            // A quick note may have read and written the journal meanwhile: what is in memory then is newer.
            if (JournalStore& s = JournalStore::shared(); !s.isCurrent())
                s.apply(std::move(*contents));
            // The list is emptied before the callbacks run, and the flag is already cleared, so a
            // callback may ask for another read without changing the list being walked.
            for (auto& done : std::exchange(whenRead, {}))
                done();
        });
    });
    return true;
}

void open() {
    MainWindow* window = App::shared().window;
    if (!window)
        return;
    if (reading()) {
        Speaker::shared().answer("Your journal is still opening.", true);
        return;
    }
    Screen* from = window->top();
    QPointer<MainWindow> w(window);
    // The menu appears only if the screen that was on top is still there when the read ends; a
    // user who has moved on is not interrupted.
    const bool started = readInBackground([w, from] {
        if (w && w->top() == from)
            w->push(menu());
    });
    if (started)
        Speaker::shared().answer("Opening your journal. It is a large one, so this takes a moment.", true);
    else
        window->push(menu());
}

// Loads on the spot when the store is not current, which covers a small journal that had no
// background read.
std::shared_ptr<ListScreen> menu() {
    JournalStore& store = JournalStore::shared();
    if (!store.isCurrent())
        store.load();
    auto screen = std::make_shared<JournalMenuScreen>();
    screen->rebuild();
    if (store.loadError)
        Speaker::shared().announce(*store.loadError, false);
    return screen;
}

std::shared_ptr<Screen> entryList(bool recent) {
    const JournalStore& store = JournalStore::shared();
    if (store.entries.empty())
        return std::make_shared<ReadingScreen>(
            "Journal", std::vector<std::string>{"No journal entries yet.",
                                                "Select 'New Entry' to create your first entry!"});
    const std::string title = std::string(recent ? "Recent Entries" : "All Entries") + " (" +
                              entriesPhrase(store.entries.size()) + ")";
    auto list = std::make_shared<EntryListScreen>(title, std::nullopt, MusicChoice::keep(), nullptr);
    // The list owns its build function, so a shared pointer captured there would keep the list
    // alive for ever.
    std::weak_ptr<ListScreen> weak = list;
    list->build = [weak, recent] {
        const JournalStore& s = JournalStore::shared();
        std::vector<ListItem> rows;
        for (const auto& e : recent ? s.recent(10) : s.all()) {
            // The row keeps the id, not the entry, because the loop's reference is gone by the
            // time the row is chosen.
            const std::int64_t id = e.id();
            rows.push_back(ShellRows::row(e.title() + " - " + e.datePart() + " (" +
                                              Durations::plural(e.wordCount(), "word") + ")",
                                          [weak, id] {
                                              if (auto self = weak.lock())
                                                  push(std::make_shared<EntryViewerScreen>(id, self));
                                          }));
        }
        rows.push_back(ShellRows::backRow(weak));
        return rows;
    };
    // The build function was set after construction, so the rows have to be made here before the
    // list is handed out.
    list->rebuild();
    return list;
}

} // namespace JournalScreens
