/*
 * Builds a two-button question whose answer arrives through a callback. Button clicks and reject()
 * all lead to answer(), which accepts the first call, closes the dialog and only then runs the
 * callback. The dialog deletes itself on closing, so callers must not keep a plain pointer to it.
 */
#include "app/QuestionDialog.h"

#include "speech/Speaker.h"
#include "ui/TabbedButtons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QuestionDialog::QuestionDialog(QWidget* parent, const std::string& question, const std::string& yes,
                               const std::string& no, std::function<void(bool)> then,
                               const std::string& detail)
    : QDialog(parent)
    , then_(std::move(then)) {
    setWindowTitle(QString::fromStdString(question));
    // Without a parent there is no window to block, so the whole application is blocked instead.
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* label = new QLabel(QString::fromStdString(question), this);
    label->setWordWrap(true);
    // The user's own text size: the question may be read by eye as well as by ear.
    label->setFont(Theme::bodyFont());
    label->setMinimumWidth(420);
    yes_ = new QPushButton(QString::fromStdString(yes), this);
    no_ = new QPushButton(QString::fromStdString(no), this);
    auto* tabbed = new TabbedButtons(this);
    for (QPushButton* button : {yes_, no_}) {
        button->setFont(Theme::bodyFont());
        // Lets Return press whichever button has the focus, not just the default one.
        button->setAutoDefault(true);
        tabbed->watch(button);
    }
    yes_->setDefault(true);
    connect(yes_, &QPushButton::clicked, this, [this] { answer(true); });
    connect(no_, &QPushButton::clicked, this, [this] { answer(false); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(yes_);
    buttons->addWidget(no_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(16);
    column->addWidget(label);
    if (!detail.empty()) {
        auto* more = new QLabel(QString::fromStdString(detail), this);
        more->setWordWrap(true);
        more->setFont(Theme::bodyFont());
        more->setMinimumWidth(420);
        column->addWidget(more);
        // No description repeating it: Orca reads a dialog's labels with its name when the focus
        // enters it, and the same text as the description was read a second time.
    }
    column->addLayout(buttons);
    setAccessibleName(QString::fromStdString(question));
    yes_->setFocus(Qt::OtherFocusReason);
    tabbed->setCurrent(yes_);
}

// With "Quit?", "Yes", "No" and no detail this gives "Quit? Yes or No."
std::string QuestionDialog::spoken(const std::string& question, const std::string& yes, const std::string& no,
                                   const std::string& detail) {
    return question + " " + (detail.empty() ? std::string() : detail + " ") + yes + " or " + no + ".";
}

void QuestionDialog::answer(bool yes) {
    if (answered_)
        return;
    // Set before closing, so a further call made during done() is ignored.
    answered_ = true;
    // Moved to a local first, so the callback does not depend on the dialog, which done() may send
    // for deletion.
    auto then = std::move(then_);
    done(yes ? QDialog::Accepted : QDialog::Rejected);
    if (then)
        then(yes);
}

// Escape and the close button arrive here, so dismissing the question still gives the caller an
// answer.
void QuestionDialog::reject() {
    answer(false);
}
