#pragma once

class QAbstractItemView;
class QComboBox;
class QPlainTextEdit;
class QProgressBar;
class QString;
class QWidget;

// How our own widgets appear on the accessibility bus: the list table as a
// list of pressable rows named by their labels, the status line as a status
// bar named "Status" whose text is its value, and decorations not at all.
namespace Accessibility {

// Installs our interfaces; safe to call any number of times.
void install();
// Describes one of our widgets our way, also when Qt described it while it
// was being built; call at the end of its constructor.
void adopt(QWidget* widget);
// Keeps a widget (a decoration) away from assistive technology.
void hide(QWidget* widget);
bool isHidden(const QWidget* widget);
// Gives another list of ours (the dictionary's results) the same form: rows
// named by their text, described by their hint, pressable. Pressing a row
// makes it current and emits the view's activated(). Call after setModel().
void pressableRows(QAbstractItemView* view);
// The view's rows were replaced: rows handed out before are forgotten.
void rowsReset(QAbstractItemView* view);
// A progress bar read out as a count ("3 of 10") instead of its raw steps,
// and never announced by itself as it moves.
void setProgressText(QProgressBar* bar, const QString& text);
// A read-only text that is one message (an alert's, a prompt's): assistive
// technology reads it by paragraph, not by the lines it is drawn in, so the
// screen reader says the whole of it when it takes focus.
void readAsMessage(QPlainTextEdit* view);
// Says the value a drop-down list takes when the user changes it while the
// screen reader is the output: Orca 43 says nothing then (Qt 6.4 renames the
// box, which Orca takes as redundant, and offers no selection to read).
void saysChoices(QComboBox* box);

} // namespace Accessibility
