#pragma once

#include "ui/Command.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class KeyRouter;
class MainWindow;
class QAction;
class QMenu;
class QMenuBar;
class SingleInstance;
class TerminationSignals;

// Starts, steers and stops the application: the launch sequence, the single
// running copy, the menu bar, the key monitor and the quit through the goodbye.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    AppDelegate();
    ~AppDelegate() override;

    // The one delegate while it exists.
    static AppDelegate* shared();

    // The launch sequence. False when another copy runs and was brought to
    // the front: this copy then leaves with 0 before showing anything.
    bool applicationDidFinishLaunching();
    // Another start asked for the window.
    void applicationShouldHandleReopen();
    // Every quit comes here: Control+Q, closing the window, a logout signal,
    // the session manager's request to leave.
    void applicationShouldTerminate();
    void applicationWillTerminate();
    // After the event loop, before the windows go: nothing that is still torn
    // down may call back into what is already gone.
    void tearDown();
    // The session is being saved or is ending: what the user typed is
    // written where the next start finds it, without leaving.
    void keepUnsaved();

    // The sentence a copy says when another copy, of another login or on
    // another computer, holds the data folder. `sameComputer`: the holder wrote
    // this computer's name; `host`: the other computer's name, when known.
    static std::string folderInUseSentence(std::optional<bool> sameComputer, const std::string& host);

    // The first screens after launch: the window, the load sentences and
    // whether the last run ended badly. The start-up flow by default.
    using StartFlow = std::function<void(MainWindow& window, const std::vector<std::string>& problems,
                                         bool crashedLastTime)>;
    static StartFlow& startFlow();

    // Runs `then` once every sound effect has been read, at once when none is
    // being read (the launch reads them in the background after the first word).
    void whenEffectsRead(std::function<void()> then);

    // Runs when the process should end, with its exit code; the default leaves the event loop.
    std::function<void(int)> exit;

    bool quitting = false;
    KeyRouter* keyMonitor = nullptr;
    QMenuBar* menuBar = nullptr;

    // Builds the menu bar; public so it can be checked without launching.
    QMenuBar* buildMenus();
    QAction* item(Command command);
    void installKeyMonitor();
    // Menu validation: check marks follow the settings.
    void validate(QMenu* menu);
    void performCommand(QAction* action);
    void pickLevel(const std::string& key);
    void pickScheme(const std::string& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchSystemSettings();
    void terminate();
    // Background work ends now: transfers are cut, checks stop at their next step.
    void stopBackgroundWork();
    // Another copy holds the data folder: say so, and leave once it is heard.
    void tellFolderInUse();
    void beginFlowWhenReady();
    // The launch after the title's sound is there: the name said, then the rest.
    void titleSoundRead();
    void buildWindow();
    QAction* standardItem(QMenu* menu, const QString& title, const char* slot, const QKeySequence& keys = {});
    void updateEditItems();

    bool crashedLastTime_ = false;
    std::vector<std::string> problems_;
    SingleInstance* instance_ = nullptr;
    TerminationSignals* signals_ = nullptr;
    std::vector<QPointer<QAction>> editItems_;
    // The text the edit items act on: the focus before a menu took it.
    QPointer<QWidget> editTarget_;
    bool terminated_ = false;
    bool folderInUse_ = false;
    bool launched_ = false;
    bool titleSoundRead_ = false;
    bool effectsLoading_ = false;
    std::vector<std::function<void()>> afterEffects_;
    bool flowStarted_ = false;
    // The window comes after the first word, unless the screen reader says the
    // first word (the window's name) itself.
    bool sayTitleFirst_ = false;
};
