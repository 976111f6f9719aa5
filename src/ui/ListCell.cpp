#include "ui/ListCell.h"

#include "ui/Theme.h"

#include <QAbstractItemView>
#include <QHash>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>
#include <cmath>
#include <memory>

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

// Rows are repainted far more often than their labels change (the drifting
// letters behind the list pass under them many times a second), so a label is
// laid out once for its text, font and width and drawn from that afterwards.
struct LaidOut {
    QTextLayout layout;
    qreal width = 0;
    qreal height = 0;
};

const LaidOut& laidOut(const QString& text, const QFont& font, qreal width) {
    static QHash<QString, std::shared_ptr<LaidOut>> cache;
    if (auto it = cache.constFind(text);
        it != cache.constEnd() && (*it)->width == width && (*it)->layout.font() == font)
        return **it;
    if (cache.size() >= 1024)
        cache.clear();
    auto entry = std::make_shared<LaidOut>();
    entry->width = width;
    entry->layout.setText(text);
    entry->layout.setFont(font);
    // Otherwise the shaped glyphs are dropped after laying out and shaped again at every draw.
    entry->layout.setCacheEnabled(true);
    entry->height = layoutText(entry->layout, width);
    return **cache.insert(text, std::move(entry));
}

int viewWidth(const QStyleOptionViewItem& option) {
    if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

} // namespace

void ListCell::dress(QListView* view) {
    view->setItemDelegate(new ListCell(view));
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(true);
    view->setResizeMode(QListView::Adjust);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setTextElideMode(Qt::ElideNone);
    view->setFrameShape(QFrame::NoFrame);
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
    view->setFocusPolicy(Qt::StrongFocus);
}

Qt::ItemFlags ListCell::rowFlags(const QModelIndex& index) {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

ListCell::ListCell(QObject* parent)
    : QStyledItemDelegate(parent) {}

int ListCell::rowHeight(const QString& text, bool gap, int width) {
    const qreal textHeight =
        laidOut(text.isEmpty() ? QStringLiteral(" ") : text, Theme::bodyFont(), width - 2 * sideInset).height;
    return static_cast<int>(std::ceil(textHeight)) + (gap ? gapInset : topInset) + bottomInset + rowSpacing;
}

QSize ListCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = viewWidth(option);
    return {width, rowHeight(index.data(Qt::DisplayRole).toString(), index.data(GapRole).toBool(), width)};
}

void ListCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // A row cut by the edge of the list is drawn as far as it shows: left
    // blank, it would be an empty band to someone reading at a large size.
    const QRect row = option.rect.adjusted(0, 0, 0, -rowSpacing);
    const Palette palette = Theme::current();
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        const bool focused = option.widget && option.widget->window()->focusWidget() == option.widget;
        ThemedRowView::drawSelection(*painter, row, palette, focused);
    }
    const bool gap = index.data(GapRole).toBool();
    const QString text = index.data(Qt::DisplayRole).toString();
    const QTextLayout& layout = laidOut(text, Theme::bodyFont(), row.width() - 2 * sideInset).layout;
    painter->setPen(selected ? palette.bg : palette.text);
    layout.draw(painter, QPointF(row.left() + sideInset, row.top() + (gap ? gapInset : topInset)));
    painter->restore();
}

namespace ThemedRowView {

namespace {

void drawSelectionNow(QPainter& painter, const QRect& row, const Palette& palette, bool focused) {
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

} // namespace

void drawSelection(QPainter& painter, const QRect& row, const Palette& palette, bool focused) {
    // Smoothing a rounded box is costly and the selected row is repainted
    // often (the drifting letters pass behind it): it is drawn once per size
    // and look, and copied afterwards.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    if (painter.transform().type() > QTransform::TxTranslate) {
        drawSelectionNow(painter, row, palette, focused);
        return;
    }
    const QString key = QStringLiteral("%1x%2@%3 %4 %5 %6")
                            .arg(row.width())
                            .arg(row.height())
                            .arg(ratio)
                            .arg(palette.highlight.rgba())
                            .arg(palette.text.rgba())
                            .arg(focused);
    static QHash<QString, QPixmap> drawn;
    auto it = drawn.constFind(key);
    if (it == drawn.constEnd()) {
        if (drawn.size() >= 16)
            drawn.clear();
        QPixmap image(row.size() * ratio);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter onImage(&image);
        onImage.setRenderHints(painter.renderHints());
        drawSelectionNow(onImage, QRect(QPoint(0, 0), row.size()), palette, focused);
        onImage.end();
        it = drawn.insert(key, image);
    }
    painter.drawPixmap(row.topLeft(), *it);
}

} // namespace ThemedRowView
