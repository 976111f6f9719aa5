#pragma once

#include <QObject>

class QPushButton;

// Says the button of a sheet that Tab (or Shift+Tab) moved to. The button
// that has the keys when the sheet opens is said with its question, so only
// a move to another one is news. The screen reader reads buttons itself, so
// this speaks with the system voice only.
class TabbedButtons : public QObject {
    Q_OBJECT
public:
    explicit TabbedButtons(QObject* parent)
        : QObject(parent) {}

    void watch(QPushButton* button);
    // The button that has the keys now, said already.
    void setCurrent(QPushButton* button) { current_ = button; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* current_ = nullptr;
};
