/*
 * Leads the user through a list of misspellings, one prompt at a time, in a window-modal dialog,
 * with the word marked in the editor behind it. begin() builds the dialog and shows the first
 * word; keys, buttons and closing then come back through callbacks that hold weak pointers. Moving
 * shows the next word at once, while a word dealt with leaves the list and goOn() shows what now
 * stands at that index, or finishes. The object owns itself through retain from begin() to
 * finish(), so its caller need not keep it.
 */
#include "writing/SpellCheckSheet.h"

#include "data/Durations.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/Accessibility.h"
#include "ui/ClosureButton.h"
#include "ui/JournalTextView.h"
#include "ui/MainWindow.h"
#include "ui/Theme.h"
#include "ui/WordsUI.h"
#include "writing/JournalEditorScreen.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Weak, so that remembering the sheet does not keep it alive; retain does that while the dialog is
// open.
std::weak_ptr<SpellCheckSheet> open;

Speaker& speaker() {
    return Speaker::shared();
}

// The sheet's own window: Escape and its close button finish the check.
class SheetDialog : public QDialog {
public:
    SheetDialog(QWidget* parent, std::function<void()> finish)
        : QDialog(parent)
        , finish_(std::move(finish)) {}

protected:
    // Does not call QDialog::reject(): finish() hides the dialog itself, after clearing the mark
    // in the editor. QDialog also sends its close button through here.
    void reject() override {
        if (finish_)
            finish_();
    }

private:
    std::function<void()> finish_;
};

} // namespace

// --- The prompt view -------------------------------------------------------------

SpellPromptView::SpellPromptView(QWidget* parent)
    : QPlainTextEdit(parent) {
    setReadOnly(true);
    // Set after setReadOnly, which chooses interaction flags of its own. Keyboard selection lets
    // the caret move through the prompt, so it can be read piece by piece.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setTabChangesFocus(true);
}

// Offers plain keys to onKey first and leaves what it declines, such as the arrows, to the text
// view. Shift is not counted as a command key and the text is lowered, so "N" and "n" both arrive
// as "n", while Ctrl+C still copies.
void SpellPromptView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Accepted so that Escape does not travel on to the dialog, which would treat it as a
        // second request to close.
        event->accept();
        if (onCancel)
            onCancel();
        return;
    }
    const bool commandKeys = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!commandKeys && onKey) {
        std::string key;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            key = "\r";
        else if (event->text().size() == 1)
            key = event->text().toLower().toStdString();
        if (!key.empty() && onKey(key)) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

// --- The sheet -------------------------------------------------------------------

SpellCheckSheet::SpellCheckSheet(const std::shared_ptr<JournalEditorScreen>& owner,
                                 std::vector<SpellChecker::Problem> found)
    : editor(owner)
    , problems(std::move(found)) {}

// finish() has already cleared the pointer in the usual case; this covers a sheet dropped while
// its dialog still exists.
SpellCheckSheet::~SpellCheckSheet() {
    if (sheet)
        sheet->deleteLater();
}

std::shared_ptr<SpellCheckSheet> SpellCheckSheet::current() {
    return open.lock();
}

// Builds both the shown and the spoken text. Index 0 of 2 with "libary" and the one suggestion
// "library" gives "Word 1 of 2. libary. Suggestions: 1. library. Press 1 to replace. " and then
// the list of keys. The key hints go no further than 3, as key() takes no higher digit.
std::string SpellCheckSheet::promptText(std::size_t index, std::size_t total, const std::string& word,
                                        const std::vector<std::string>& suggestions) {
    // Letters run together far beyond any word are not read out one by one.
    const std::string said = word.size() > SpellChecker::maxWordLetters
                                 ? "A run of " + std::to_string(word.size()) +
                                       " letters with no space, beginning " + word.substr(0, 12)
                                 : word;
    std::string out =
        "Word " + std::to_string(index + 1) + " of " + std::to_string(total) + ". " + said + ". ";
    if (suggestions.empty()) {
        out += "No suggestions. ";
    } else {
        out += "Suggestions: ";
        for (std::size_t i = 0; i < suggestions.size(); ++i)
            out += (i ? ", " : "") + std::to_string(i + 1) + ". " + suggestions[i];
        out += ". ";
        if (suggestions.size() == 1)
            out += "Press 1 to replace. ";
        else if (suggestions.size() == 2)
            out += "Press 1 or 2 to replace. ";
        else
            out += "Press 1, 2, or 3 to replace. ";
    }
    return out + "N for next, P for previous, I to ignore, A to always accept this word, Return to finish.";
}

// The sheet must already be held by a shared_ptr, or shared_from_this() throws. Without an editor
// or its window nothing is opened and retain stays empty.
void SpellCheckSheet::begin() {
    auto owner = editor.lock();
    if (!owner || !owner->window)
        return;
    // The dialog opens without blocking, so begin() returns while the sheet is in use; this
    // reference keeps it alive until finish().
    retain = shared_from_this();
    open = retain;
    speaker().answer("Found " + Durations::plural(static_cast<std::int64_t>(problems.size()), "word") +
                         " to check.",
                     true);

    std::weak_ptr<SpellCheckSheet> weak = retain;
    auto* dialog = new SheetDialog(owner->window, [weak] {
        if (auto self = weak.lock())
            self->finish();
    });
    sheet = dialog;
    dialog->setWindowTitle(QStringLiteral("Check Spelling"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->resize(520, 260);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    prompt = new SpellPromptView(dialog);
    WordsUI::embed(prompt);
    prompt->setAccessibleName(QStringLiteral("Spelling"));
    Accessibility::readAsMessage(prompt);
    prompt->setFont(Theme::bodyFont());
    prompt->setMinimumHeight(130);
    // The result goes back to the view: true uses the key up, false lets the view handle it.
    prompt->onKey = [weak](const std::string& k) {
        auto self = weak.lock();
        return self && self->key(k);
    };
    prompt->onCancel = [weak] {
        if (auto self = weak.lock())
            self->finish();
    };
    column->addWidget(prompt, 1);
    suggestionButtons = new QHBoxLayout;
    suggestionButtons->setSpacing(8);
    column->addLayout(suggestionButtons);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    const std::vector<std::pair<const char*, std::function<void(SpellCheckSheet&)>>> actions{
        {"Next (N)", [](SpellCheckSheet& s) { s.move(1); }},
        {"Previous (P)", [](SpellCheckSheet& s) { s.move(-1); }},
        {"Ignore (I)", [](SpellCheckSheet& s) { s.ignore(); }},
        {"Always Accept (A)", [](SpellCheckSheet& s) { s.accept(); }},
        {"Finish", [](SpellCheckSheet& s) { s.finish(); }},
    };
    for (const auto& [title, action] : actions) {
        // The action is copied into the button, because the list it comes from ends with begin().
        auto* button = new ClosureButton(title, [weak, action = action] {
            if (auto self = weak.lock())
                action(*self);
        });
        // An auto-default button in a dialog is pressed by Return, which here has to mean finish.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addLayout(row);
    // What was said before ("Found 2 words to check.") comes before the sheet.
    speaker().sayGathered();
    dialog->open();
    show();
}

void SpellCheckSheet::rebuildSuggestionButtons(const std::vector<std::string>& suggestions) {
    if (!suggestionButtons)
        return;
    // takeAt() hands over the layout item, so it is deleted here, the trailing stretch included.
    // The buttons are hidden first, since deleteLater() would leave them visible until the event
    // loop runs again.
    while (QLayoutItem* item = suggestionButtons->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    std::weak_ptr<SpellCheckSheet> weak = weak_from_this();
    for (std::size_t i = 0; i < suggestions.size(); ++i) {
        auto* button = new ClosureButton(std::to_string(i + 1) + ". " + suggestions[i], [weak, i] {
            if (auto self = weak.lock())
                self->replace(i);
        });
        button->setAutoDefault(false);
        suggestionButtons->addWidget(button);
    }
    suggestionButtons->addStretch(1);
}

// Brings the prompt, the suggestion buttons, the mark in the editor and the speech into line with
// index. An empty list or a closed editor ends the check instead.
void SpellCheckSheet::show() {
    auto owner = editor.lock();
    if (index >= problems.size() || !owner) {
        finish();
        return;
    }
    const auto& problem = problems[index];
    const std::string text = promptText(index, problems.size(), problem.word, problem.suggestions);
    if (prompt)
        prompt->setPlainText(QString::fromStdString(text));
    rebuildSuggestionButtons(problem.suggestions);
    if (owner->text) {
        // The word is marked, not selected: Orca reads every selection change in the
        // editor behind the sheet ("libary selected", "Text unselected"), among the
        // sheet's own answers. The caret goes to the word, so it is in view.
        QTextCursor word(owner->text->document());
        // A document counts one closing paragraph separator, so its last cursor position is one
        // less than its character count. Both ends are held to that: in a text of 40, a word at 38
        // with length 6 is marked from 38 to 40, not to an invalid 44.
        const int length = owner->text->document()->characterCount() - 1;
        const auto from = static_cast<int>(std::min<std::int64_t>(problem.range.location, length));
        word.setPosition(from);
        word.setPosition(static_cast<int>(std::min<std::int64_t>(from + problem.range.length, length)),
                         QTextCursor::KeepAnchor);
        QTextEdit::ExtraSelection mark;
        mark.cursor = word;
        mark.format.setBackground(Theme::current().highlight);
        mark.format.setForeground(Theme::current().bg);
        // Replaces the whole list of extra selections, so the previous word loses its mark without
        // a separate step.
        owner->text->setExtraSelections({mark});
        QTextCursor caret(owner->text->document());
        caret.setPosition(from);
        owner->text->setTextCursor(caret);
        owner->text->ensureCursorVisible();
    }
    if (prompt)
        prompt->setFocus(Qt::OtherFocusReason);
    // The screen reader reads the first word's prompt as the sheet takes focus.
    if (!shownOnce_ && speaker().isVoiceOver())
        speaker().note(text);
    else
        speaker().answer(text, true);
    shownOnce_ = true;
}

// A finish() within the delay empties retain, and the check for it keeps a late show() from
// marking a word in the editor after the sheet has closed.
void SpellCheckSheet::showSoon() {
    std::weak_ptr<SpellCheckSheet> weak = weak_from_this();
    Dispatch::after(0.05, [weak] {
        if (auto self = weak.lock(); self && self->retain)
            self->show();
    });
}

// Returns true for each key it knows, even if the action could do nothing, so that the view does
// not handle it as well. Digits become zero-based: "2" asks for suggestion 1.
bool SpellCheckSheet::key(const std::string& k) {
    if (k == "1" || k == "2" || k == "3")
        replace(static_cast<std::size_t>(k[0] - '1'));
    else if (k == "n")
        move(1);
    else if (k == "p")
        move(-1);
    else if (k == "i")
        ignore();
    else if (k == "a")
        accept();
    else if (k == "\r")
        finish();
    else
        return false;
    return true;
}

void SpellCheckSheet::move(int delta) {
    // Worked out as a signed number, so stepping back from 0 gives -1 and not a huge index.
    const auto next = static_cast<std::int64_t>(index) + delta;
    if (next >= static_cast<std::int64_t>(problems.size())) {
        speaker().answer("Last word. Press Return to finish.", true);
        return;
    }
    if (next < 0) {
        speaker().answer("First word.", true);
        return;
    }
    index = static_cast<std::size_t>(next);
    show();
}

// Drops only this occurrence; the same misspelling elsewhere in the entry still comes up.
void SpellCheckSheet::ignore() {
    if (index >= problems.size())
        return;
    speaker().answer("Skipped.", true);
    problems.erase(problems.begin() + static_cast<std::ptrdiff_t>(index));
    goOn();
}

void SpellCheckSheet::accept() {
    auto owner = editor.lock();
    if (index >= problems.size() || !owner)
        return;
    // A copy, because the erasing below destroys the problem it comes from.
    const std::string word = problems[index].word;
    // The word is accepted in memory even when saving fails, so its problems are removed in both
    // cases and only the spoken answer differs.
    if (owner->checker->addPersonal(word))
        speaker().answer(word + " added to your words.", true);
    else
        speaker().answer(word + " will be accepted for now, but it could not be saved for next time." +
                             (owner->checker->personalProblem() ? " " + *owner->checker->personalProblem()
                                                                : std::string()),
                         true);
    const std::string lower = Unicode::lower(word);
    // Compared in lower case, so accepting "Orca" also clears "orca" and "ORCA" from the rest of
    // the list.
    std::erase_if(problems, [&](const SpellChecker::Problem& p) { return Unicode::lower(p.word) == lower; });
    goOn();
}

// n counts from zero. On a number with no suggestion, or when the editor refuses the change, the
// list and index stay as they are and the user can choose again.
void SpellCheckSheet::replace(std::size_t n) {
    auto owner = editor.lock();
    if (index >= problems.size() || !owner)
        return;
    const SpellChecker::Problem problem = problems[index];
    if (n >= problem.suggestions.size()) {
        speaker().answer("There is no suggestion number " + std::to_string(n + 1) + ".", true);
        return;
    }
    // A capital at the start is carried over: "Libary" with the suggestion "library" becomes
    // "Library".
    const std::string replacement = SpellChecker::matchCase(problem.suggestions[n], problem.word);
    if (!owner->replace(problem.range, problem.word, replacement)) {
        Audio::shared().play("wrong");
        speaker().answer(problem.word + " could not be replaced here. Press N for the next word.", true);
        return;
    }
    Audio::shared().play("correct");
    problems.erase(problems.begin() + static_cast<std::ptrdiff_t>(index));
    // The remaining ranges were measured before this change, so later ones must move with the
    // text. Putting "library" for "libary" at 10 gives a shift of 1, and a problem at 30 moves to
    // 31; a shorter word shifts them back. Lengths are in UTF-16 units, as QString and the ranges
    // count them.
    const std::int64_t shift = QString::fromStdString(replacement).size() - problem.range.length;
    for (auto& p : problems)
        if (p.range.location > problem.range.location)
            p.range.location += shift;
    speaker().answer("Replaced " + problem.word + " with " + replacement + ".", true);
    goOn();
}

void SpellCheckSheet::goOn() {
    if (problems.empty()) {
        finish();
        return;
    }
    // What was said of this word comes before the next word is selected in
    // the editor, which the screen reader reads at once ("market selected").
    speaker().sayGathered();
    // Removing a word brings the next one to the same index, so index moves only when the end was
    // removed: with 3 problems at index 2, one removal leaves index 1. The empty list was handled
    // above, so the subtraction cannot wrap.
    index = std::min(index, problems.size() - 1);
    showSoon();
}

// Every way out ends here: Return, Escape, the Finish button, the close button and an emptied
// list. A second call, or one before begin(), finds no sheet or retain and does nothing.
void SpellCheckSheet::finish() {
    if (!sheet || !retain)
        return;
    // Holds the object until this method returns, since resetting retain may drop the last other
    // reference.
    auto keep = retain;
    if (auto owner = editor.lock(); owner && owner->text)
        owner->text->setExtraSelections({});
    sheet->hide();
    // Deferred, because this often runs inside a key press or click of one of the dialog's own
    // children, which must outlive its handler.
    sheet->deleteLater();
    sheet = nullptr;
    speaker().answer("Spell check finished.", true);
    if (auto owner = editor.lock()) {
        if (owner->window && owner->text) {
            WordsUI::activate(owner->window);
            owner->window->makeFirstResponder(owner->text);
        }
        owner->readCurrentLine();
    }
    retain.reset();
}
