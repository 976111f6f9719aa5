#include "writing/ChoiceDialog.h"

#include "speech/Speaker.h"
#include "ui/ClosureButton.h"
#include "ui/Theme.h"
#include "writing/WordsUI.h"

#include <QEvent>
#include <QFocusEvent>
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

    const Palette p = Theme::current();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, p.bg);
    pal.setColor(QPalette::WindowText, p.text);
    pal.setColor(QPalette::Base, p.input);
    pal.setColor(QPalette::Text, p.text);
    pal.setColor(QPalette::Highlight, p.highlight);
    pal.setColor(QPalette::HighlightedText, p.bg);
    setPalette(pal);
    setAutoFillBackground(true);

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
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (std::size_t i = 0; i < options_.buttons.size(); ++i) {
        auto* button = new ClosureButton(
            options_.buttons[i], [this, i] { answer(i); }, this);
        button->setAutoDefault(!field_);
        button->installEventFilter(this);
        row->addWidget(button);
        buttons_.push_back(button);
    }
    if (options_.defaultButton < buttons_.size())
        buttons_[options_.defaultButton]->setDefault(!field_);
    column->addLayout(row);

    if (field_) {
        field_->setFocus(Qt::OtherFocusReason);
    } else if (options_.defaultButton < buttons_.size()) {
        focused_ = buttons_[options_.defaultButton];
        focused_->setFocus(Qt::OtherFocusReason);
    }
}

void ChoiceDialog::answer(std::size_t button) {
    if (answered_)
        return;
    answered_ = true;
    const std::string text = field_ ? field_->text().toStdString() : std::string();
    auto then = std::move(then_);
    done(button == options_.escapeButton ? QDialog::Rejected : QDialog::Accepted);
    if (QWidget* owner = parentWidget())
        WordsUI::activate(owner->window());
    if (then)
        then(button, text);
}

void ChoiceDialog::reject() {
    answer(options_.escapeButton);
}

bool ChoiceDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The first button is said with the question; only a move to another one is news.
        if (auto* button = qobject_cast<QPushButton*>(watched);
            button && button != focused_ &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            focused_ = button;
            Speaker::shared().focus(button->text().toStdString() + ", button", true);
        }
    }
    return QDialog::eventFilter(watched, event);
}
