/*
 * Edits one journal entry, new or existing, and keeps a draft of unsaved writing in the store
 * meanwhile. An edit of the title or text goes through changed(), which raises dirty (the entry
 * needs saving) and draftDirty (the draft needs its full write). save() lowers both and clears the
 * draft, while cancel() uses dirty to decide whether to ask before leave(). Finding, spell
 * checking and the thesaurus are done by helper members that reach back through the host methods
 * at the end. startNewEntry() and editEntry() open editors, offering back a draft left behind
 * first.
 */
#include "writing/JournalEditorScreen.h"

#include "app/App.h"
#include "app/Shell.h"
#include "data/Durations.h"
#include "data/Profile.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"
#include "platform/Uptime.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/Graphemes.h"
#include "ui/JournalTextView.h"
#include "ui/KeyMap.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/PromptField.h"
#include "ui/TextPromptScreen.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/WordsUI.h"
#include "writing/ChoiceDialog.h"
#include "writing/EntryViewerScreen.h"
#include "writing/FindBarView.h"
#include "writing/JournalEditorView.h"
#include "writing/SpellCheckSheet.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace {

Speaker& speaker() {
    return Speaker::shared();
}

void play(const char* sound) {
    Audio::shared().play(sound);
}

std::string wordsPhrase(std::int64_t count) {
    return Durations::plural(count, "word");
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// May be null. The callbacks below run later, so they ask for the window again instead of keeping
// a pointer to it.
MainWindow* mainWindow() {
    return App::shared().window;
}

} // namespace

// A reference, not a copy: assigning through this name changes the thesaurus menu's own pop-up
// function.
ThesaurusMenu::PopUp& JournalEditorScreen::popUpMenu = ThesaurusMenu::popUpMenu;

// --- Creation --------------------------------------------------------------------

JournalEditorScreen::JournalEditorScreen(const JournalStore::Entry& entry)
    : Screen(entry.title())
    , entryID(entry.id())
    , initialTitle(entry.title())
    , initialContent(entry.content()) {
    setUp();
}

// The base class is initialised before the members, so Screen gets the title before it is moved
// into initialTitle. A true `changed` starts the editor as unsaved, as a recovered draft needs.
JournalEditorScreen::JournalEditorScreen(std::string title, std::string content,
                                         std::optional<std::int64_t> id, bool changed)
    : Screen(title)
    , entryID(id)
    , initialTitle(std::move(title))
    , initialContent(std::move(content))
    , dirty(changed)
    , draftDirty(changed) {
    setUp();
}

// Runs inside the constructors, where no shared pointer owns the editor yet and weak_from_this()
// is empty. The callbacks are therefore connected in makeView(), which also means that filling the
// fields here does not count as a change.
void JournalEditorScreen::setUp() {
    music = MusicChoice::keep();
    isBusy = true;
    footer = footerKey(Command::save) + ": save   " + footerKey(Command::wordCount) + ": word count   " +
             footerKey(Command::checkSpelling) + ": spelling   " + footerKey(Command::thesaurus) +
             ": thesaurus   Escape: leave";
    // The fields exist before the view, so the editor can be driven before it is shown.
    titleField = new PromptField;
    titleField->setText(q(initialTitle));
    text = new JournalTextView;
    text->setPlainText(q(initialContent));
    // Opening is not a change the user could undo.
    text->document()->clearUndoRedoStacks();
}

JournalEditorScreen::~JournalEditorScreen() {
    // Until makeView() puts them in a layout these two widgets have no parent and belong to the
    // editor. Afterwards the view owns them, and deleting them here too would free them twice.
    // Widgets that are already gone read as null.
    for (QWidget* w : {static_cast<QWidget*>(titleField.data()), static_cast<QWidget*>(text.data())})
        if (w && !w->parent())
            delete w;
}

std::string JournalEditorScreen::footerKey(Command command) {
    // A shifted semicolon is shown as the character it types: "Ctrl+Shift+;" becomes "Ctrl+Colon".
    // The inner loop ends because "Colon" contains neither of the sought spellings.
    std::string keys = KeyMap::spell(command, false);
    for (const std::string_view shifted : {"Shift+;", "Shift+Semicolon"})
        for (std::size_t at; (at = keys.find(shifted)) != std::string::npos;)
            keys.replace(at, shifted.size(), "Colon");
    return keys;
}

// --- The view --------------------------------------------------------------------

QWidget* JournalEditorScreen::makeView() {
    // The title field and the text already exist from setUp(); adding them to the layouts below
    // hands them over to this view.
    auto* view = new JournalEditorView;
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    titleLabel = new ThemedLabel(ThemedLabel::Role::bold, QStringLiteral("Title:"));
    contentLabel = new ThemedLabel(ThemedLabel::Role::bold, QStringLiteral("Entry:"));
    statusLabel = new ThemedLabel(ThemedLabel::Role::dim);
    findBar = new FindBarView;
    findBar->hide();

    titleField->setAccessibleName(QStringLiteral("Title"));
    titleLabel->setBuddy(titleField);
    titleField->onCancel = weakly<JournalEditorScreen>([](JournalEditorScreen& s) { s.cancel(); });
    WordsUI::echoTyping(titleField);
    // textEdited comes from the user's typing and not from setText(), so a title set by the
    // program is not taken for an edit.
    QObject::connect(titleField, &QLineEdit::textEdited, titleField,
                     weakly<JournalEditorScreen>([](JournalEditorScreen& s) { s.titleChanged(); }));

    text->setAccessibleName(QStringLiteral("Journal entry"));
    text->onCancel = weakly<JournalEditorScreen>([](JournalEditorScreen& s) { s.cancel(); });
    contentLabel->setBuddy(text);
    std::weak_ptr<Screen> weak = weak_from_this();
    // Listening to the document rather than to keys also catches pastes, undo and the edits made
    // by replace(), so these are drafted like typing.
    QObject::connect(text->document(), &QTextDocument::contentsChange, text,
                     weakly<JournalEditorScreen>([](JournalEditorScreen& s) { s.textChanged(); }));
    QObject::connect(text, &QPlainTextEdit::cursorPositionChanged, text,
                     weakly<JournalEditorScreen>([](JournalEditorScreen& s) { s.updateStatus(); }));

    // Written out by hand because onFind brings an argument. The cast is sound because the weak
    // pointer was taken from this very editor.
    findBar->onFind = [weak](bool forward) {
        if (auto self = weak.lock())
            static_cast<JournalEditorScreen&>(*self).findNext(forward);
    };
    // Done takes the same route as Escape, so cancel() ends a running spell check before it turns
    // to the bar.
    findBar->onClose = weakly<JournalEditorScreen>([](JournalEditorScreen& s) { s.cancel(); });
    WordsUI::echoTyping(findBar->field());
    // Finding as the text is typed: the match nearest after where the search began is selected.
    QObject::connect(findBar->field(), &QLineEdit::textEdited, findBar,
                     weakly<JournalEditorScreen>([](JournalEditorScreen& s) { s.findAsTyped(); }));

    // The Edit menu's find items reach the editor through its body.
    view->onFind = [weak](int tag) {
        auto self = weak.lock();
        if (!self)
            return;
        auto& editor = static_cast<JournalEditorScreen&>(*self);
        switch (tag) {
        case JournalEditorView::showFind:
            editor.showFind();
            break;
        case JournalEditorView::next:
        case JournalEditorView::previous:
            editor.findNext(tag == JournalEditorView::next);
            break;
        case JournalEditorView::useSelection:
            editor.useSelectionForFind();
            break;
        default:
            break;
        }
    };

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(titleField, 1);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(titleRow);
    column->addSpacing(10);
    column->addWidget(contentLabel);
    column->addSpacing(4);
    column->addWidget(findBar);
    column->addWidget(text, 1);
    column->addSpacing(6);
    column->addWidget(statusLabel);
    restyle();
    // Needs statusLabel, so it comes after the labels are made; before that updateStatus() returns
    // at once.
    updateStatus();
    return view;
}

void JournalEditorScreen::restyle() {
    // Colours come from the window; the writing is the reading size, with a caret wide enough to find by eye.
    if (text) {
        text->setFont(Theme::bodyFont());
        text->setCursorWidth(2);
    }
    if (titleField)
        titleField->setFont(Theme::bodyFont());
    // A theme change can arrive before makeView() has made the labels, so each is tested.
    for (ThemedLabel* label : {titleLabel.data(), contentLabel.data(), statusLabel.data()})
        if (label)
            label->restyle();
    if (findBar)
        findBar->restyle();
}

void JournalEditorScreen::applyTheme() {
    restyle();
}

QWidget* JournalEditorScreen::firstResponder() {
    return text;
}

// --- Reading the editor ----------------------------------------------------------

std::string JournalEditorScreen::currentTitle() const {
    // A title of nothing but spaces counts as empty. It falls back to the title the editor opened
    // with, then to the store's word for untitled, so a cleared field does not save a nameless
    // entry.
    const std::string typed = titleField ? Unicode::trimWhitespace(titleField->text().toStdString()) : "";
    if (!typed.empty())
        return typed;
    if (!initialTitle.empty())
        return initialTitle;
    return std::string(JournalStore::untitled);
}

std::string JournalEditorScreen::content() const {
    return text ? text->toPlainText().toStdString() : initialContent;
}

std::int64_t JournalEditorScreen::wordCount() const {
    return JournalStore::words(content());
}

std::int64_t JournalEditorScreen::lineCount() const {
    // Blocks are the lines the user ended with Return, not the lines that wrapping makes on the
    // screen: "a\nb" counts 2 at any width.
    return text ? std::max(1, text->document()->blockCount()) : 1;
}

std::int64_t JournalEditorScreen::caretLine() const {
    // Block numbers start at 0 and spoken lines at 1.
    return text ? text->textCursor().blockNumber() + 1 : 1;
}

void JournalEditorScreen::updateStatus() {
    if (!statusLabel)
        return;
    statusLabel->setText(q("Line " + std::to_string(caretLine()) + " of " + std::to_string(lineCount()) +
                           ", " + wordsPhrase(wordCount())));
}

// --- Changes and the draft -------------------------------------------------------

void JournalEditorScreen::textChanged() {
    const QString now = text->toPlainText();
    // The caret sits just behind what was typed. Return pressed at position 5 leaves it at 6 with
    // the newline at 5, which ends a line. Each line break is one character in the plain text, so
    // caret positions and text indexes agree. Another edit that leaves the caret at the start of a
    // later line counts as well.
    const int at = text->textCursor().position();
    changed(at > 0 && at <= now.size() && now.at(at - 1) == QLatin1Char('\n'));
    updateStatus();
}

void JournalEditorScreen::titleChanged() {
    // The fallback in currentTitle() applies here too, so emptying the field brings back the
    // opening title in the window.
    title = currentTitle();
    if (window && window->top() == this)
        window->refreshTexts();
    changed(false);
}

void JournalEditorScreen::changed(bool endedLine) {
    // The two flags fall at different times: a successful full draft write lowers draftDirty, but
    // dirty stays up until the entry itself is saved or its changes are discarded.
    dirty = true;
    draftDirty = true;
    if (endedLine) {
        // A finished line is written at once, without waiting for the timer or the next turn.
        autosaveDraft(true);
        return;
    }
    // Once per turn of the event loop, so a paste or a burst of keys writes once.
    if (keepScheduled_)
        return;
    keepScheduled_ = true;
    Dispatch::toMain(weakly<JournalEditorScreen>([](JournalEditorScreen& s) {
        // Lowered before the write, so a later change can schedule the next one.
        s.keepScheduled_ = false;
        s.keepDraft();
    }));
}

void JournalEditorScreen::keepDraft() {
    // A save or discard may come between the scheduling and this call. Without the test, the draft
    // it had just cleared would be written back.
    if (!dirty)
        return;
    // Unlike the writes in autosaveDraft(), this passes false and leaves draftDirty up, so the
    // full write still follows from the timer or the next finished line.
    JournalStore::shared().saveDraft(currentTitle(), content(), entryID, false);
}

void JournalEditorScreen::autosaveDraft(bool force) {
    if (!draftDirty)
        return;
    const double now = platform::uptime();
    // The timer's calls wait until autosaveSeconds have passed since the last successful full
    // write; forced calls skip the wait.
    if (!force && now - lastDraft < autosaveSeconds)
        return;
    // A failed write changes neither draftDirty nor lastDraft, so the timer's next call tries
    // again.
    if (JournalStore::shared().saveDraft(currentTitle(), content(), entryID, true)) {
        draftDirty = false;
        lastDraft = now;
    }
}

void JournalEditorScreen::appWillQuit() {
    keepUnsaved();
}

void JournalEditorScreen::keepUnsaved() {
    // The interval does not matter here, since there may be no later chance to write.
    if (draftDirty && JournalStore::shared().saveDraft(currentTitle(), content(), entryID, true))
        draftDirty = false;
}

// --- Saving ----------------------------------------------------------------------

bool JournalEditorScreen::save(bool announce) {
    JournalStore& store = JournalStore::shared();
    bool ok = false;
    // Without an id this is a new entry. Once it has been created the id is remembered, so that
    // saving again updates it.
    if (!entryID) {
        if (const auto created = store.create(currentTitle(), content())) {
            entryID = created->id();
            ok = true;
        } else if (!store.entries.empty()) {
            // The store kept the entry in memory: the next save updates it instead of adding another.
            entryID = store.entries.back().id();
        }
    } else {
        ok = store.update(*entryID, content(), currentTitle());
    }
    if (!ok) {
        // Raised because autosaveDraft() does nothing for a draft that is already written. Writing
        // it again also records an entryID that was set just above.
        draftDirty = true;
        autosaveDraft(true);
        play("wrong");
        speaker().answer(store.saveErrorMessage(), true);
        return false;
    }
    // With dirty down, a keepDraft() still waiting in the event loop finds nothing to do and
    // leaves the cleared draft alone.
    dirty = false;
    draftDirty = false;
    store.clearDraft();
    if (announce) {
        play("correct");
        speaker().answer("Entry saved. " + wordsPhrase(wordCount()) + ".", true);
    }
    return true;
}

// --- Arrival ---------------------------------------------------------------------

void JournalEditorScreen::didAppear() {
    // Done once: coming back from a screen above keeps the caret where it was and does not start a
    // second timer.
    if (appearances == 0 && text) {
        QTextCursor caret = text->textCursor();
        // Recovered writing is continued at its end, while an opened entry is read from its start.
        caret.movePosition(recovered ? QTextCursor::End : QTextCursor::Start);
        text->setTextCursor(caret);
        // A child of the text, so the timer goes when the view does.
        timer_ = new QTimer(text);
        timer_->setInterval(timerSeconds * 1000);
        QObject::connect(timer_, &QTimer::timeout, timer_,
                         weakly<JournalEditorScreen>([](JournalEditorScreen& s) { s.autosaveDraft(false); }));
        timer_->start();
        // A draft recovered is written back at once: it is this editor's now.
        if (dirty)
            keepDraft();
    }
    Screen::didAppear();
}

void JournalEditorScreen::didClose() {
    // leave() stops the timer too; stopping it twice does no harm.
    if (timer_)
        timer_->stop();
}

void JournalEditorScreen::announceArrival(bool first) {
    const JournalStore& store = JournalStore::shared();
    std::vector<std::string> parts;
    // Trouble with the journal file is told before the entry is described, so the user hears it
    // before starting to write.
    if (first) {
        if (store.loadError)
            parts.push_back(*store.loadError);
        if (!store.canSave)
            parts.emplace_back(
                "Warning: entries cannot be saved right now, because your journal file could not be "
                "opened.");
        if (recovered)
            parts.push_back(*recovered);
    }
    // The title "Journal Editor" comes first already; said again here it was heard twice in a row.
    parts.push_back(App::shared().profile.displayName() + "'s entry: " + currentTitle() + ". " +
                    Durations::plural(lineCount(), "line") + ", " + wordsPhrase(wordCount()) + ".");
    if (first)
        parts.push_back("Type to write. " + KeyMap::say(Command::save) + " to save. " +
                        KeyMap::say(Command::wordCount) + " for word count. " +
                        KeyMap::say(Command::checkSpelling) + " for spell check. " +
                        KeyMap::say(Command::thesaurus) + " for thesaurus. Escape to leave.");
    // Everything goes out as one text, joined by single spaces, with no space in front of the
    // first part.
    std::string row;
    for (const auto& part : parts)
        row += (row.empty() ? "" : " ") + part;
    speaker().arrive("Journal Editor", std::nullopt, row, first);
}

// --- Commands --------------------------------------------------------------------

bool JournalEditorScreen::canHandle(Command command) {
    // Keep this list in step with the cases in handle().
    switch (command) {
    case Command::save:
    case Command::wordCount:
    case Command::checkSpelling:
    case Command::thesaurus:
    case Command::repeatPrompt:
    case Command::closeWindow:
        return true;
    default:
        return false;
    }
}

bool JournalEditorScreen::handle(Command command) {
    switch (command) {
    case Command::save:
        save(true);
        return true;
    case Command::wordCount:
        speaker().answer(wordsPhrase(wordCount()) + ", " + Durations::plural(lineCount(), "line") + ".",
                         true);
        return true;
    case Command::checkSpelling:
        startSpellCheck();
        return true;
    case Command::thesaurus:
        thesaurus();
        return true;
    case Command::repeatPrompt:
        // Passing false leaves out the warnings and the key help and repeats just the title and
        // the counts.
        announceArrival(false);
        return true;
    case Command::closeWindow:
        // Closing the window is treated like Escape, so unsaved changes are asked about here as
        // well.
        cancel();
        return true;
    default:
        return false;
    }
}

// --- Leaving ---------------------------------------------------------------------

void JournalEditorScreen::cancel() {
    // One press ends one thing: first a running spell check, then the find panel, then a thesaurus
    // lookup being waited for. Leaving is considered when none of these was active.
    if (checking) {
        checking.stop();
        return;
    }
    if (find_.close() || thesaurus_.stopWaiting())
        return;
    if (!dirty) {
        leave();
        return;
    }
    askToLeave();
}

void JournalEditorScreen::askToLeave() {
    // Written before the question is asked, so the work is kept even if the app ends while the
    // question is open.
    autosaveDraft(true);
    const std::string question = "You have unsaved changes";
    // The answer comes back as an index into these buttons: 0 saves, 1 keeps editing, 2 discards.
    // Reordering them means changing the default and Escape indexes and the tests in the callback
    // too.
    auto* sheet = new ChoiceDialog(
        window,
        {.message = question,
         .buttons = {"Save and Exit", "Keep Editing", "Discard My Changes and Exit"},
         .defaultButton = 0,
         .escapeButton = 1},
        [weak = weak_from_this()](std::size_t button, const std::string&) {
            auto self = std::static_pointer_cast<JournalEditorScreen>(weak.lock());
            if (!self)
                return;
            const auto keepEditing = [self] {
                speaker().answer("Still editing.", true);
                if (self->window)
                    self->window->makeFirstResponder(self->text);
            };
            if (button == 0) {
                // Saved without its own announcement, because a shorter one follows. If it fails,
                // save() has already told the reason and the editor stays open with the writing in
                // it.
                if (self->save(false)) {
                    play("correct");
                    speaker().answer("Entry saved.", true);
                    self->leave();
                }
                return;
            }
            // An index other than 0 or 2 also keeps editing, so discarding needs that exact
            // button.
            if (button != 2) {
                keepEditing();
                return;
            }
            // Discarding is confirmed a second time, with the number of words at stake. The
            // callback takes the weak pointer again, so an open question does not keep the editor
            // alive.
            Shell::confirm("Really discard " + wordsPhrase(self->wordCount()) + "?", [weak](bool yes) {
                auto editor = std::static_pointer_cast<JournalEditorScreen>(weak.lock());
                if (!editor)
                    return;
                WordsUI::activate(editor->window);
                if (!yes) {
                    speaker().answer("Still editing.", true);
                    if (editor->window)
                        editor->window->makeFirstResponder(editor->text);
                    return;
                }
                JournalStore::shared().clearDraft();
                // Both flags must fall along with the draft, or a keepDraft() still waiting would
                // write the discarded text back.
                editor->dirty = false;
                editor->draftDirty = false;
                play("menu_back");
                speaker().answer("Entry discarded.", true);
                editor->leave();
            });
        });
    speaker().focus("You have unsaved changes. Save and Exit, Keep Editing, or Discard My Changes and Exit.",
                    true);
    sheet->open();
}

void JournalEditorScreen::leave() {
    isBusy = false;
    if (timer_)
        timer_->stop();
    // The pointer is copied because it is still needed after the pop.
    MainWindow* w = window;
    if (!w)
        return;
    // The pop may release the window's hold on this editor, which has to last until the end of
    // this function.
    auto keep = shared_from_this();
    // Popped first, so that the window's top is then the screen underneath. If that is not an
    // entry viewer the cast gives null and no list is rebuilt.
    w->pop();
    // A changed title or word count shows in the list the viewer came from.
    if (auto* viewer = dynamic_cast<EntryViewerScreen*>(w->top()))
        if (auto list = viewer->list.lock())
            list->rebuild();
}

// --- New entries -----------------------------------------------------------------

std::string JournalEditorScreen::cleanTitle(const std::string& typed) {
    // Runs of white space become one space and those at either end vanish: "  My \t day " gives
    // "My day". A space is written when the next visible character arrives, so one at the end is
    // not added.
    std::string collapsed;
    bool inSpace = false;
    for (const auto& character : Graphemes::split(typed)) {
        const QString c = q(character);
        const bool space = !c.isEmpty() && c.at(0).isSpace();
        if (space) {
            inSpace = true;
            continue;
        }
        if (inSpace && !collapsed.empty())
            collapsed += ' ';
        inSpace = false;
        collapsed += character;
    }
    // Counted in whole characters as the user sees them, so the cut cannot split an accented
    // letter or an emoji.
    const auto characters = Graphemes::split(collapsed);
    if (characters.size() <= maxTitleCharacters)
        return collapsed;
    std::string cut;
    for (std::size_t i = 0; i < maxTitleCharacters; ++i)
        cut += characters[i];
    return cut;
}

std::shared_ptr<TextPromptScreen> JournalEditorScreen::titlePrompt() {
    auto prompt = std::make_shared<TextPromptScreen>(
        "New Entry", "Enter a title for your journal entry. Press Return when done.", "Title:",
        [](const std::string& typed) {
            // The editor takes the prompt's place, so leaving it goes back to the screen below the
            // prompt. It opens as unchanged: if nothing is typed, it can be left without a
            // question and no entry is made.
            if (MainWindow* w = mainWindow())
                w->replaceTop(
                    std::make_shared<JournalEditorScreen>(cleanTitle(typed), "", std::nullopt, false));
        },
        TextPromptOptions{.emptyMessage = "Please enter a title.", .onCancel = [] {
                              speaker().answer("New entry cancelled.", true);
                              if (MainWindow* w = mainWindow())
                                  w->pop();
                          }});
    return prompt;
}

namespace {

// Offers the draft back; otherwise runs `otherwise` once the user declined.
void offerDraft(const JournalStore::Draft& draft, std::function<void()> otherwise) {
    // The question is answered later, so its callback keeps its own copy of the draft.
    Shell::confirm("Recover your unfinished entry '" + draft.title + "', " +
                       Durations::plural(JournalStore::words(draft.content), "word") + "?",
                   [draft, otherwise = std::move(otherwise)](bool yes) {
                       MainWindow* w = mainWindow();
                       if (!w)
                           return;
                       WordsUI::activate(w);
                       if (!yes) {
                           // Declining gives the draft up for good, and this happens before the
                           // other action opens an editor that will write drafts of its own.
                           JournalStore::shared().clearDraft();
                           otherwise();
                           return;
                       }
                       std::optional<std::int64_t> id = draft.entryID;
                       // The entry may have been deleted since the draft was written. Its id is
                       // then dropped, and saving makes a new entry instead of updating a missing
                       // one.
                       if (id && !JournalStore::shared().entry(*id))
                           id.reset();
                       // Opened as changed, because the recovered writing is not in the journal
                       // yet: the first appearance writes the draft back, and leaving asks.
                       auto editor =
                           std::make_shared<JournalEditorScreen>(draft.title, draft.content, id, true);
                       // Set before the push, since the caret's place and the arrival speech
                       // depend on it.
                       editor->recovered = "Recovered " +
                                           Durations::plural(JournalStore::words(draft.content), "word") +
                                           ". " + draft.title + ".";
                       w->push(editor);
                   });
}

} // namespace

namespace {

// A draft file that could not be used is named and explained before anything else is said.
std::optional<JournalStore::Draft> draftTold(bool& told) {
    std::optional<std::string> problem;
    // The problem is reported apart from the draft, so `told` says whether something was spoken,
    // not whether a draft came back.
    auto draft = JournalStore::shared().loadDraft(&problem);
    told = problem.has_value();
    if (problem)
        speaker().answer(*problem, true);
    return draft;
}

} // namespace

void JournalEditorScreen::startNewEntry() {
    bool told = false;
    const auto draft = draftTold(told);
    if (!draft) {
        if (MainWindow* w = mainWindow()) {
            auto prompt = titlePrompt();
            // Lets the prompt's arrival wait until the sentence about the draft file has been
            // heard.
            prompt->queueArrival = told;
            w->push(prompt);
        }
        return;
    }
    // Accepting opens the draft in an editor, skipping the title prompt; declining goes on to the
    // prompt.
    offerDraft(*draft, [] {
        speaker().answer("Starting a new entry.", true);
        if (MainWindow* w = mainWindow())
            w->push(titlePrompt());
    });
}

void JournalEditorScreen::editEntry(std::int64_t id) {
    JournalStore& store = JournalStore::shared();
    bool told = false;
    const auto draft = draftTold(told);
    const auto open = [id, told] {
        // Fetched by id when the editor is really opened, because the entry could have changed or
        // gone while the draft question was waiting.
        const auto entry = JournalStore::shared().entry(id);
        MainWindow* w = mainWindow();
        if (!entry || !w)
            return;
        play("menu_select");
        auto editor = std::make_shared<JournalEditorScreen>(*entry);
        // Behind the sentence about the draft file, not over it.
        editor->queueArrival = told;
        w->push(editor);
    };
    // Editing writes the one draft file: unfinished writing in it is offered first, never overwritten
    // unasked.
    if (draft && store.entry(id)) {
        // Accepting opens the draft with its own entry, which may not be the one asked for.
        // Declining clears the draft and then opens the entry asked for.
        offerDraft(*draft, [open] {
            speaker().answer("Not recovered.", true);
            open();
        });
        return;
    }
    open();
}

// --- Replacing and reading -------------------------------------------------------

bool JournalEditorScreen::replace(const SpellChecker::Range& range, const std::string& expecting,
                                  const std::string& with) {
    if (!text)
        return false;
    const QString now = text->toPlainText();
    // The range was taken from earlier text and may no longer fit: 3 characters at 8 end at 11 and
    // are refused in a text of 10. Positions are counted in QString's units.
    if (range.location < 0 || range.length < 0 || range.location + range.length > now.size())
        return false;
    const auto from = static_cast<int>(range.location);
    const auto length = static_cast<int>(range.length);
    // The range may still fit but cover other writing, so the word itself has to match before it
    // is replaced.
    if (now.mid(from, length) != q(expecting))
        return false;
    // On the document, not through the view's selection: the replacement is one
    // step to undo like typing, and the screen reader hears of no selection
    // made and removed in passing.
    QTextCursor cursor(text->document());
    cursor.setPosition(from);
    cursor.setPosition(from + length, QTextCursor::KeepAnchor);
    // Inserting over a selection replaces it and leaves this cursor behind the new word: "the" put
    // in at 4 ends at 7, where the user's caret is then placed.
    cursor.insertText(q(with));
    QTextCursor caret = text->textCursor();
    caret.setPosition(cursor.position());
    text->setTextCursor(caret);
    // The insertion has gone through textChanged() by now, so draftDirty is up and this write goes
    // ahead.
    autosaveDraft(true);
    return true;
}

void JournalEditorScreen::readCurrentLine() {
    if (!text)
        return;
    // The whole line up to its newline is read, however many rows it wraps to. An empty one is
    // named, so that the user hears something.
    std::string line = text->textCursor().block().text().toStdString();
    if (Unicode::trimWhitespace(line).empty())
        line = "blank line";
    speaker().focus(line, false);
}

// --- Spell check, thesaurus and finding --------------------------------------------

void JournalEditorScreen::startSpellCheck() {
    checking.start();
}

void JournalEditorScreen::reviewSpelling(const std::vector<SpellChecker::Problem>& problems) {
    // The sheet receives a shared pointer to the editor, so the editor must already be owned by
    // one; shared_from_this() throws otherwise.
    auto sheet = std::make_shared<SpellCheckSheet>(
        std::static_pointer_cast<JournalEditorScreen>(shared_from_this()), problems);
    sheet->begin();
}

void JournalEditorScreen::thesaurus() {
    thesaurus_.start();
}

std::optional<std::pair<std::string, SpellChecker::Range>> JournalEditorScreen::wordAtSelection() const {
    return thesaurus_.wordAtSelection();
}

void JournalEditorScreen::lookUpSynonyms(const std::string& word,
                                         std::optional<SpellChecker::Range> replacing) {
    thesaurus_.lookUpSynonyms(word, replacing);
}

void JournalEditorScreen::showFind() {
    find_.show();
}

void JournalEditorScreen::findAsTyped() {
    find_.asTyped();
}

void JournalEditorScreen::useSelectionForFind() {
    find_.useSelection();
}

void JournalEditorScreen::findNext(bool forward) {
    find_.next(forward);
}

// --- What the find panel, thesaurus and spell check reach ------------------------

JournalTextView* JournalEditorScreen::editorText() const {
    return text;
}

FindBarView* JournalEditorScreen::editorFindBar() const {
    return findBar;
}

MainWindow* JournalEditorScreen::editorWindow() const {
    return window;
}

bool JournalEditorScreen::editorOnTop() const {
    return window && window->top() == this;
}

std::weak_ptr<JournalEditorHost> JournalEditorScreen::weakEditor() {
    // Locked first because a weak pointer cannot be cast directly from Screen to the editor; the
    // result then converts to the host type.
    const auto self = weak_from_this().lock();
    if (!self)
        return {};
    return std::static_pointer_cast<JournalEditorScreen>(self);
}
