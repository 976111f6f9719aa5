/*
 * Turns a colour scheme and a font into the application-wide font, palette and style sheet.
 * palette() fills Qt's colour roles and styleSheet() fills the placeholders of one large template,
 * each without touching the application. apply() takes the current scheme and font from the theme,
 * runs both builders and sets only the results that differ from what the application already has.
 * The font comes first because its pixel size also sets the size of the marks and scroll bars in
 * the sheet.
 */
#include "ui/AppStyle.h"

#include "ui/Theme.h"

#include <QApplication>
#include <algorithm>
#include <cmath>

namespace AppStyle {

// Sets the same roles in all three groups, so inactive windows look like the active one and only
// disabled controls differ. A role left out would keep the value of a default QPalette and could
// clash with the scheme.
QPalette palette(const Palette& scheme) {
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        // One choice serves window, field and button texts, so a disabled control dims alike
        // wherever its text is drawn.
        const QColor& text = off ? scheme.dim : scheme.text;
        pal.setColor(group, QPalette::Window, scheme.bg);
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Base, scheme.input);
        pal.setColor(group, QPalette::AlternateBase, scheme.input);
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::Button, scheme.input);
        pal.setColor(group, QPalette::ButtonText, text);
        pal.setColor(group, QPalette::BrightText, scheme.text);
        // A selection in a disabled view falls back to the dim colour. Its text stays the
        // background colour in each group, so it is set off against either fill.
        pal.setColor(group, QPalette::Highlight, off ? scheme.dim : scheme.highlight);
        pal.setColor(group, QPalette::HighlightedText, scheme.bg);
        pal.setColor(group, QPalette::ToolTipBase, scheme.input);
        pal.setColor(group, QPalette::ToolTipText, scheme.text);
        pal.setColor(group, QPalette::PlaceholderText, scheme.dim);
        pal.setColor(group, QPalette::Link, scheme.highlight);
        pal.setColor(group, QPalette::LinkVisited, scheme.highlight);
        // The desktop style draws edges a shade off these; on black that shade is black.
        pal.setColor(group, QPalette::Light, scheme.dim);
        pal.setColor(group, QPalette::Midlight, scheme.dim);
        pal.setColor(group, QPalette::Mid, scheme.dim);
        pal.setColor(group, QPalette::Dark, scheme.dim);
        // The shadow role takes the background, unlike the other edge roles, so it draws no line
        // of its own.
        pal.setColor(group, QPalette::Shadow, scheme.bg);
    }
    return pal;
}

// The sizes have a floor of 14 pixels. A font of 20 gives marks of 16 and scroll bars of 14, since
// 0.6 of it is only 12; a font of 30 gives 24 and 18. A font sized in points reports -1 pixels,
// and the floor covers that too.
QString styleSheet(const Palette& scheme, int fontPixels) {
    // Marks and handles grow with the text, so a box or a slider is found as easily as its label.
    const int mark = std::max(14, static_cast<int>(std::lround(fontPixels * 0.8)));
    const int bar = std::max(14, static_cast<int>(std::lround(fontPixels * 0.6)));
    // The complete border value, such as "3px solid #ffcc00", kept in one string so that each
    // focus rule draws the same ring.
    const QString ring = QString::number(focusRing) + QStringLiteral("px solid ") + scheme.highlight.name();

    // Words starting with @ are placeholders filled in below; units stay in the template, so
    // "@markpx" becomes "16px". Check boxes and sliders carry a transparent border as wide as the
    // ring, so their contents do not move when focus comes. Where two rules weigh the same the
    // later one wins: the QComboBox list rule follows the QDialog one so that a closed-in dialog's
    // drop-down gets the text-coloured border.
    QString sheet = QStringLiteral(R"(
QPushButton, QToolButton {
    background-color: @input; color: @text; border: 2px solid @dim; border-radius: 4px;
    padding: 4px 14px; outline: 0;
}
QToolButton { padding: 3px; }
QPushButton:focus, QToolButton:focus { border: @ring; }
QPushButton:pressed, QToolButton:pressed, QPushButton:checked, QToolButton:checked {
    background-color: @highlight; color: @bg;
}
QPushButton:disabled, QToolButton:disabled { color: @dim; }

QCheckBox, QRadioButton {
    color: @text; spacing: 10px; padding: 2px 6px 2px 2px; outline: 0;
    border: @focusRingpx solid transparent; border-radius: 4px;
}
QCheckBox:focus, QRadioButton:focus { border: @ring; }
QCheckBox:disabled, QRadioButton:disabled { color: @dim; }
QCheckBox::indicator, QRadioButton::indicator {
    width: @markpx; height: @markpx; border: 2px solid @text; background-color: @input;
}
QRadioButton::indicator { border-radius: @halfMarkpx; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: @highlight; }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: @dim; }

QComboBox {
    background-color: @input; color: @text; border: 2px solid @dim; border-radius: 4px;
    padding: 3px 10px;
}
QComboBox:focus { border: @ring; }
QComboBox:disabled { color: @dim; }

QLineEdit, QPlainTextEdit, QTextEdit, QAbstractSpinBox {
    background-color: @input; color: @text; border: 2px solid @dim; border-radius: 3px;
    selection-background-color: @highlight; selection-color: @bg;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QAbstractSpinBox:focus { border: @ring; }
QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled, QAbstractSpinBox:disabled { color: @dim; }
QComboBox QLineEdit, QAbstractSpinBox QLineEdit { border: none; padding: 0; background: transparent; }

QSlider { border: @focusRingpx solid transparent; border-radius: 4px; padding: 4px; }
QSlider:focus { border: @ring; }
QSlider::groove:horizontal { height: 8px; background-color: @input; border: 1px solid @dim; }
QSlider::sub-page:horizontal { background-color: @highlight; }
QSlider::handle:horizontal {
    width: @markpx; margin: -8px 0; background-color: @text; border: 2px solid @highlight; border-radius: 3px;
}

QProgressBar {
    background-color: @input; color: @text; border: 2px solid @dim; border-radius: 3px; text-align: center;
}
QProgressBar::chunk { background-color: @highlight; }

QScrollBar:vertical { background-color: @bg; width: @barpx; border: 1px solid @dim; margin: 0; }
QScrollBar:horizontal { background-color: @bg; height: @barpx; border: 1px solid @dim; margin: 0; }
QScrollBar::handle:vertical { background-color: @dim; min-height: @bar2px; margin: 2px; border-radius: 3px; }
QScrollBar::handle:horizontal { background-color: @dim; min-width: @bar2px; margin: 2px; border-radius: 3px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }

QDialog QAbstractItemView {
    background-color: @input; color: @text; border: 2px solid @dim;
    selection-background-color: @highlight; selection-color: @bg; outline: 0;
}
QDialog QAbstractItemView:focus { border: @ring; }
QComboBox QAbstractItemView {
    background-color: @input; color: @text; border: 2px solid @text;
    selection-background-color: @highlight; selection-color: @bg; outline: 0;
}
QHeaderView::section { background-color: @bg; color: @text; border: 1px solid @dim; padding: 3px 6px; }

QMenuBar { background-color: @bg; color: @text; border-bottom: 2px solid @dim; }
QMenuBar::item {
    background: transparent; color: @text; padding: 4px 8px; border: 2px solid transparent; border-radius: 4px;
}
QMenuBar::item:selected, QMenuBar::item:pressed { background-color: @highlight; color: @bg; border-color: @text; }
QMenu { background-color: @bg; color: @text; border: 2px solid @text; padding: 4px; }
QMenu::item {
    background: transparent; color: @text; padding: 6px 24px 6px @menuIndentpx;
    border: 2px solid transparent; border-radius: 4px;
}
QMenu::item:selected { background-color: @highlight; color: @bg; border-color: @text; }
QMenu::item:disabled { color: @dim; }
QMenu::indicator {
    width: @markpx; height: @markpx; left: 6px; border: 2px solid @text; border-radius: 3px; background: transparent;
}
QMenu::indicator:exclusive { border-radius: @halfMarkpx; }
QMenu::indicator:checked { background-color: @text; }
QMenu::indicator:selected { border-color: @bg; }
QMenu::indicator:checked:selected { background-color: @bg; }
QMenu::separator { height: 2px; background-color: @dim; margin: 6px 10px; }

QToolTip { background-color: @input; color: @text; border: 2px solid @text; padding: 4px; }
)");
    // Longest names first, so "@bar2" is not read as "@bar" followed by "2".
    const std::pair<const char*, QString> values[] = {
        {"@menuIndent", QString::number(mark + 14)},
        {"@focusRing", QString::number(focusRing)},
        {"@highlight", scheme.highlight.name()},
        {"@halfMark", QString::number(mark / 2 + 2)},
        {"@input", scheme.input.name()},
        {"@bar2", QString::number(bar * 2)},
        {"@ring", ring},
        {"@mark", QString::number(mark)},
        {"@text", scheme.text.name()},
        {"@dim", scheme.dim.name()},
        {"@bar", QString::number(bar)},
        {"@bg", scheme.bg.name()},
    };
    // Replaces the names in the order of the table; no value contains an @, so an inserted value
    // is never replaced again. For a mark of 16 the round indicators get a radius of 10, half of
    // 16 plus the 2-pixel border on both sides, and the menu text is indented by 30, past the
    // 6-pixel offset and the 20-pixel indicator.
    for (const auto& [name, value] : values)
        sheet.replace(QLatin1String(name), value);
    return sheet;
}

QFont font() {
    return Theme::panelFont();
}

void apply() {
    // Null before the application object exists, and also in a program that runs without widgets;
    // there is nothing to style then.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    const Palette scheme = Theme::current();
    const QFont wanted = font();
    // Each change repolishes every widget: only what differs is set.
    if (QApplication::font() != wanted)
        QApplication::setFont(wanted);
    // The palette is needed beside the sheet, since it reaches what the sheet has no rule for.
    if (const QPalette pal = palette(scheme); QApplication::palette() != pal)
        QApplication::setPalette(pal);
    // Colours and sizes are all written into the sheet's text, so comparing the strings is enough
    // to notice a new scheme or text size. The size is taken from the wanted font, not from any
    // widget.
    if (const QString sheet = styleSheet(scheme, wanted.pixelSize()); app->styleSheet() != sheet)
        app->setStyleSheet(sheet);
}

} // namespace AppStyle
