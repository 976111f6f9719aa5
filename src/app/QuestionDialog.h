#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QPushButton;

// The spoken yes-or-no question, as a window-modal sheet on the window in
// front, with an optional longer text under the question. Return answers the
// focused button (the first one at the start), Escape and the close button
// answer the second; the answer comes once.
class QuestionDialog : public QDialog {
    Q_OBJECT
public:
    QuestionDialog(QWidget* parent, const std::string& question, const std::string& yes,
                   const std::string& no, std::function<void(bool)> then, const std::string& detail = {});

    QPushButton* yesButton() const { return yes_; }
    QPushButton* noButton() const { return no_; }
    // The sentence said when the sheet opens: the question, the detail and both answers.
    static std::string spoken(const std::string& question, const std::string& yes, const std::string& no,
                              const std::string& detail = {});

    // Answers as if the button were pressed.
    void answer(bool yes);

protected:
    void reject() override;

private:
    QPushButton* yes_ = nullptr;
    QPushButton* no_ = nullptr;
    std::function<void(bool)> then_;
    bool answered_ = false;
};
