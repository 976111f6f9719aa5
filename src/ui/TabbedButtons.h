#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <string>

class QPushButton;
class QWidget;

// Says where Tab (or Shift+Tab) moved the keys to: a button as its title and
// "button", any other place in the words given for it. The place that has
// the keys when a window or sheet opens is said with its opening, so only a
// move to another one is news. The screen reader reads focus itself, so this
// speaks with the system voice only.
class TabbedButtons : public QObject {
    Q_OBJECT
public:
    explicit TabbedButtons(QObject* parent)
        : QObject(parent) {}

    void watch(QPushButton* button);
    void watch(QWidget* place, std::function<std::string()> words);
    // The place that has the keys now, said already.
    void setCurrent(QWidget* place) { current_ = place; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* current_ = nullptr;
    std::map<QObject*, std::function<std::string()>> words_;
};
