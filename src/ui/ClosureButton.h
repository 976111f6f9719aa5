#pragma once

#include <QPushButton>
#include <functional>
#include <string>

// A push button that runs a stored action.
class ClosureButton : public QPushButton {
    Q_OBJECT
public:
    ClosureButton(const std::string& title, std::function<void()> action, QWidget* parent = nullptr);

    std::function<void()> handler = [] {};

    void run();
    // Fonts and colours from the current theme, with a border that shows focus clearly.
    void restyle();
};
