/*
 * Shows one journal entry as read-only text and lets the user edit it, delete it or go back. The
 * screen holds the entry's id, not the entry: entry() fetches it afresh, body() turns it into the
 * text shown, and spokenBody() turns that text into speech. Once the entry is gone from the store,
 * editing, deleting and announcing do nothing. Deleting and going back both end in leave().
 */
#include "writing/EntryViewerScreen.h"

#include "app/Shell.h"
#include "data/Durations.h"
#include "data/SafeJSON.h"
#include "data/Unicode.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/ReadOnlyTextView.h"
#include "ui/Theme.h"
#include "ui/WordsUI.h"
#include "writing/JournalEditorScreen.h"

namespace {

// The search goes on after the inserted text, so a replacement that contains the sought text is
// not replaced again. The sought text must not be empty, since it would be found at every
// position.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The body read as sentences: each line ends as one, and empty lines are only a pause.
std::string spokenBody(const std::string& body) {
    // For example, "Title: Trip\n\nContent:\nWe left" becomes "Title: Trip. Content: We left.",
    // where the colon already ends its line and gets no full stop.
    std::string out;
    std::size_t start = 0;
    // The last line has no newline after it: its end is set to the body's size, and start then
    // passes the size and ends the loop.
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string line = Unicode::trimWhitespace(body.substr(start, end - start));
        if (!line.empty()) {
            if (!out.empty())
                out += ' ';
            out += line;
            if (std::string_view(".!?:").find(line.back()) == std::string_view::npos)
                out += '.';
        }
        start = end + 1;
    }
    return out;
}

} // namespace

EntryViewerScreen::EntryViewerScreen(std::int64_t id, const std::shared_ptr<ListScreen>& from)
    : Screen("Entry")
    , entryID(id)
    , list(from) {
    // When the id is not in the store the title stays "Entry".
    if (const auto e = entry())
        title = e->title();
    music = MusicChoice::keep();
    footer = "Arrow keys: read   Tab: buttons   Escape: back";
}

std::optional<JournalStore::Entry> EntryViewerScreen::entry() const {
    return JournalStore::shared().entry(entryID);
}

std::string EntryViewerScreen::body(const JournalStore::Entry& entry) {
    std::string out = "Title: " + entry.title() + "\nCreated: " + entry.created() + "\n";
    // An entry without a "modified" string simply has no such line.
    if (const auto* modified = SafeJSON::member(entry.raw, "modified"); modified && modified->is_string())
        out += "Changed: " + modified->get<std::string>() + "\n";
    return out + "Word count: " + std::to_string(entry.wordCount()) + "\n\nContent:\n" + entry.content();
}

QWidget* EntryViewerScreen::makeView() {
    text = new ReadOnlyTextView;
    text->setReadOnly(true);
    // A caret the arrow keys move, so each line can be read.
    text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    WordsUI::embed(text);
    text->setAccessibleName(QStringLiteral("Journal entry"));
    text->setFrameShape(QFrame::NoFrame);
    // The text is read-only, so Return is free to open the editor.
    text->onReturn = weakly<EntryViewerScreen>([](EntryViewerScreen& s) { s.edit(); });
    text->onEscape = weakly<EntryViewerScreen>([](EntryViewerScreen& s) { s.cancel(); });
    if (const auto e = entry())
        text->setPlainText(QString::fromStdString(body(*e)));
    restyle();
    return text;
}

void EntryViewerScreen::restyle() {
    if (!text)
        return;
    const Palette p = Theme::current();
    text->setFont(Theme::bodyFont());
    QPalette pal = text->palette();
    // No background of its own: the window's shows through.
    pal.setColor(QPalette::Base, p.bg);
    pal.setColor(QPalette::Text, p.text);
    pal.setColor(QPalette::Highlight, p.highlight);
    pal.setColor(QPalette::HighlightedText, p.bg);
    text->setPalette(pal);
    text->setCursorWidth(2);
}

void EntryViewerScreen::applyTheme() {
    restyle();
}

QWidget* EntryViewerScreen::firstResponder() {
    return text;
}

std::vector<Screen::Button> EntryViewerScreen::buttons() {
    return {{"Edit Entry", weakly<EntryViewerScreen>([](EntryViewerScreen& s) { s.edit(); })},
            {"Delete Entry", weakly<EntryViewerScreen>([](EntryViewerScreen& s) { s.remove(); })},
            {"Back", weakly<EntryViewerScreen>([](EntryViewerScreen& s) { s.cancel(); })}};
}

void EntryViewerScreen::didAppear() {
    // Run at each appearance, so a return from the editor shows the new title and text. If the
    // entry is missing, what was shown before stays.
    if (const auto e = entry()) {
        title = e->title();
        if (window && window->top() == this)
            window->refreshTexts();
        if (text) {
            text->setPlainText(QString::fromStdString(body(*e)));
            // New text starts again from the top, where reading begins.
            text->moveCursor(QTextCursor::Start);
        }
    }
    Screen::didAppear();
}

void EntryViewerScreen::announceArrival(bool first) {
    const auto e = entry();
    if (!e)
        return;
    Speaker& speaker = Speaker::shared();
    // With VoiceOver a short summary is enough, as the text has the focus and can be read there
    // line by line. Otherwise the whole body is spoken, followed by the way to the buttons.
    if (speaker.isVoiceOver()) {
        speaker.arrive(title,
                       "Created " + e->created() + ". " + Durations::plural(e->wordCount(), "word") + ".",
                       std::nullopt, first);
        return;
    }
    speaker.arrive(title, std::nullopt, spokenBody(body(*e)) + " Tab to Edit Entry, Delete Entry or Back.",
                   first);
}

bool EntryViewerScreen::canHandle(Command command) {
    return command == Command::repeatPrompt;
}

bool EntryViewerScreen::handle(Command command) {
    if (command != Command::repeatPrompt)
        return false;
    // Passed as a first arrival, though the user is already here.
    announceArrival(true);
    return true;
}

void EntryViewerScreen::edit() {
    if (entry())
        JournalEditorScreen::editEntry(entryID);
}

void EntryViewerScreen::remove() {
    const auto e = entry();
    if (!e)
        return;
    // The answer comes later, when this screen may be gone, so the callback holds it weakly and
    // does nothing without it.
    Shell::confirm("Delete '" + e->title() + "'?", "Yes", "No", [weak = weak_from_this()](bool yes) {
        auto self = std::static_pointer_cast<EntryViewerScreen>(weak.lock());
        if (!self)
            return;
        WordsUI::activate(self->window);
        Speaker& speaker = Speaker::shared();
        if (!yes) {
            speaker.answer("Not deleted.", true);
            return;
        }
        JournalStore& store = JournalStore::shared();
        if (!store.remove(self->entryID)) {
            Audio::shared().play("wrong");
            // The store words its message for saving. Its opening is dropped and its ending
            // swapped for one that fits a failed deletion; a message without these sentences
            // passes through unchanged.
            std::string reason = replaced(store.saveErrorMessage(), "Your entry could not be saved. ", "");
            reason = replaced(reason, " Your writing is still here, so you can try saving again.",
                              " It is still in your journal.");
            speaker.answer("The entry could not be deleted. " + reason, true);
            return;
        }
        Audio::shared().play("menu_back");
        speaker.answer("Entry deleted.", true);
        self->leave();
    });
}

void EntryViewerScreen::cancel() {
    Audio::shared().play("menu_back");
    leave();
}

void EntryViewerScreen::leave() {
    // Popping may drop the window's hold on this screen, so it is kept alive until the function
    // ends.
    auto keep = shared_from_this();
    // The list is brought up to date first, so it arrives as it is: rebuilt
    // after its arrival, its row was read after its position.
    if (auto from = list.lock())
        from->rebuild();
    if (window)
        window->pop();
}
