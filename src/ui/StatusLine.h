#pragma once

#include "ui/ThemedLabel.h"

// The window's status line: the last text the program spoke, two lines at
// most, the rest cut off with an ellipsis, so a long text never makes the
// window grow. Assistive technology finds it as the status bar "Status" and
// is told each time its text changes, for braille users; announcements for the
// screen reader appear inside it.
class StatusLine : public ThemedLabel {
    Q_OBJECT
public:
    static constexpr int maxLines = 2;

    explicit StatusLine(QWidget* parent = nullptr);

    void setStatus(const QString& text);
    // The lines as drawn at the current width, the last one elided when cut.
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintLabel(QPainter& painter) override;

private:
    QStringList linesAt(int width) const;
};
