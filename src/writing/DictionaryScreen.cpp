/*
 * Runs the dictionary screen: a typed word goes through lookUpPressed() and lookUp() to
 * WordService, and show() turns the reply into resultRows, which the table reads through
 * callbacks. pending and waitingFor tie a reply to the lookup that asked for it, so cancelled or
 * overtaken replies are dropped. last, lastWord and resultRows change together in show() and hold
 * the latest successful lookup for jump() and the repeat command. The screen has to be owned by a
 * shared_ptr before makeView() or lookUp() runs, since both hand out weak pointers to it.
 */
#include "writing/DictionaryScreen.h"

#include "app/App.h"
#include "data/Unicode.h"
#include "lookup/WordService.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"
#include "speech/ContentFilter.h"
#include "speech/Speaker.h"
#include "ui/ClosureButton.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"
#include "ui/TextPromptScreen.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "writing/DictionarySearchField.h"
#include "writing/DictionaryTable.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

std::string say(Command command) {
    return KeyMap::say(command, false);
}

std::string spell(Command command) {
    return KeyMap::spell(command, false);
}

Speaker& speaker() {
    return Speaker::shared();
}

void play(const char* sound) {
    Audio::shared().play(sound);
}

} // namespace

DictionaryScreen::DictionaryScreen()
    : Screen("Dictionary") {
    music = MusicChoice::silence();
    footer = "Return: look up   " + spell(Command::definitions) + ", " + spell(Command::synonyms) + ", " +
             spell(Command::antonyms) + ": definitions, synonyms, antonyms   " +
             spell(Command::repeatPrompt) + ": repeat   Escape: back";
    // The field exists from the start, so the screen can be driven before it is shown.
    field = new DictionarySearchField;
}

// Until makeView() puts the field into a layout it has no parent and belongs to this screen, so it
// is deleted here. Afterwards its parent widget deletes it, and deleting it here as well would
// free it twice.
DictionaryScreen::~DictionaryScreen() {
    if (field && !field->parent())
        delete field.data();
}

// --- Texts -----------------------------------------------------------------------

std::string DictionaryScreen::intro() {
    return "Dictionary and Thesaurus. Type any word and press Return to look it up. Then press " +
           say(Command::definitions) + " for definitions, " + say(Command::synonyms) + " for synonyms, " +
           say(Command::antonyms) + " for antonyms. Use the arrow keys to move through the results. " +
           say(Command::repeatPrompt) + " to repeat. Escape to exit.";
}

std::string DictionaryScreen::stillLooking(const std::string& word) {
    return "Still looking up " + word + ".";
}

std::string DictionaryScreen::stopped(const std::string& word) {
    return "Stopped looking up " + word + ".";
}

// Judges one typed character, passed as UTF-8, by its first code point. The two bytes C3 A9 decode
// to U+00E9, a letter, and pass; the digit 7 does not.
bool DictionaryScreen::allowed(const std::string& character) {
    if (character == " " || character == "'" || character == "-")
        return true;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(character.data());
    std::int32_t i = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, i, static_cast<std::int32_t>(character.size()), c);
    // U8_NEXT leaves c negative for malformed UTF-8, so that is refused before the letter test.
    return c >= 0 && u_isalpha(c);
}

// --- The view --------------------------------------------------------------------

QWidget* DictionaryScreen::makeView() {
    auto* view = new QWidget;
    // The results fill the window down to the key hints.
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    fieldLabel = new ThemedLabel(ThemedLabel::Role::bold, QStringLiteral("Word to look up:"));
    resultsLabel = new ThemedLabel(ThemedLabel::Role::dim, QStringLiteral("No word looked up yet."));

    field->setPlaceholderText(QStringLiteral("Type a word"));
    field->setAccessibleName(QStringLiteral("Word to look up"));
    field->markAsSearchField();
    field->setMinimumWidth(320);
    fieldLabel->setBuddy(field);
    QObject::connect(field, &QLineEdit::returnPressed, field,
                     weakly<DictionaryScreen>([](DictionaryScreen& s) { s.lookUpPressed(); }));
    // textEdited is emitted for the user's edits but not for clear() or setText(), which is why
    // lookUp() and show() reset previousText themselves when they clear the field.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     weakly<DictionaryScreen>([](DictionaryScreen& s) { s.textDidChange(); }));
    field->onCancel = weakly<DictionaryScreen>([](DictionaryScreen& s) { s.cancel(); });
    auto* button = new ClosureButton(
        "Look Up", weakly<DictionaryScreen>([](DictionaryScreen& s) { s.lookUpPressed(); }));
    button->setAutoDefault(false);
    lookUpButton_ = button;

    table = new DictionaryTable;
    // The table's callbacks look the screen up afresh on each call, so one that fires after the
    // screen is gone finds null and gives an empty answer or does nothing.
    std::weak_ptr<Screen> weak = weak_from_this();
    const auto self = [weak]() -> DictionaryScreen* {
        return static_cast<DictionaryScreen*>(weak.lock().get());
    };
    // The row callbacks index resultRows without a range check. Whoever changes resultRows must
    // call rows()->reload() straight after, or the table may ask for rows that no longer exist.
    table->rows()->source = {
        .count = [self] { return self() ? static_cast<int>(self()->resultRows.size()) : 0; },
        .text =
            [self](int r) {
                return self() ? self()->resultRows[static_cast<std::size_t>(r)].text : std::string();
            },
        .gap =
            [self](int r) {
                return self() && self()->resultRows[static_cast<std::size_t>(r)].kind == Row::Kind::header;
            },
        .carriesWord =
            [self](int r) {
                return self() && self()->resultRows[static_cast<std::size_t>(r)].word.has_value();
            },
    };
    table->onActivate = [self](int row) {
        if (auto* s = self())
            s->activate(row);
    };
    table->onUserMove = [self](bool moving) {
        if (auto* s = self())
            s->userMoving = moving;
    };
    // The current row also changes when code selects one; selectionChanged() relies on userMoving,
    // set just above, to speak only for the user's own moves.
    QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, table,
                     weakly<DictionaryScreen>([](DictionaryScreen& s) { s.selectionChanged(); }));

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(field);
    row->addWidget(button);
    row->addStretch(1);

    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(fieldLabel);
    column->addSpacing(6);
    column->addLayout(row);
    column->addSpacing(10);
    column->addWidget(resultsLabel);
    column->addSpacing(6);
    column->addWidget(table, 1);
    restyle();
    return view;
}

void DictionaryScreen::restyle() {
    for (ThemedLabel* label : {fieldLabel.data(), resultsLabel.data()})
        if (label)
            label->restyle();
    // Colours come from the window; the text is the reading size.
    if (field) {
        field->setFont(Theme::bodyFont());
        field->updateGeometry();
    }
    if (auto* button = qobject_cast<ClosureButton*>(lookUpButton_.data()))
        button->restyle();
    if (table) {
        table->setFont(Theme::bodyFont());
        table->rows()->reload();
        // A negative selectedRow() means no selection and is raised to 0, so a table with rows
        // gets its first one selected.
        if (!resultRows.empty())
            table->selectQuietly(std::max(0, table->selectedRow()));
    }
}

void DictionaryScreen::applyTheme() {
    restyle();
}

QWidget* DictionaryScreen::firstResponder() {
    return field;
}

// --- Typing ----------------------------------------------------------------------

void DictionaryScreen::textDidChange() {
    if (field)
        previousText = TextPromptScreen::filterTyped(*field, previousText, allowed,
                                                     "Only letters, spaces, hyphens and apostrophes.");
}

// --- Looking up ------------------------------------------------------------------

void DictionaryScreen::lookUpPressed() {
    // Input of spaces alone trims down to nothing and is treated like an empty field; " Apple " is
    // looked up as "apple".
    const std::string word = Unicode::trimSpaces(Unicode::lower(field ? field->text().toStdString() : ""));
    if (word.empty()) {
        speaker().answer("Type a word first, then press Return to look it up.", true);
        return;
    }
    lookUp(word);
}

void DictionaryScreen::lookUp(const std::string& word) {
    // A refused word returns before pending and waitingFor are touched, so the earlier results
    // stay and a lookup already running can still deliver.
    if (ContentFilter::isInappropriate(word)) {
        play("wrong");
        speaker().answer(ContentFilter::inappropriateResponse(), true);
        if (field)
            field->clear();
        previousText.clear();
        return;
    }
    play("lookup_start");
    speaker().answer("Looking up " + word, true);
    // Each lookup takes a new number. If lookup 4 is still running when another word is entered,
    // pending becomes 5, and the reply that carries 4 no longer matches and is ignored.
    const std::int64_t ticket = ++pending;
    waitingFor = word;
    std::weak_ptr<Screen> weak = weak_from_this();
    // The timer is not cancelled when the reply comes. It stays silent then because waitingFor has
    // been emptied, or because a newer lookup has moved pending on.
    Dispatch::after(stillLookingAfter, [weak, ticket, word] {
        auto self = std::static_pointer_cast<DictionaryScreen>(weak.lock());
        if (self && self->pending == ticket && self->waitingFor == word)
            speaker().answer(stillLooking(word), false);
    });
    WordService::shared().lookup(word, true, [weak, ticket, word](const LookupResult& result) {
        auto self = std::static_pointer_cast<DictionaryScreen>(weak.lock());
        // Testing waitingFor as well means that a second reply for the same ticket would also be
        // dropped, since the first one empties it.
        if (!self || self->pending != ticket || !self->waitingFor)
            return;
        self->waitingFor.reset();
        self->show(result, word);
    });
}

void DictionaryScreen::show(const LookupResult& result, const std::string& word) {
    if (field)
        field->clear();
    previousText.clear();
    if (result.error == "inappropriate") {
        play("wrong");
        speaker().answer(ContentFilter::inappropriateResponse(), true);
        return;
    }
    const LookupResult cleaned = WordService::clean(result);
    // A reply can be valid as received and still have nothing usable after clean(), so both are
    // tested and the error text comes from whichever failed. Returning here leaves last, lastWord
    // and resultRows alone, so the previous word can still be browsed.
    if (!result.valid || !cleaned.valid) {
        play("lookup_not_found");
        speaker().answer(WordService::friendlyError(result.valid ? cleaned : result), true);
        return;
    }
    play("lookup_found");
    App::shared().session.incrementLookups(1);
    last = cleaned;
    lastWord = cleaned.word.empty() ? word : cleaned.word;
    resultRows = DictionaryScreen::rows(cleaned, lastWord);
    if (resultsLabel)
        resultsLabel->setText(QString::fromStdString("Definitions: " + lastWord));
    if (table) {
        table->rows()->reload();
        if (!resultRows.empty())
            table->selectQuietly(0);
        if (window)
            window->makeFirstResponder(table);
    }
    std::string sentence = "Definitions: " + lastWord + ". " + summaryCounts(cleaned);
    // A screen reader reads the focused row itself; otherwise its text is added. The first row is
    // the word row, giving for example "Definitions: apple. 4 definitions, 2 synonyms, 1 antonym.
    // Word: apple".
    if (!speaker().isVoiceOver() && !resultRows.empty())
        sentence += " " + resultRows.front().text;
    speaker().answer(sentence, true);
}

// --- The table -------------------------------------------------------------------

void DictionaryScreen::selectionChanged() {
    if (!userMoving || !table)
        return;
    const int row = table->selectedRow();
    if (row < 0 || row >= static_cast<int>(resultRows.size()))
        return;
    play("menu_move");
    // The position counts all rows, headings included, and starts at 1.
    speaker().focus(resultRows[static_cast<std::size_t>(row)].text + ", " + std::to_string(row + 1) + " of " +
                        std::to_string(resultRows.size()),
                    true);
}

void DictionaryScreen::activate(int row) {
    if (row < 0 || row >= static_cast<int>(resultRows.size()))
        return;
    const Row& r = resultRows[static_cast<std::size_t>(row)];
    // Rows without a word of their own are simply read out again.
    if (r.word) {
        play("menu_select");
        lookUp(*r.word);
        return;
    }
    speaker().focus(r.text, true);
}

bool DictionaryScreen::focusInTable() const {
    // The window's focus, which holds also while another window is in front.
    return table && window && window->focusWidget() == table;
}

// --- Keys and commands -----------------------------------------------------------

void DictionaryScreen::cancel() {
    // Escape undoes one step at a time: a running lookup is stopped first, then focus in the table
    // returns to the field, and only from outside the table does the screen close.
    if (waitingFor) {
        const std::string word = *waitingFor;
        waitingFor.reset();
        // Makes the ticket of the stopped lookup stale, so neither its late reply nor its reminder
        // gets through.
        ++pending;
        speaker().answer(stopped(word), true);
        return;
    }
    if (!focusInTable()) {
        play("menu_back");
        speaker().answer("Exiting dictionary.", true);
        if (window)
            window->pop();
        return;
    }
    play("browse_exit");
    if (window && field)
        window->makeFirstResponder(field);
    if (lastWord.empty()) {
        speaker().answer("Back to the search field.", true);
        return;
    }
    speaker().answer("Back to the search field. Type a new word, or press " + say(Command::definitions) +
                         ", " + say(Command::synonyms) + " or " + say(Command::antonyms) + " to browse " +
                         lastWord + " again.",
                     true);
}

// Has to name the same commands as the switch in handle(); a command added to one belongs in the
// other too.
bool DictionaryScreen::canHandle(Command command) {
    return command == Command::definitions || command == Command::synonyms || command == Command::antonyms ||
           command == Command::repeatPrompt;
}

bool DictionaryScreen::handle(Command command) {
    switch (command) {
    case Command::definitions:
        jump(Row::Kind::definition, "definitions");
        return true;
    case Command::synonyms:
        jump(Row::Kind::synonym, "synonyms");
        return true;
    case Command::antonyms:
        jump(Row::Kind::antonym, "antonyms");
        return true;
    case Command::repeatPrompt:
        if (!last)
            speaker().answer("No word looked up yet. Type a word and press Return.", true);
        else
            speaker().answer(WordService::formatWordInfo(*last), true);
        return true;
    default:
        return false;
    }
}

void DictionaryScreen::jump(Row::Kind kind, const std::string& name) {
    if (!last) {
        speaker().answer("Look up a word first by typing it and pressing Return.", true);
        return;
    }
    const auto firstOf = [this](Row::Kind k) -> int {
        for (std::size_t i = 0; i < resultRows.size(); ++i)
            if (resultRows[i].kind == k)
                return static_cast<int>(i);
        return -1;
    };
    int target = -1;
    std::size_t count = 0;
    switch (kind) {
    case Row::Kind::synonym:
        target = firstOf(Row::Kind::synonym);
        // Counted with the function that built the rows, so the spoken number equals the one in
        // the heading, after filtering and the cap of 15.
        count = synonymItems(*last).size();
        break;
    case Row::Kind::antonym:
        target = firstOf(Row::Kind::antonym);
        count = antonymItems(*last).size();
        break;
    default:
        // Browse rows exist only above five definitions, so with fewer the plain definition rows
        // are used. With 7 definitions, a pronunciation, 2 examples and no synonyms or antonyms,
        // the rows are word, pronunciation, 5 definitions, 2 examples, a heading and 7 browse
        // rows; target is 10, spoken as "11 of 17".
        target = firstOf(Row::Kind::browse);
        if (target < 0)
            target = firstOf(Row::Kind::definition);
        count = last->definitions.size();
        break;
    }
    // Also reached when the lookup succeeded but its synonyms or antonyms were all filtered out.
    if (target < 0 || count == 0) {
        speaker().answer("No " + name + " found for " + lastWord + ".", true);
        return;
    }
    play("browse_enter");
    std::string sentence = "Browsing " + std::to_string(count) + " " + name + " for " + lastWord + ". ";
    if (!speaker().isVoiceOver())
        sentence += resultRows[static_cast<std::size_t>(target)].text + ", " + std::to_string(target + 1) +
                    " of " + std::to_string(resultRows.size());
    speaker().answer(sentence, true);
    // Said before the row is: the screen reader reads the row as the focus lands on it.
    speaker().sayGathered();
    if (table) {
        if (window)
            window->makeFirstResponder(table);
        table->selectQuietly(target);
    }
}

// --- Arrival ---------------------------------------------------------------------

void DictionaryScreen::didAppear() {
    // Tested ahead of Screen::didAppear(), so the note is made only if appearances is still 0 at
    // that point.
    if (appearances == 0)
        speaker().note("Dictionary");
    Screen::didAppear();
}

void DictionaryScreen::announceArrival(bool first) {
    // The long introduction belongs to the first appearance. Coming back gives the title and, once
    // a lookup has succeeded, the last word as a reminder.
    if (appearances <= 1) {
        speaker().arrive(title, std::nullopt, intro(), first);
        return;
    }
    std::optional<std::string> detailText;
    if (!lastWord.empty())
        detailText = "Last word: " + lastWord;
    speaker().arrive(title, detailText, std::nullopt, false);
}
