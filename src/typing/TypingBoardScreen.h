#pragma once

#include "ui/KeyPress.h"
#include "ui/Screen.h"

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class BoardView;
class QTimer;

// The base of the typing screens: the typing board as the body, the answer
// field as the focus, an optional repeating tick, and an action kept for the
// next time the screen is on top again (results that fell due under a help
// page). A typing screen is busy from its start until its run ends.
class TypingBoardScreen : public Screen {
public:
    TypingBoardScreen(std::string title, const std::string& surfaceLabel);
    ~TypingBoardScreen() override;

    QPointer<BoardView> board;
    std::unique_ptr<QTimer> timer;
    std::function<void()> pendingOnReturn;

    // What the screen makes of a key in the answer field.
    virtual KeyVerdict key(const KeyPress& press);
    virtual void textChanged(const std::string& text);

    bool isTop() const;
    // Runs the action now when the screen is on top (or has no window), else when it is next shown.
    void whenOnTop(std::function<void()> action);
    void startTimer(double interval, std::function<void()> action);
    // The board of a graded task: "<noun> n of total", the text, what is typed right, the next key, the last
    // wrong key.
    void showTask(const std::string& noun, std::int64_t index, std::int64_t total, const std::string& text,
                  const std::string& typed, const std::optional<std::string>& next,
                  const std::optional<std::string>& wrong);
    void stopTimer();

    QWidget* firstResponder() override;
    void applyTheme() override;
    void didClose() override;
    void didAppear() override;

protected:
    QWidget* makeView() override;

private:
    // The answer field's callbacks check this: they may run while the screen is being taken apart.
    std::shared_ptr<bool> life_ = std::make_shared<bool>(true);
};
