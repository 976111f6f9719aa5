#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
class ReadOnlyTextView;

// The updater's alert: a title, the message in a read-only text view that
// has the focus (so the keyboard and the screen reader read it line by line),
// and its buttons. Return on a button presses that button; Return in the
// message chooses the first button; Escape chooses the last. The choice is
// reported once, by index.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    UpdateDialog(QWidget* parent, const std::string& title, const std::string& text,
                 const std::vector<std::string>& buttons, std::function<void(int)> done);

    ReadOnlyTextView* textView() const { return text_; }
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    // Answers as if that button were pressed.
    void choose(int index);

    // The one dialog open now, for the tests; none when there is none.
    static UpdateDialog* current();

protected:
    void reject() override;

private:
    ReadOnlyTextView* text_ = nullptr;
    std::vector<QPushButton*> buttons_;
    std::function<void(int)> done_;
    bool chosen_ = false;
};
