/*
 * Carries out the find commands of the journal editor, reaching the text, the find bar and the
 * window through the host afresh on each call and doing nothing when a needed one is missing.
 * Opening the bar fixes the place where typed searches begin; typing then moves the selection
 * silently, while stepping starts from the current selection and speaks the line it lands on. Both
 * go round the ends of the text when nothing is found ahead.
 */
#include "writing/JournalFindPanel.h"

#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/JournalTextView.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"
#include "writing/FindBarView.h"
#include "writing/JournalEditorHost.h"

#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

Speaker& speaker() {
    return Speaker::shared();
}

} // namespace

void JournalFindPanel::show() {
    FindBarView* bar = editor_.editorFindBar();
    MainWindow* window = editor_.editorWindow();
    if (!bar || !window)
        return;
    // Only a hidden bar sets the start. Asking for Find again while the bar is open keeps the
    // first place, not the match now selected.
    if (bar->isHidden()) {
        JournalTextView* text = editor_.editorText();
        start_ = text ? text->textCursor().selectionStart() : 0;
    }
    bar->show();
    window->makeFirstResponder(bar->field());
    bar->field()->selectAll();
    speaker().help("Find. Type the text to find, then press Return. " + KeyMap::sayKey("Control+G") +
                       " finds the next match, Escape closes.",
                   true);
}

void JournalFindPanel::asTyped() {
    JournalTextView* text = editor_.editorText();
    FindBarView* bar = editor_.editorFindBar();
    if (!text || !bar)
        return;
    const QString wanted = bar->field()->text();
    QTextCursor from(text->document());
    // The text may have become shorter since the bar opened. The count includes the closing
    // paragraph mark, so "cat" counts 4 and its last valid position is 3.
    from.setPosition(std::min(start_, text->document()->characterCount() - 1));
    // Clearing the field puts the caret back where the search began.
    if (wanted.isEmpty()) {
        text->setTextCursor(from);
        return;
    }
    QTextCursor found = text->document()->find(wanted, from);
    if (found.isNull())
        found = text->document()->find(wanted, QTextCursor(text->document()));
    if (!found.isNull()) {
        text->setTextCursor(found);
        text->ensureCursorVisible();
    }
}

void JournalFindPanel::useSelection() {
    JournalTextView* text = editor_.editorText();
    FindBarView* bar = editor_.editorFindBar();
    if (!text || !bar)
        return;
    const QString selected = text->textCursor().selectedText();
    if (selected.isEmpty()) {
        speaker().answer("Select some text first.", true);
        return;
    }
    bar->field()->setText(selected);
    speaker().answer("Find " + selected.toStdString() + ".", true);
}

void JournalFindPanel::next(bool forward) {
    JournalTextView* text = editor_.editorText();
    FindBarView* bar = editor_.editorFindBar();
    if (!text || !bar)
        return;
    const QString wanted = bar->field()->text();
    if (wanted.isEmpty()) {
        show();
        return;
    }
    const QTextDocument::FindFlags flags = forward ? QTextDocument::FindFlags() : QTextDocument::FindBackward;
    // Qt searches past the cursor's selection in the chosen direction, so the match already
    // selected is not found again at once.
    QTextCursor found = text->document()->find(wanted, text->textCursor(), flags);
    bool wrapped = false;
    // The second search covers the whole text, so a sole match is found again and read with "From
    // the top." or "From the bottom."
    if (found.isNull()) {
        QTextCursor from(text->document());
        from.movePosition(forward ? QTextCursor::Start : QTextCursor::End);
        found = text->document()->find(wanted, from, flags);
        wrapped = true;
    }
    if (found.isNull()) {
        Audio::shared().play("wrong");
        speaker().answer(wanted.toStdString() + " not found.", true);
        return;
    }
    text->setTextCursor(found);
    text->ensureCursorVisible();
    const std::string line = found.block().text().toStdString();
    std::string sentence = wrapped ? (forward ? "From the top. " : "From the bottom. ") : "";
    sentence += "Line " + std::to_string(found.blockNumber() + 1) + ": " + line;
    speaker().answer(sentence, true);
}

bool JournalFindPanel::close() {
    FindBarView* bar = editor_.editorFindBar();
    if (!bar || bar->isHidden())
        return false;
    bar->hide();
    // Hiding the bar takes its field away, so the keyboard goes back to the text.
    if (MainWindow* window = editor_.editorWindow())
        window->makeFirstResponder(editor_.editorText());
    speaker().answer("Find closed.", true);
    return true;
}
