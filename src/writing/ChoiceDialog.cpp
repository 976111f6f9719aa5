/*
 * Asks a question in a dialog built from a list of button titles and an optional text field, then
 * hands the chosen index and the typed text to one callback. Button clicks, Return in the field
 * and reject() all end in answer(), where answered_ lets only the first one through. The dialog
 * deletes itself once closed, so answer() takes what it needs out of the members before closing.
 */
#include "writing/ChoiceDialog.h"

#include "speech/Speaker.h"
#include "ui/ClosureButton.h"
#include "ui/TabbedButtons.h"
#include "ui/Theme.h"
#include "ui/WordsUI.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

ChoiceDialog::ChoiceDialog(QWidget* parent, Options options, Then then)
    : QDialog(parent)
    , options_(std::move(options))
    , then_(std::move(then)) {
    setWindowTitle(QString::fromStdString(options_.message));
    setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(QString::fromStdString(options_.message));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    auto* message = new QLabel(QString::fromStdString(options_.message), this);
    message->setFont(Theme::boldBodyFont());
    message->setWordWrap(true);
    message->setMinimumWidth(420);
    column->addWidget(message);
    if (!options_.informative.empty()) {
        auto* informative = new QLabel(QString::fromStdString(options_.informative), this);
        informative->setFont(Theme::bodyFont());
        informative->setWordWrap(true);
        column->addWidget(informative);
    }
    if (options_.fieldName) {
        field_ = new QLineEdit(this);
        field_->setAccessibleName(QString::fromStdString(*options_.fieldName));
        field_->setFont(Theme::bodyFont());
        field_->setMinimumWidth(260);
        column->addWidget(field_);
        connect(field_, &QLineEdit::returnPressed, this, [this] { answer(options_.defaultButton); });
        WordsUI::echoTyping(field_);
    }
    auto* tabbed = new TabbedButtons(this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (std::size_t i = 0; i < options_.buttons.size(); ++i) {
        auto* button = new ClosureButton(
            options_.buttons[i], [this, i] { answer(i); }, this);
        // With a field, no button is default or auto-default, so Return in the field answers
        // through returnPressed alone and QDialog does not click a button for the same key.
        button->setAutoDefault(!field_);
        tabbed->watch(button);
        row->addWidget(button);
        buttons_.push_back(button);
    }
    if (options_.defaultButton < buttons_.size())
        buttons_[options_.defaultButton]->setDefault(!field_);
    column->addLayout(row);

    if (field_) {
        field_->setFocus(Qt::OtherFocusReason);
    } else if (options_.defaultButton < buttons_.size()) {
        buttons_[options_.defaultButton]->setFocus(Qt::OtherFocusReason);
        tabbed->setCurrent(buttons_[options_.defaultButton]);
    }
}

void ChoiceDialog::answer(std::size_t button) {
    if (answered_)
        return;
    answered_ = true;
    const std::string text = field_ ? field_->text().toStdString() : std::string();
    // Moved to a local because done() closes a dialog marked WA_DeleteOnClose; the callback runs
    // last and must not depend on the members any more.
    auto then = std::move(then_);
    done(button == options_.escapeButton ? QDialog::Rejected : QDialog::Accepted);
    if (QWidget* owner = parentWidget())
        WordsUI::activate(owner->window());
    if (then)
        then(button, text);
}

// QDialog comes here for Escape and for closing the window, so both give the callback an answer
// instead of ending without one.
void ChoiceDialog::reject() {
    answer(options_.escapeButton);
}
