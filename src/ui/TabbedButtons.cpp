#include "ui/TabbedButtons.h"

#include "speech/Speaker.h"

#include <QFocusEvent>
#include <QPushButton>

void TabbedButtons::watch(QPushButton* button) {
    button->installEventFilter(this);
}

bool TabbedButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (auto* button = qobject_cast<QPushButton*>(watched);
            button && button != current_ &&
            (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            current_ = button;
            Speaker::shared().focus(button->text().toStdString() + ", button", true);
        }
    }
    return QObject::eventFilter(watched, event);
}
