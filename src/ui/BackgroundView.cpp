#include "ui/BackgroundView.h"

#include "platform/Uptime.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>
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
}

double BackgroundView::uniform(double low, double high) {
    if (high <= low)
        return low;
    return std::uniform_real_distribution<double>(low, high)(generator());
}

void BackgroundView::setPalette(const Palette& palette) {
    palette_ = palette;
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
    const double w = std::max(static_cast<double>(width()), 1.0);
    const double h = std::max(static_cast<double>(height()), 1.0);
    for (int i = 0; i < 28; ++i) {
        Letter l;
        l.ch = std::string(1, static_cast<char>('A' + static_cast<int>(uniform(0, 26)) % 26));
        l.x = uniform(0, w);
        l.y = uniform(0, h);
        l.size = uniform(18, 42);
        l.alpha = uniform(10, 22) / 255.0;
        l.vx = uniform(-6, 6);
        l.vy = -uniform(10, 24);
        letters.push_back(l);
    }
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
// Where a letter is drawn, generously, so repainting it leaves no trace.
QRect letterRect(const BackgroundView::Letter& l) {
    return QRectF(l.x - 2, l.y - 2, l.size * 1.3 + 4, l.size * 1.5 + 4).toAlignedRect();
}
} // namespace

void BackgroundView::step(double dt) {
    const double w = std::max(static_cast<double>(width()), 1.0);
    // Only the letters' old and new places are repainted, not the whole window.
    QRegion dirty;
    for (auto& l : letters) {
        dirty += letterRect(l);
        l.x += dt * l.vx;
        l.y += dt * l.vy;
        if (l.y < -50) {
            l.y = height() + 20;
            l.x = uniform(0, w);
        }
        dirty += letterRect(l);
    }
    update(dirty);
}

void BackgroundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette_.bg);
    if (letters.empty())
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& l : letters) {
        QColor c = palette_.dim;
        c.setAlphaF(static_cast<float>(std::min(1.0, l.alpha * 2)));
        painter.setPen(c);
        painter.setFont(Theme::systemFont(static_cast<int>(l.size), true));
        const QFontMetricsF metrics(painter.font());
        // Letters are placed by their top-left corner.
        painter.drawText(QPointF(l.x, l.y + metrics.ascent()), QString::fromStdString(l.ch));
    }
}
