#pragma once

#include "ui/Screen.h"

#include <QPointer>
#include <functional>

class ThemedLabel;

// The first screen of every start: the logo sound, the spoken name and the
// name typed out letter by letter. Return, Space, Escape, Enter, the Skip
// button or the end of the logo ends it, once.
class TitleScreen : public Screen {
public:
    explicit TitleScreen(std::function<void()> done);
    ~TitleScreen() override;

    std::function<void()> done;
    bool finished = false;
    QPointer<ThemedLabel> label;

    static constexpr const char* name = "TARVELO";
    // How long the title waits for a logo of the given length.
    static double seconds(double logoLength);

    void finish();

    QWidget* firstResponder() override;
    void didAppear() override;
    void cancel() override;
    void appWillQuit() override;

protected:
    QWidget* makeView() override;

private:
    QPointer<QWidget> skip_;
};
