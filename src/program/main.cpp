#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/HelpText.h"
#include "app/TarveloApplication.h"
#include "data/C.h"
#include "data/WordData.h"
#include "platform/Http.h"
#include "platform/RecordingAudioBackend.h"
#include "platform/desktop/QtDesktopActions.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "selftest/SelfTest.h"
#include "speech/Audio.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"
#include "update/AppUpdate.h"
#include "update/Feedback.h"
#include "writing/SpellCheckRun.h"

#include <QApplication>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <linux/close_range.h>
#include <optional>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

bool has(const std::vector<std::string>& args, const std::string& option) {
    return std::find(args.begin(), args.end(), option) != args.end();
}

const char* word(bool value) {
    return value ? "true" : "false";
}

int checkUpdates() {
    const AppUpdate::CheckResult result = AppUpdate::check(C::appVersion);
    std::cout << "manifest  : " << AppUpdate::manifestURL() << '\n'
              << "verified  : " << word(result.info.has_value()) << '\n'
              << "available : " << word(result.available) << '\n'
              << "message   : " << result.message << std::endl;
    return result.info ? 0 : 1;
}

// The file, a pipe or a device up to limit bytes; none when it cannot be
// opened or read (a folder opens but cannot be read). tooLarge tells a file
// that goes on past the limit.
std::optional<std::string> readUpTo(const std::string& path, std::size_t limit, bool& tooLarge) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    tooLarge = false;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > limit) {
            tooLarge = true;
            break;
        }
    }
    close(fd);
    return bytes;
}

int verifyManifest(const std::string& path) {
    // No more than the update check takes from the update host.
    bool tooLarge = false;
    const auto contents = readUpTo(path, static_cast<std::size_t>(AppUpdate::envelopeLimit), tooLarge);
    if (!contents) {
        std::cout << "unreadable" << std::endl;
        return 2;
    }
    if (tooLarge) {
        std::cout << "too large: an envelope is at most " << AppUpdate::envelopeLimit << " bytes"
                  << std::endl;
        return 2;
    }
    const std::string& bytes = *contents;
    const auto keys = AppUpdate::trustedKeysB64();
    const AppUpdate::CheckResult first = AppUpdate::evaluate(bytes, "0.0.0", keys);
    const AppUpdate::CheckResult running = AppUpdate::evaluate(bytes, C::appVersion, keys);
    std::cout << "  signature verifies : " << word(first.info.has_value()) << '\n'
              << "  0.0.0 is offered   : " << word(first.available) << "  (" << first.message << ")\n"
              << "  " << C::appVersion << " is not      : " << word(!running.available) << std::endl;
    return first.info && first.available && !running.available ? 0 : 1;
}

// The new copy after an update: started in this process's place once
// everything of the old one has been saved and closed, so it never finds the
// old copy still running.
void relaunchIfUpdated() {
    const auto program = AppUpdate::takeRelaunch();
    if (!program)
        return;
    std::cout.flush();
    // Nothing of this run's open files and sockets goes over to the new copy.
    syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    char* const argv[] = {const_cast<char*>(program->c_str()), nullptr};
    execv(program->c_str(), argv);
    std::perror(("Tarvelo: could not start the updated program " + *program).c_str());
}

// How long background work may still take once the goodbye has ended. A
// transfer sees the cancel within a second, a spell check at its next word.
constexpr int backgroundGraceMs = 1500;

// The goodbye has ended: background work is told to stop and gets a moment to
// do so. True when nothing is left running.
bool endBackgroundWork() {
    Http::cancelAll();
    Feedback::stopSending();
    SpellCheckRun::stopAll();
    return QThreadPool::globalInstance()->waitForDone(backgroundGraceMs);
}

int runApplication(int argc, char** argv) {
    // The longest step before the first word; it runs while the toolkit starts.
    platform::desktop::preloadSoundLibrary();
    TarveloApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvelo"));
    QApplication::setOrganizationName(QStringLiteral("Tarvelo"));
    // Closing the window asks for the goodbye instead of ending the loop.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::DesktopActions::install(std::make_shared<platform::QtDesktopActions>());
    auto* delegate = new AppDelegate;
    if (!delegate->applicationDidFinishLaunching())
        return 0; // another copy runs and came to the front
    const int code = app.exec();
    const bool settled = endBackgroundWork();
    delegate->tearDown();
    // The sound device closes while the main queue still exists: a sound that
    // ends during the exit must not call back into objects already gone.
    Audio::shared().use(std::make_shared<platform::RecordingAudioBackend>());
    App::shared().milestoneTimer.reset();
    delete App::shared().window.data();
    // The data folder is let go here, after the last save.
    delete delegate;
    if (!settled) {
        // The application object would wait for the pool for as long as the
        // work runs; everything is saved, so the program leaves without it.
        std::fprintf(stderr, "Tarvelo: background work was still running at the exit; left without it.\n");
        std::cout.flush();
        relaunchIfUpdated();
        std::_Exit(code);
    }
    return code;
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
        WordData::shared().ensureLoaded();
        std::cout << HelpText::dump() << std::flush;
        return 0;
    }
    if (has(arguments, "--check-updates"))
        return checkUpdates();
    if (auto it = std::find(arguments.begin(), arguments.end(), "--verify-manifest");
        it != arguments.end() && std::next(it) != arguments.end())
        return verifyManifest(*std::next(it));

    const int code = runApplication(argc, argv);
    relaunchIfUpdated();
    return code;
}
