/*
 * Takes typed answers and keeps unwanted input out of them. An ordinary key press first meets the
 * paste check, then the screen's onKey, and only a verdict of insert lets it go on to cancel
 * handling and at last to Qt's own editing. A change of the text then comes back through
 * textDidChange(), which cuts it to length and reports it, unless setText() made the change.
 * Refused pastes and drops share one answer, a beep and a spoken sentence. Colours and border are
 * read from the current theme by restyle(), which has to be called again when the theme changes.
 */
#include "ui/TypingSurface.h"

#include "speech/Audio.h"
#include "speech/CharacterNames.h"
#include "speech/Speaker.h"
#include "ui/Graphemes.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollArea>

TypingSurface::TypingSurface(const QString& label, QWidget* parent)
    : QPlainTextEdit(parent) {
    setAccessibleName(label);
    setObjectName(QStringLiteral("TypingSurface"));
    setUndoRedoEnabled(false);
    setTabChangesFocus(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No prediction or automatic capitals: the letters typed are the answer.
    setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhNoTextHandles);
    document()->setDocumentMargin(6);
    setViewportMargins(2, 0, 2, 0);
    setCursorWidth(2);
    resize(400, 40);
    connect(this, &QPlainTextEdit::textChanged, this, &TypingSurface::textDidChange);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &TypingSurface::keepInView);
    restyle();
}

std::string TypingSurface::text() const {
    return toPlainText().toStdString();
}

void TypingSurface::setText(const std::string& text) {
    const QString value = QString::fromStdString(text);
    // setPlainText() emits textChanged at once, and the flag makes textDidChange() return early.
    // Text set by the program is therefore neither cut to maxLength nor reported through
    // onTextChanged.
    settingText_ = true;
    setPlainText(value);
    settingText_ = false;
    moveCursor(QTextCursor::End);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, value);
        QAccessible::updateAccessibility(&changed);
        QAccessibleTextCursorEvent caret(this, textCursor().position());
        QAccessible::updateAccessibility(&caret);
    }
}

void TypingSurface::insertText(const std::string& text) {
    insertPlainText(QString::fromStdString(text));
}

KeyVerdict TypingSurface::backspace() {
    // What goes: the selection, or the character before the caret.
    QTextCursor cursor = textCursor();
    // textCursor() hands out a copy, so stretching it over the previous character leaves the
    // visible caret and selection alone. At the start of the text nothing gets selected, and the
    // verdict is ignore.
    if (!cursor.hasSelection())
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    const std::string deleted = cursor.selectedText().toStdString();
    if (deleted.empty())
        return KeyVerdict::ignore;
    Audio::shared().play("letter_delete");
    if (CharacterNames::characters(deleted).size() == 1)
        Speaker::shared().echo(deleted);
    return KeyVerdict::insert;
}

void TypingSurface::restyle() {
    const Palette p = Theme::current();
    setFont(Theme::boldBodyFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Text, p.text);
    pal.setColor(QPalette::Base, p.input);
    pal.setColor(QPalette::Highlight, p.highlight);
    pal.setColor(QPalette::HighlightedText, p.bg);
    setPalette(pal);
    updateBorder();
}

void TypingSurface::updateBorder(std::optional<bool> focused) {
    const bool isFocused = focused.value_or(hasFocus());
    borderWidth_ = isFocused ? 3 : 2;
    const Palette p = Theme::current();
    // The width fills %1 and the five colours fill %2 to %6, so their order must follow the
    // placeholders: border, background, text, selection background, selected text.
    setStyleSheet(
        QStringLiteral("QPlainTextEdit#TypingSurface { border: %1px solid %2; border-radius: 3px; "
                       "background-color: %3; color: %4; selection-background-color: %5; "
                       "selection-color: %6; }")
            .arg(borderWidth_)
            .arg(p.highlight.name(), p.input.name(), p.text.name(), p.highlight.name(), p.bg.name()));
}

void TypingSurface::keyPressEvent(QKeyEvent* event) {
    const KeyPress press = KeyPress::from(*event);
    if (press.event.type == platform::KeyEvent::Type::flagsChanged) {
        if (onFlags)
            onFlags(press.event);
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    // Paste is the Edit menu's, as on the other editions: the screen never
    // sees it, so a screen that drops unknown keys cannot make it silent.
    if (event->matches(QKeySequence::Paste)) {
        event->accept();
        if (allowsPaste)
            paste();
        else
            refusePaste();
        return;
    }
    if (onKey) {
        // Without an onKey handler a key goes on as if the verdict were insert. Any other verdict
        // ends here with the event accepted, so that Qt does not pass the key on to the parent
        // widget.
        const KeyVerdict verdict = onKey(press);
        if (verdict != KeyVerdict::insert) {
            event->accept();
            return;
        }
    }
    if (press.isCancel()) {
        if (onCancel)
            onCancel();
        event->accept();
        return;
    }
    // Reached only when the screen left the key to the field. Accepting it without calling the
    // base class keeps typed line breaks and tab characters out of the text.
    if (press.isReturn() || press.isTab()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TypingSurface::keyReleaseEvent(QKeyEvent* event) {
    const KeyPress press = KeyPress::from(*event);
    if (press.event.type == platform::KeyEvent::Type::flagsChanged && onFlags)
        onFlags(press.event);
    QPlainTextEdit::keyReleaseEvent(event);
}

bool TypingSurface::focusNextPrevChild(bool) {
    // Tab belongs to the screen's key handling, never to focus moves.
    return false;
}

bool TypingSurface::canInsertFromMimeData(const QMimeData* source) const {
    // Drops are let through to insertFromMimeData, so a refused one is still explained.
    return QPlainTextEdit::canInsertFromMimeData(source);
}

void TypingSurface::insertFromMimeData(const QMimeData* source) {
    if (!allowsPaste) {
        refusePaste();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TypingSurface::dropEvent(QDropEvent* event) {
    if (!allowsPaste) {
        event->ignore();
        refusePaste();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void TypingSurface::refusePaste() {
    QApplication::beep();
    Speaker::shared().answer(pasteRefusal);
}

void TypingSurface::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    updateBorder(true);
}

void TypingSurface::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    updateBorder(false);
}

void TypingSurface::keepInView() {
    // At the large text sizes a board can be taller than the window; what is
    // typed must not land in a part of the body scrolled out of sight.
    if (!hasFocus())
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w);
            area && area->widget() && area->widget()->isAncestorOf(this)) {
            // The whole field, not only the caret, so its border shows where typing goes.
            const QRect r(mapTo(area->widget(), QPoint(0, 0)), size());
            // Bottom first, then top: when the field is taller than the visible part, the second
            // call wins and the top edge stays in view.
            area->ensureVisible(r.left(), r.top() + r.height(), 0, 0);
            area->ensureVisible(r.left(), r.top(), 0, 0);
            return;
        }
}

void TypingSurface::textDidChange() {
    if (settingText_)
        return;
    const QString current = toPlainText();
    // A negative maxLength means no limit. With a limit of 5, a sixth character cuts the text back
    // to its first five, wherever the new one was put in, and the caret goes to the end.
    if (maxLength >= 0 && Graphemes::count(current) > maxLength) {
        const QString kept = Graphemes::prefix(current, static_cast<qsizetype>(maxLength));
        // Blocked signals keep this correction from calling textDidChange() again. The blocker
        // ends with the if block, and onTextChanged below then gets the shortened text, once.
        const QSignalBlocker block(this);
        setPlainText(kept);
        moveCursor(QTextCursor::End);
    }
    if (onTextChanged)
        onTextChanged(text());
}
