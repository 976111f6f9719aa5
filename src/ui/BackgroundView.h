#pragma once

#include "ui/Theme.h"

#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <string>
#include <vector>

class QTimer;

// The window's backdrop: the scheme's background colour and, while moving
// decoration is allowed, 28 faint capital letters drifting slowly upward.
// It is the container the window's column is laid out on, so it lies behind
// everything; it paints and never exposes anything to assistive technology.
class BackgroundView : public QWidget {
    Q_OBJECT
public:
    struct Letter {
        std::string ch;
        double x = 0;
        double y = 0;
        double size = 0;
        double alpha = 0;
        double vx = 0;
        double vy = 0;
        // The letter drawn once, in the palette's colour, and placed at whole
        // pixels: a frame in which no letter crosses a pixel repaints nothing.
        QPixmap image;
        // Where its ink lies, from its top-left pixel; empty until measured.
        QRect ink;
    };

    explicit BackgroundView(QWidget* parent = nullptr);

    const Palette& palette() const { return palette_; }
    void setPalette(const Palette& palette);
    bool animating() const { return animating_; }
    void setAnimating(bool on);

    std::vector<Letter> letters;
    bool timerRunning() const;

    void start();
    void stop();
    void tick();
    // Steps the letters by dt seconds (tick() measures dt itself); gives the
    // part of the view it asked to repaint.
    QRegion step(double dt);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double uniform(double low, double high);
    const QPixmap& imageOf(Letter& letter);
    // Where a letter is drawn, measured once; repainting it there leaves no trace.
    QRect letterRect(Letter& letter) const;

    Palette palette_;
    bool animating_ = false;
    QTimer* timer_ = nullptr;
    double last_ = 0;
};
