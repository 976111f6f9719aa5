/*
 * Watches focus events on registered widgets and speaks the new place when Tab or Shift+Tab moved
 * there. current_ follows focus by other means too, silently, so that the next move is compared
 * with the right place.
 */
#include "ui/TabbedButtons.h"

#include "speech/Speaker.h"

#include <QFocusEvent>
#include <QPushButton>

void TabbedButtons::watch(QPushButton* button) {
    // Read when focus arrives, so a renamed button is said correctly; "&Save" becomes "Save,
    // button".
    watch(button, [button] { return button->text().remove(QLatin1Char('&')).toStdString() + ", button"; });
}

void TabbedButtons::watch(QWidget* place, std::function<std::string()> words) {
    // Watching a place again replaces its words without a second connection.
    if (!words_.contains(place))
        connect(place, &QObject::destroyed, this, [this, place] {
            words_.erase(place);
            if (current_ == place)
                current_ = nullptr;
        });
    words_[place] = std::move(words);
    place->installEventFilter(this);
}

bool TabbedButtons::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool moved = watched != current_;
        current_ = watched;
        const auto it = words_.find(watched);
        if (moved && it != words_.end() && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
            Speaker::shared().focus(it->second(), true);
    }
    return QObject::eventFilter(watched, event);
}
