#pragma once

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

// A spoken question sheet of the writing tools with any number of answers and,
// when asked for, a one-line field: window-modal on its parent, Return answers
// the default button, Escape and the close button the escape answer. Moving
// between the buttons with Tab says the one reached. The answer comes once.
class ChoiceDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        std::string message;
        std::string informative = {};
        std::vector<std::string> buttons;
        std::size_t defaultButton = 0;
        std::size_t escapeButton = 0;
        std::optional<std::string> fieldName = {}; // a text field, with this accessible name
    };
    // The chosen button's index and the field's text.
    using Then = std::function<void(std::size_t button, const std::string& text)>;

    ChoiceDialog(QWidget* parent, Options options, Then then);

    QLineEdit* field() const { return field_; }
    const std::vector<QPushButton*>& buttons() const { return buttons_; }
    void answer(std::size_t button);

protected:
    void reject() override;

private:
    Options options_;
    Then then_;
    QLineEdit* field_ = nullptr;
    std::vector<QPushButton*> buttons_;
    bool answered_ = false;
};
