#include "ui/ListCell.h"

#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace {

// Word wrap that still breaks a word too long for the row, so nothing is cut off.
QTextOption wrapping() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

qreal layoutText(QTextLayout& layout, qreal width) {
    layout.setTextOption(wrapping());
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int viewWidth(const QStyleOptionViewItem& option) {
    if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

ListCell::ListCell(QObject* parent)
    : QStyledItemDelegate(parent) {}

int ListCell::rowHeight(const QString& text, bool gap, int width) {
    QTextLayout layout(text.isEmpty() ? QStringLiteral(" ") : text, Theme::bodyFont());
    const qreal textHeight = layoutText(layout, width - 2 * sideInset);
    return static_cast<int>(std::ceil(textHeight)) + (gap ? gapInset : topInset) + bottomInset + rowSpacing;
}

QSize ListCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = viewWidth(option);
    return {width, rowHeight(index.data(Qt::DisplayRole).toString(), index.data(GapRole).toBool(), width)};
}

void ListCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Palette palette = Theme::current();
    // A row cut by the edge of the list is drawn as far as it shows: left
    // blank, it would be an empty band to someone reading at a large size.
    const QRect row = option.rect.adjusted(0, 0, 0, -rowSpacing);
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        const bool focused = option.widget && option.widget->window()->focusWidget() == option.widget;
        ThemedRowView::drawSelection(*painter, row, palette, focused);
    }
    const bool gap = index.data(GapRole).toBool();
    const QString text = index.data(Qt::DisplayRole).toString();
    QTextLayout layout(text, Theme::bodyFont());
    layoutText(layout, row.width() - 2 * sideInset);
    painter->setPen(selected ? palette.bg : palette.text);
    layout.draw(painter, QPointF(row.left() + sideInset, row.top() + (gap ? gapInset : topInset)));
    painter->restore();
}

namespace ThemedRowView {

void drawSelection(QPainter& painter, const QRect& row, const Palette& palette, bool focused) {
    const QRectF box = QRectF(row).adjusted(2, 1, -2, -1);
    QPainterPath path;
    path.addRoundedRect(box, 4, 4);
    painter.fillPath(path, palette.highlight);
    QPen pen(palette.text);
    if (focused) {
        pen.setWidthF(2);
    } else {
        pen.setWidthF(1);
        pen.setDashPattern({4, 3});
        pen.setDashOffset(0);
    }
    painter.setPen(pen);
    painter.drawPath(path);
}

} // namespace ThemedRowView
