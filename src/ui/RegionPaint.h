#pragma once

#include <QPainter>
#include <QPixmap>
#include <QRegion>

// Copies the parts of a widget's drawn image that `region` covers, one
// rectangle at a time. One copy clipped to a scattered region is a fill of
// many rows, which Qt hands to its thread pool: at twenty frames a second
// that waking costs more than the copying.
inline void copyDrawn(QPainter& painter, const QPixmap& image, const QRegion& region) {
    const qreal ratio = image.devicePixelRatio();
    for (const QRect& r : region)
        painter.drawPixmap(QRectF(r), image, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

// A transparent image of `size` logical pixels at `ratio`, drawn by `draw`
// once, to be copied from while nothing in it changes.
template <typename Draw>
QPixmap drawnImage(const QSize& size, qreal ratio, Draw draw) {
    QPixmap image(size * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        draw(painter);
    }
    return image;
}

// Fills the rectangles of `region`, each on its own, for the same reason.
inline void fillRegion(QPainter& painter, const QRegion& region, const QColor& color) {
    for (const QRect& r : region)
        painter.fillRect(r, color);
}
