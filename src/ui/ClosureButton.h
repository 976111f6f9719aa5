#pragma once

#include <QPushButton>
#include <functional>
#include <string>

// A push button that runs a stored action. Return and Enter press it while it
// has the focus, as Space does: on a Linux desktop, and under Orca, the focused
// button is the one Return presses, wherever it sits.
class ClosureButton : public QPushButton {
    Q_OBJECT
public:
    ClosureButton(const std::string& title, std::function<void()> action, QWidget* parent = nullptr);

    std::function<void()> handler = [] {};

    void run();
    // The body font of the current text size; colours and the focus ring are the application's.
    void restyle();

    // Return or keypad Enter with no modifier but the keypad's own.
    static bool isPlainReturn(const QKeyEvent& event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
