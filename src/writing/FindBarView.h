#pragma once

#include <QWidget>
#include <functional>

class ClosureButton;
class QLabel;
class QLineEdit;

// The journal editor's find bar: a field for the text to find and buttons to
// find the next or previous match and to close the bar. Return in the field
// finds the next match, Shift+Return the previous one.
class FindBarView : public QWidget {
    Q_OBJECT
public:
    explicit FindBarView(QWidget* parent = nullptr);

    std::function<void(bool forward)> onFind;
    std::function<void()> onClose;

    QLineEdit* field() const { return field_; }
    void restyle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label_;
    QLineEdit* field_;
};
