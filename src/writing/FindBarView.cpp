/*
 * Lays out a find field with its buttons and reports what the user asks for through onFind and
 * onClose; it does no searching itself. Both callbacks may be unset, and are tested at each use.
 */
#include "writing/FindBarView.h"

#include "ui/ClosureButton.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

FindBarView::FindBarView(QWidget* parent)
    : QWidget(parent)
    , label_(new ThemedLabel(ThemedLabel::Role::bold, QStringLiteral("Find:")))
    , field_(new QLineEdit) {
    field_->setAccessibleName(QStringLiteral("Find"));
    // The filter sees Return before the field does.
    field_->installEventFilter(this);
    label_->setBuddy(field_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(label_);
    row->addWidget(field_, 1);
    for (auto [title, forward] : {std::pair{"Previous", false}, std::pair{"Next", true}}) {
        // The direction is copied into each button's closure, because the loop variable is gone by
        // the time it is pressed.
        auto* button = new ClosureButton(title, [this, forward = forward] {
            if (onFind)
                onFind(forward);
        });
        // Inside a dialog, an auto-default button could be pressed by Return typed elsewhere.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    auto* done = new ClosureButton("Done", [this] {
        if (onClose)
            onClose();
    });
    done->setAutoDefault(false);
    row->addWidget(done);
    restyle();
}

void FindBarView::restyle() {
    // The constructor made this label a ThemedLabel, so the cast holds.
    static_cast<ThemedLabel*>(label_)->restyle();
    field_->setFont(Theme::bodyFont());
    for (auto* button : findChildren<ClosureButton*>())
        button->restyle();
}

bool FindBarView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is left out of the mask because it picks the direction.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (onFind)
                onFind(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
