/*
 * Draws a plain background with faint letters drifting upwards over it. setAnimating() fills the
 * letters and starts a timer; each tick moves them by the time passed and asks for a repaint of
 * the places that changed, and paintEvent() fills those and draws the letters from cached pixmaps.
 * Each letter keeps its measured box and its image, so moving it costs no new text drawing.
 */
#include "ui/BackgroundView.h"

#include "platform/Uptime.h"
#include "ui/RegionPaint.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <random>

namespace {
std::mt19937& generator() {
    static std::mt19937 g{std::random_device{}()};
    return g;
}
} // namespace

BackgroundView::BackgroundView(QWidget* parent)
    : QWidget(parent)
    , palette_(Theme::palette("default"))
    , last_(platform::uptime()) {
    setAutoFillBackground(false);
    // It fills every pixel it repaints, so nothing beneath it is painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// An empty or reversed range returns its lower end, as the standard distribution requires the
// bounds in order.
double BackgroundView::uniform(double low, double high) {
    if (high <= low)
        return low;
    return std::uniform_real_distribution<double>(low, high)(generator());
}

void BackgroundView::setPalette(const Palette& palette) {
    palette_ = palette;
    // The colour is baked into the images, so they are dropped and redrawn when next painted. The
    // measured boxes do not depend on colour and stay.
    for (auto& l : letters)
        l.image = QPixmap();
    update();
}

void BackgroundView::setAnimating(bool on) {
    if (on == animating_)
        return;
    animating_ = on;
    if (on)
        start();
    else
        stop();
}

bool BackgroundView::timerRunning() const {
    return timer_ && timer_->isActive();
}

void BackgroundView::start() {
    letters.clear();
    // Before the first layout the size may be zero; at least 1 keeps a real range to draw from.
    const double w = std::max(static_cast<double>(width()), 1.0);
    const double h = std::max(static_cast<double>(height()), 1.0);
    for (int i = 0; i < 28; ++i) {
        Letter l;
        // The cast gives 0 to 25, and the remainder keeps a draw rounded up to exactly 26 within A
        // to Z.
        l.ch = std::string(1, static_cast<char>('A' + static_cast<int>(uniform(0, 26)) % 26));
        l.x = uniform(0, w);
        l.y = uniform(0, h);
        l.size = uniform(18, 42);
        l.alpha = uniform(10, 22) / 255.0;
        l.vx = uniform(-6, 6);
        l.vy = -uniform(10, 24);
        letters.push_back(l);
    }
    // Restarts the clock, so the time spent stopped does not become one great jump at the first
    // tick.
    last_ = platform::uptime();
    if (!timer_) {
        timer_ = new QTimer(this);
        timer_->setInterval(50);
        connect(timer_, &QTimer::timeout, this, &BackgroundView::tick);
    }
    timer_->start();
}

void BackgroundView::stop() {
    if (timer_)
        timer_->stop();
    letters.clear();
    update();
}

void BackgroundView::tick() {
    const double now = platform::uptime();
    const double dt = now - last_;
    last_ = now;
    step(dt);
}

namespace {

// The whole pixel a letter is drawn at.
QPoint pixelOf(const BackgroundView::Letter& l) {
    // Measuring and drawing share this rounding, so a letter and its rectangle cannot drift apart
    // by a pixel.
    return {static_cast<int>(std::lround(l.x)), static_cast<int>(std::lround(l.y))};
}

QFont letterFont(const BackgroundView::Letter& l) {
    return Theme::systemFont(static_cast<int>(l.size), true);
}

} // namespace

// The box is stored relative to the letter's position, so it is measured once and only shifted
// afterwards.
QRect BackgroundView::letterRect(Letter& l) const {
    if (l.ink.isEmpty()) {
        const QFontMetrics metrics(letterFont(l));
        // The glyph's own box from the baseline, one pixel wider all round for smoothing.
        l.ink = metrics.boundingRect(QString::fromStdString(l.ch))
                    .translated(0, metrics.ascent())
                    .adjusted(-2, -2, 2, 2);
    }
    return l.ink.translated(pixelOf(l));
}

QRegion BackgroundView::step(double dt) {
    const double w = std::max(static_cast<double>(width()), 1.0);
    // Only letters that moved onto another pixel are repainted, each as one
    // rectangle over its old and new place, never the whole window.
    QRegion dirty;
    for (auto& l : letters) {
        const QRect before = letterRect(l);
        l.x += dt * l.vx;
        l.y += dt * l.vy;
        if (l.y < -50) {
            l.y = height() + 20;
            l.x = uniform(0, w);
        }
        // A move from 10.2 to 10.4 rounds to the same pixel and repaints nothing. A letter sent
        // back to the bottom has two places far apart; they stay separate, as one rectangle around
        // both would span the whole height.
        if (const QRect after = letterRect(l); after != before)
            dirty += after.intersects(before) ? QRegion(after.united(before)) : QRegion(after) + before;
    }
    update(dirty);
    return dirty;
}

const QPixmap& BackgroundView::imageOf(Letter& l) {
    const qreal ratio = devicePixelRatioF();
    // An image is made again only after a palette change or on a screen with another pixel ratio.
    if (!l.image.isNull() && l.image.devicePixelRatio() == ratio)
        return l.image;
    const QRect area = letterRect(l);
    // Sized in device pixels: a box of 20 by 30 at ratio 2 needs 40 by 60.
    QPixmap image(area.size() * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor c = palette_.dim;
    c.setAlphaF(static_cast<float>(std::min(1.0, l.alpha * 2)));
    painter.setPen(c);
    painter.setFont(letterFont(l));
    // Placed by its top-left corner, inside the margin of its rectangle.
    const QPoint inside = pixelOf(l) - area.topLeft();
    painter.drawText(QPointF(inside.x(), inside.y() + painter.fontMetrics().ascent()),
                     QString::fromStdString(l.ch));
    // The painter has to let go of the pixmap before it is moved away.
    painter.end();
    l.image = std::move(image);
    return l.image;
}

void BackgroundView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion& region = event->region();
    // Comes before the letters and covers the whole region, since the widget promises Qt opaque
    // painting.
    fillRegion(painter, region, palette_.bg);
    for (auto& l : letters) {
        const QRect area = letterRect(l);
        if (region.intersects(area))
            painter.drawPixmap(area.topLeft(), imageOf(l));
    }
}
