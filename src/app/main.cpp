#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/HelpText.h"
#include "app/KeyMap.h"
#include "data/WordData.h"
#include "platform/RecordingAudioBackend.h"
#include "platform/desktop/QtDesktopActions.h"
#include "selftest/SelfTest.h"
#include "speech/Audio.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

bool has(const std::vector<std::string>& args, const std::string& option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

int notAvailable(const std::string& option) {
    std::cout << "The " << option << " mode is not available in this build." << std::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);

    if (has(arguments, "--selftest"))
        return SelfTest().run();
    if (has(arguments, "--dump-keys")) {
        for (const auto& line : KeyMap::dump())
            std::cout << line << '\n';
        std::cout.flush();
        return 0;
    }
    if (has(arguments, "--dump-help")) {
        WordData::shared().loadSmall();
        std::cout << HelpText::dump() << std::flush;
        return 0;
    }
    if (has(arguments, "--check-updates"))
        return notAvailable("--check-updates");
    if (auto it = std::find(arguments.begin(), arguments.end(), "--verify-manifest");
        it != arguments.end() && std::next(it) != arguments.end())
        return notAvailable("--verify-manifest");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvelo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvelo"));
    // Closing the window asks for the goodbye instead of ending the loop.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::DesktopActions::install(std::make_shared<platform::QtDesktopActions>());
    auto* delegate = new AppDelegate;
    if (!delegate->applicationDidFinishLaunching())
        return 0; // another copy runs and came to the front
    const int code = app.exec();
    // The sound device closes while the main queue still exists: a sound that
    // ends during the exit must not call back into objects already gone.
    Audio::shared().use(std::make_shared<platform::RecordingAudioBackend>());
    App::shared().milestoneTimer.reset();
    delete App::shared().window.data();
    delete delegate;
    return code;
}
