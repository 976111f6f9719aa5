#include "ui/ClosureButton.h"

#include "ui/Theme.h"

#include <QKeyEvent>

ClosureButton::ClosureButton(const std::string& title, std::function<void()> action, QWidget* parent)
    : QPushButton(QString::fromStdString(title), parent) {
    if (action)
        handler = std::move(action);
    connect(this, &QPushButton::clicked, this, &ClosureButton::run);
    restyle();
}

void ClosureButton::restyle() {
    // Colours, border and focus ring come from the application's style, as for every button.
    setFont(Theme::bodyFont());
}

void ClosureButton::run() {
    // The action may take the button away with its screen.
    auto action = handler;
    action();
}

bool ClosureButton::isPlainReturn(const QKeyEvent& event) {
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void ClosureButton::keyPressEvent(QKeyEvent* event) {
    // A plain push button passes Return on to its window, which would press
    // another button (the window's default) than the one the user is on.
    if (isPlainReturn(*event)) {
        event->accept();
        if (isEnabled())
            click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
