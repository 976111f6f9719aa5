// The yardstick of the idle benchmark: a bare Qt window that only moves 28
// faint letters upward at 20 frames a second and repaints each letter's old
// and new rectangle, as the main menu's background does behind its column.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>
#include <array>

namespace {

// Moves a fixed set of letters from one timer and repaints just the places they leave and reach.
// The constructor gives each letter a random glyph, place, size and speed, then starts the timer.
// Each tick changes the positions and marks areas dirty, and paintEvent later draws from the same
// array. Both rely on rectOf covering the whole drawn glyph.
struct Letter {
    QChar ch;
    double x = 0, y = 0, vx = 0, vy = 0;
    int size = 0;
};

class Letters : public QWidget {
public:
    Letters() {
        setWindowTitle(QStringLiteral("Letters"));
        // Qt no longer clears the background, so paintEvent has to fill the exposed area itself or
        // old letters would stay visible.
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(900, 680);
        auto* random = QRandomGenerator::global();
        for (Letter& l : letters_) {
            l.ch = QChar(u'A' + random->bounded(26));
            l.x = random->bounded(900.0);
            l.y = random->bounded(680.0);
            l.size = 18 + random->bounded(25);
            l.vx = random->bounded(12.0) - 6;
            l.vy = -(10 + random->bounded(14.0));
        }
        connect(&timer_, &QTimer::timeout, this, [this] {
            for (Letter& l : letters_) {
                const QRect before = rectOf(l);
                // Speeds are in pixels per second and 0.05 is the 50 ms tick, so vy = -20 lifts a
                // letter by one pixel.
                l.x += 0.05 * l.vx;
                l.y += 0.05 * l.vy;
                if (l.y < -50)
                    l.y = height() + 20;
                update(before.united(rectOf(l)));
            }
        });
        timer_.start(50);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(30, 30, 36));
        for (const Letter& l : letters_) {
            if (!event->region().intersects(rectOf(l)))
                continue;
            QFont font;
            font.setPixelSize(l.size);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(QColor(200, 200, 210, 40));
            painter.drawText(QPointF(l.x, l.y + l.size), QString(l.ch));
        }
    }

private:
    static QRect rectOf(const Letter& l) {
        // The margin leaves room for glyph overhang and the fractions cut off by the casts; size
        // 18 gives a 24 by 28 box.
        return QRect(static_cast<int>(l.x) - 2, static_cast<int>(l.y) - 2, l.size + 6, l.size + 10);
    }
    std::array<Letter, 28> letters_;
    QTimer timer_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Letters window;
    window.show();
    return app.exec();
}
