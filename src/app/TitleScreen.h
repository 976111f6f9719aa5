#pragma once

#include "ui/Screen.h"

#include <QPointer>
#include <functional>
#include <optional>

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
    static constexpr const char* logo = "tv_welcome_logo";
    // How long the title waits for a logo of the given length.
    static double seconds(double logoLength);

    // The launch says the name and starts the logo as soon as the logo is
    // read, before there is a window; the first title screen then shows the
    // name without saying it again, and ends as long after that as it would
    // have after its own.
    static void sayAtLaunch();
    // When the launch said it (monotonic seconds), until a title screen takes it.
    static std::optional<double> saidAtLaunch;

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
