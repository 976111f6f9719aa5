#include "ui/ClosureButton.h"

#include "ui/Theme.h"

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
