#include "update/UpdateDialog.h"

#include "ui/Accessibility.h"
#include "ui/ReadOnlyTextView.h"
#include "ui/TabbedButtons.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<UpdateDialog> shown;
}

UpdateDialog::UpdateDialog(QWidget* parent, const std::string& title, const std::string& text,
                           const std::vector<std::string>& buttons, std::function<void(int)> done)
    : QDialog(parent)
    , done_(std::move(done)) {
    const QString heading = QString::fromStdString(title);
    setWindowTitle(heading);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(heading);

    auto* label = new QLabel(heading, this);
    label->setWordWrap(true);
    label->setFont(Theme::boldBodyFont());

    text_ = new ReadOnlyTextView(this);
    // The heading above says the title: the message goes on from there, so it
    // is not read twice.
    QString message = QString::fromStdString(text);
    if (message.startsWith(heading) && message.size() > heading.size())
        message = message.mid(heading.size()).trimmed();
    text_->setPlainText(message);
    text_->setReadOnly(true);
    // A caret to move by line and word: how the keyboard and the screen reader read it.
    text_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    text_->setFont(Theme::panelFont());
    // Named for what it is: the dialog already carries the title.
    text_->setAccessibleName(QStringLiteral("Message"));
    Accessibility::readAsMessage(text_);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setMinimumSize(440, 160);
    text_->onReturn = [this] { choose(0); };
    text_->onEscape = [this] { choose(static_cast<int>(buttons_.size()) - 1); };

    // The message is said as the dialog opens; moving on from it is said as it goes.
    auto* tabbed = new TabbedButtons(this);
    tabbed->watch(text_, [] { return std::string("Message, text"); });
    tabbed->setCurrent(text_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(buttons[i]), this);
        button->setFont(Theme::bodyFont());
        // Return presses the focused button ("Not now" must never install); the
        // first one answers Return only while no button has the focus.
        button->setAutoDefault(true);
        tabbed->watch(button);
        const int index = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
        row->addWidget(button);
        buttons_.push_back(button);
    }
    if (!buttons_.empty())
        buttons_.front()->setDefault(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(label);
    column->addWidget(text_);
    column->addLayout(row);
    text_->setFocus(Qt::OtherFocusReason);
    shown = this;
}

UpdateDialog* UpdateDialog::current() {
    return shown.data();
}

void UpdateDialog::choose(int index) {
    if (chosen_ || index < 0)
        return;
    chosen_ = true;
    auto done = std::move(done_);
    QDialog::done(index == 0 ? QDialog::Accepted : QDialog::Rejected);
    if (done)
        done(index);
}

void UpdateDialog::reject() {
    // Escape and the window's close button: the last button, as on any alert.
    choose(static_cast<int>(buttons_.size()) - 1);
}
