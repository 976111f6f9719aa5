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
    // The body font of the current text size; colours and the focus ring are the application's.
    void restyle();
};
