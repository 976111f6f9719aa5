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
    const Palette p = Theme::current();
    setFont(Theme::bodyFont());
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 2px solid %3; "
                                 "border-radius: 4px; padding: 4px 14px; }"
                                 "QPushButton:focus { border: 3px solid %4; }"
                                 "QPushButton:pressed { background-color: %4; color: %5; }")
                      .arg(p.input.name(), p.text.name(), p.dim.name(), p.highlight.name(), p.bg.name()));
}

void ClosureButton::run() {
    // The action may take the button away with its screen.
    auto action = handler;
    action();
}
