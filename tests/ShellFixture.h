/*
 * Runs shell tests against a real window while the outside world is replaced: desktop requests
 * land in a recording fake, and dispatched work goes to a manual queue. SetUp() resets the shared
 * App state and hooks the speaker's status into a list that the helpers search. Those objects
 * outlive each test, so TearDown() has to detach whatever points into the fixture.
 */
#pragma once

#include "ScratchDir.h"
#include "app/App.h"
#include "app/Shell.h"
#include "data/Paths.h"
#include "data/WordData.h"
#include "platform/DesktopActions.h"
#include "platform/Dispatch.h"
#include "speech/Speaker.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/Screen.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The desktop as the shell sees it: records what it was asked and answers as told.
class FakeDesktop : public platform::DesktopActions {
public:
    bool succeed = true;
    std::vector<std::string> opened;
    std::vector<std::string> shown;

    bool openURL(const std::string& url) override {
        opened.push_back(url);
        // The request is recorded even when the answer is a failure, so a test can check both.
        return succeed;
    }
    bool showFolder(const std::string& folder, const std::string& selectItem) override {
        // One path per request: folder "/a" with item "b" is kept as "/a/b", without an item as
        // "/a".
        shown.push_back(selectItem.empty() ? folder : folder + "/" + selectItem);
        return succeed;
    }
};

// A real main window with fresh stores in a scratch data folder; everything
// the shell says is caught from the status line, which every text reaches.
class ShellTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A static local runs its initializer once per process, so the word data is loaded for the
        // first test and shared by the later ones.
        static bool loaded = [] {
            WordData::shared().loadSmall();
            return true;
        }();
        (void)loaded;
        previousDispatch = Dispatch::backend();
        dispatch = std::make_shared<Dispatch::ManualBackend>();
        // Installed before the window is built, so work dispatched from here on goes to this
        // test's queue.
        Dispatch::install(dispatch);
        auto& app = App::shared();
        app.settings = Settings();
        app.scores = Scores();
        app.session = Session();
        app.profile = Profile();
        app.mainMenuNotices.clear();
        app.pendingAchievements.clear();
        app.helpOpen = false;
        app.hadPerfectGame = false;
        Speaker::shared().voiceOverRunning = false;
        window = new MainWindow;
        app.window = window;
        // The lambda captures this fixture, so it must be cleared before the fixture goes;
        // TearDown() does so before deleting the window.
        Speaker::shared().status = [this](const std::string& text) { said.push_back(text); };
        desktop = std::make_shared<FakeDesktop>();
        platform::DesktopActions::install(desktop);
    }

    void TearDown() override {
        closeDialogs();
        Speaker::shared().status = nullptr;
        App::shared().window = nullptr;
        delete window;
        platform::DesktopActions::install(nullptr);
        // Drains what is still queued while the manual backend is installed. The window is already
        // deleted here, so queued work must not rely on it.
        dispatch->runPending();
        Dispatch::install(previousDispatch);
        DataFolderTest::TearDown();
    }

    static void closeDialogs() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                dialog->reject();
        // Lets Qt handle the events that closing the dialogs has posted before the caller goes on.
        QApplication::processEvents();
    }

    Screen* top() const { return window->top(); }
    std::string topTitle() const { return top() ? top()->title : std::string(); }
    std::string last() const { return said.empty() ? std::string() : said.back(); }
    bool heard(const std::string& text) const {
        // Matches part of a text too: "saved" is found in "Game saved."
        return std::any_of(said.begin(), said.end(),
                           [&](const std::string& s) { return s.find(text) != s.npos; });
    }
    std::string allSaid() const {
        std::string out;
        for (const auto& s : said)
            out += s + " | ";
        return out;
    }

    std::shared_ptr<Dispatch::Backend> previousDispatch;
    std::shared_ptr<Dispatch::ManualBackend> dispatch;
    std::shared_ptr<FakeDesktop> desktop;
    // Owned by the fixture; App holds only a borrowed pointer, set back to null before the delete.
    MainWindow* window = nullptr;
    std::vector<std::string> said;
};
