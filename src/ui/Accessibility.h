#pragma once

class QWidget;
class ListTable;

// How our own widgets appear on the accessibility bus: the list table as a
// list of pressable rows named by their labels, the status line as a status
// bar named "Status" whose text is its value, and decorations not at all.
namespace Accessibility {

// Installs our interfaces; safe to call any number of times.
void install();
// Keeps a widget (a decoration) away from assistive technology.
void hide(QWidget* widget);
bool isHidden(const QWidget* widget);
// The table's rows were replaced: rows handed out before are forgotten.
void rowsReset(ListTable* table);

} // namespace Accessibility
