/*
 * Wraps the status text to at most two lines, measures the label from them and paints them.
 * linesAt() does the wrapping for both the height and the drawing, so the space asked for follows
 * the same rules as the text shown. setStatus() is the way in: it refreshes layout and paint, then
 * tells assistive technology.
 */
#include "ui/StatusLine.h"

#include "platform/desktop/A11yAnnouncer.h"
#include "ui/Accessibility.h"

#include <QAccessible>
#include <QPainter>
#include <QTextLayout>

StatusLine::StatusLine(QWidget* parent)
    : ThemedLabel(Role::footer, {}, parent) {
    setAccessibleName(QStringLiteral("Status"));
    // Announcements for the screen reader appear in the window's status line.
    A11yAnnouncer::adopt(this);
    Accessibility::adopt(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void StatusLine::setStatus(const QString& text) {
    const QString before = this->text();
    setText(text);
    updateGeometry();
    update();
    // Setting the same text again is not reported as a change.
    if (before == text)
        return;
    // The change carries the old and the new text, so a braille display
    // showing the status line follows it.
    QAccessibleTextUpdateEvent changed(this, 0, before, text);
    QAccessible::updateAccessibility(&changed);
}

QStringList StatusLine::linesAt(int width) const {
    const QString content = text();
    if (content.isEmpty() || width <= 0)
        return {};
    QTextLayout layout(content, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line has no extent until it gets a width, so this must come before textLength() is
        // read.
        line.setLineWidth(width);
        // With maxLines at 2 this holds once one line is stored. simplified() turns line breaks in
        // the remainder into spaces, so it fits on a single row.
        if (lines.size() == maxLines - 1) {
            // The last line we show takes everything left, cut to fit.
            const QString rest = content.mid(line.textStart()).simplified();
            const QFontMetrics metrics(font());
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << content.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList StatusLine::visibleLines() const {
    return linesAt(contentsRect().width());
}

int StatusLine::heightForWidth(int width) const {
    const QFontMetrics metrics(font());
    // Empty text still counts as one line, so the label keeps its height. With a line spacing of
    // 20, two lines need 42 pixels.
    const int lines = std::max<qsizetype>(1, linesAt(width).size());
    return lines * metrics.lineSpacing() + 2;
}

QSize StatusLine::sizeHint() const {
    // Before the first layout the width may be 0, so a stand-by width of 600 is used for the
    // estimate.
    return {200, heightForWidth(width() > 0 ? width() : 600)};
}

QSize StatusLine::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {50, metrics.lineSpacing() + 2};
}

void StatusLine::paintLabel(QPainter& painter) {
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    // drawText() takes the baseline, not the top edge, hence the ascent; the extra 1 is half of
    // the 2 pixels heightForWidth() adds.
    int y = contentsRect().top() + metrics.ascent() + 1;
    for (const QString& line : visibleLines()) {
        painter.drawText(contentsRect().left(), y, line);
        y += metrics.lineSpacing();
    }
}
