#include "update/UpdateUI.h"

#include "app/App.h"
#include "app/AppDelegate.h"
#include "data/C.h"
#include "data/Paths.h"
#include "lookup/Endpoints.h"
#include "platform/Dispatch.h"
#include "platform/PlatformWords.h"
#include "speech/Speaker.h"
#include "ui/MainWindow.h"
#include "update/ProgressDownload.h"
#include "update/UpdateDialog.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace UpdateUI {

namespace {

bool checking = false;
bool checkedAtLaunch = false;
constexpr std::string_view cannotWrite = "The folder Tarvelo is installed in cannot be written to.";
// Seconds between "Installing" and the quit, so the sentence can be heard.
constexpr double quitDelay = 1.5;

std::string str(std::string_view s) {
    return std::string(s);
}

void say(const std::string& text, bool interrupt = true) {
    Speaker::shared().answer(text, interrupt);
}

struct Installed {
    bool ok = false;
    std::string message;
};

// Background queue: unpack, probe and swap.
Installed installArchive(const std::string& archive, const std::string& version, const std::string& prefix) {
    std::string unpacked;
    try {
        unpacked = AppUpdate::unpack(archive, version);
    } catch (const AppUpdate::InstallError& e) {
        return {false, e.what()};
    } catch (const fs::filesystem_error& e) {
        return {false, e.code().message()};
    }
    if (!AppUpdate::canReplace(prefix))
        return {false, std::string(cannotWrite)};
    auto [ok, message] = AppUpdate::replace(prefix, unpacked);
    return {ok, std::move(message)};
}

} // namespace

bool busy() {
    return checking;
}

std::function<void()>& quitAfterInstall() {
    static std::function<void()> quit = [] {
        if (auto* delegate = AppDelegate::shared())
            delegate->applicationShouldTerminate();
    };
    return quit;
}

std::string websiteHost() {
    return Endpoints::hostOf(C::website);
}

std::string offerText(const AppUpdate::Info& info) {
    std::string text = "Tarvelo has an update. Version " + info.version + " is available. You have version " +
                       str(C::appVersion) + ". Choose the Update button to download and install it.";
    if (!info.notes.empty())
        text += "\n\nWhat is new:\n" + info.notes;
    return text;
}

std::string advice(const std::string& message) {
    if (message == AppUpdate::noTrustedKey)
        return message + " Check " + websiteHost() + " for new versions.";
    if (message.find("404") != std::string::npos)
        return "Updates for " + str(PlatformWords::systemName) + " are not published yet. Check " +
               websiteHost() + " for new versions.";
    if (message.rfind("Could not reach", 0) == 0)
        return "Could not reach the update server. Check your internet connection and try again.";
    return message;
}

std::string notInstalledMessage() {
    // Linux has no Applications folder: an installed copy is a folder of its own (make install).
    return "This copy is not installed in a folder of its own, so it cannot replace itself. Download the new "
           "version from " +
           websiteHost() + ".";
}

std::string backgroundNotice(const std::string& version) {
    return "Tarvelo has an update. Version " + version +
           " is available. To install it, open Info and choose Check for Updates.";
}

void checkNow() {
    if (checking) {
        say("Already checking for updates.");
        return;
    }
    // Asking would be in vain: say so at once, without a word to the network.
    if (!AppUpdate::trustsAnyKey()) {
        couldNotCheck(std::string(AppUpdate::noTrustedKey));
        return;
    }
    checking = true;
    say("Checking for a new version.");
    const std::string folder = Paths::dataDir();
    Dispatch::toGlobal([folder] {
        AppUpdate::stampCheck(folder);
        AppUpdate::CheckResult result = AppUpdate::check();
        Dispatch::toMain([result = std::move(result)] {
            checking = false;
            if (result.available && result.info)
                offer(*result.info);
            else if (result.info)
                upToDate();
            else
                couldNotCheck(result.message);
        });
    });
}

void backgroundCheck() {
    // Once per launch, however often the main menu is first reached.
    if (std::exchange(checkedAtLaunch, true))
        return;
    const std::string folder = Paths::dataDir();
    // Whether this copy is an installed one asks the package manager, so that too
    // happens off the main thread; autoCheck stops at once for any other copy.
    Dispatch::toGlobal([folder] {
        AppUpdate::AutoCheck found = AppUpdate::autoCheck(folder, false, AppUpdate::defaultIntervalHours);
        if (!found.available || !found.info)
            return;
        Dispatch::toMain([version = found.info->version] {
            App::shared().mainMenuNotices.push_back(backgroundNotice(version));
        });
    });
}

void forgetBackgroundCheck() {
    checkedAtLaunch = false;
}

void show(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
          std::function<void(int)> done) {
    QWidget* parent = App::shared().window.data();
    auto* dialog = new UpdateDialog(parent, title, text, buttons, std::move(done));
    // The screen reader reads the focused text itself; the system voice needs telling.
    if (!Speaker::shared().isVoiceOver())
        say(text);
    // "Checking for a new version." before the dialog that answers it.
    Speaker::shared().sayGathered();
    // Shown, not opened: opening would make it a sheet of the main window,
    // and it is modal to the whole program, keys included.
    dialog->show();
}

void offer(const AppUpdate::Info& info) {
    show("Tarvelo has an update.", offerText(info), {"Update", "Not now"}, [info](int chosen) {
        if (chosen != 0)
            return;
        if (AppUpdate::isInstalledCopy())
            install(info);
        else
            couldNotCheck(notInstalledMessage());
    });
}

void upToDate() {
    show("Hey, Tarvelo is up to date.",
         "Hey, Tarvelo is up to date. You have version " + str(C::appVersion) + ", which is the newest one.",
         {"OK"}, [](int) {});
}

void couldNotCheck(const std::string& message) {
    show("Tarvelo could not check for updates.", "Tarvelo could not check for updates. " + advice(message),
         {"OK"}, [](int) {});
}

void install(const AppUpdate::Info& info) {
    say("Downloading. This may take a moment.");
    ProgressDownload::start(info, [info](std::optional<std::string> archive, std::string message) {
        if (!archive) {
            say("The download did not finish. " + message);
            return;
        }
        const auto prefix = AppUpdate::runningPrefix();
        if (!prefix) {
            say("The update could not be installed. " + notInstalledMessage());
            return;
        }
        Dispatch::toGlobal([archive = *archive, version = info.version, prefix = *prefix] {
            Installed outcome = installArchive(archive, version, prefix);
            // The archive's private folder has done its work either way.
            std::error_code ec;
            fs::remove_all(fs::path(archive).parent_path(), ec);
            Dispatch::toMain([outcome = std::move(outcome), prefix] {
                if (!outcome.ok) {
                    say("The update could not be installed. " + outcome.message);
                    return;
                }
                say("Installing. Tarvelo will close and open again.");
                AppUpdate::relaunch(prefix);
                Dispatch::after(quitDelay, [] {
                    if (auto& quit = quitAfterInstall())
                        quit();
                });
            });
        });
    });
}

} // namespace UpdateUI
