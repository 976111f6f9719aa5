#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

struct Palette;

// The look of every window the program shows besides the list: question
// sheets, choosers, Preferences, the menu bar and its menus, tool tips, file
// panels and whatever dialog comes next. It is set on the application, so a
// new dialog takes the scheme's colours, the chosen text size and a focus
// ring as strong as the list's without a line of its own.
//
// Widgets that choose their own font or colours (the main window's labels,
// the typing field) keep them; the rules here never name a label or a plain
// view, so nothing drawn by the main window changes colour under it.
namespace AppStyle {

// Width of the ring around the control that has the keyboard, as around the list.
inline constexpr int focusRing = 3;

// The desktop palette made of a scheme's colours; disabled texts take the
// scheme's dim colour, which still meets the contrast rule.
QPalette palette(const Palette& scheme);
// The rules for controls, menus and tool tips in a scheme, sized for a font of so many pixels.
QString styleSheet(const Palette& scheme, int fontPixels);
// The font of every window and menu that does not choose its own: the panel font.
QFont font();

// Puts the current scheme and text size on the whole application. Cheap when
// nothing changed, so it can run on every restyle.
void apply();

} // namespace AppStyle
