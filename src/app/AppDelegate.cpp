#include "app/AppDelegate.h"

#include "app/App.h"
#include "app/Areas.h"
#include "app/KeyRouter.h"
#include "app/Shell.h"
#include "app/SpeechSetup.h"
#include "app/Startup.h"
#include "app/TitleScreen.h"
#include "data/C.h"
#include "data/CrashLog.h"
#include "data/Paths.h"
#include "data/Settings.h"
#include "data/WordData.h"
#include "platform/Dispatch.h"
#include "platform/FolderLock.h"
#include "platform/ModifierFlags.h"
#include "platform/PlatformWords.h"
#include "platform/desktop/PortalAppearance.h"
#include "platform/desktop/QtDispatch.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "platform/desktop/SingleInstance.h"
#include "platform/desktop/TerminationSignals.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"
#include "ui/Screen.h"
#include "ui/Theme.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QTextEdit>
#include <QTimer>
#include <iostream>
#include <optional>

namespace {

using namespace ModifierFlags;

const char* const levelProperty = "speechLevel";
const char* const schemeProperty = "colorScheme";
const char* const editProperty = "editAction";

int qtKey(const std::string& key) {
    if (key.size() == 1) {
        const char c = key[0];
        if (c >= 'a' && c <= 'z')
            return Qt::Key_A + (c - 'a');
        if (c >= '0' && c <= '9')
            return Qt::Key_0 + (c - '0');
        switch (c) {
        case ',':
            return Qt::Key_Comma;
        case '=':
            return Qt::Key_Equal;
        case '-':
            return Qt::Key_Minus;
        case '[':
            return Qt::Key_BracketLeft;
        case ']':
            return Qt::Key_BracketRight;
        case '/':
            return Qt::Key_Slash;
        case '.':
            return Qt::Key_Period;
        case ';':
            return Qt::Key_Semicolon;
        default:
            return 0;
        }
    }
    if (key == KeyMap::up())
        return Qt::Key_Up;
    if (key == KeyMap::down())
        return Qt::Key_Down;
    if (key == KeyMap::left())
        return Qt::Key_Left;
    if (key == KeyMap::right())
        return Qt::Key_Right;
    if (key == KeyMap::pageUp())
        return Qt::Key_PageUp;
    if (key == KeyMap::pageDown())
        return Qt::Key_PageDown;
    if (key == KeyMap::home())
        return Qt::Key_Home;
    if (key == KeyMap::end())
        return Qt::Key_End;
    for (int n = 1; n <= 20; ++n)
        if (key == KeyMap::fn(n))
            return Qt::Key_F1 + (n - 1);
    return 0;
}

int qtModifiers(std::uint32_t mods) {
    int out = 0;
    if (mods & command)
        out |= Qt::CTRL;
    if (mods & option)
        out |= Qt::ALT;
    if (mods & control)
        out |= Qt::META;
    if (mods & shift)
        out |= Qt::SHIFT;
    return out;
}

} // namespace

// The menu shortcuts of a key of the key map; the first is the one the menu shows.
QList<QKeySequence> menuSequences(const Binding& binding) {
    std::string key = binding.key;
    std::uint32_t mods = binding.mods;
    QList<QKeySequence> out;
    // The colon and plus keys are the Shift forms of ; and =, written and said
    // that way. Shortcuts are checked once the screen reader has handed a key
    // back (see KeyRouter), from Qt's key alone, which names the shifted
    // character: so the menu shows Shift with ; or = and answers Shift with : or +.
    if (key == ":" || key == "+") {
        const int shifted = key == ":" ? Qt::Key_Colon : Qt::Key_Plus;
        key = key == ":" ? ";" : "=";
        mods |= shift;
        if (const int k = qtKey(key))
            out.append(QKeySequence(qtModifiers(mods) | k));
        out.append(QKeySequence(qtModifiers(mods) | shifted));
        return out;
    }
    if (const int k = qtKey(key))
        out.append(QKeySequence(qtModifiers(mods) | k));
    return out;
}

namespace {
AppDelegate* instance = nullptr;

// The first extra key of a command that has no menu key of its own.
std::optional<Binding> shownAlias(Command command) {
    for (const Binding& b : KeyMap::bindings(command))
        if (!b.primary)
            return b;
    return std::nullopt;
}

bool isMenu(const QWidget* w) {
    return qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w);
}
} // namespace

AppDelegate::AppDelegate() {
    exit = [](int code) { QCoreApplication::exit(code); };
    instance = this;
}

AppDelegate::~AppDelegate() {
    if (instance == this)
        instance = nullptr;
}

AppDelegate* AppDelegate::shared() {
    return instance;
}

AppDelegate::StartFlow& AppDelegate::startFlow() {
    static StartFlow flow = [](MainWindow& window, const std::vector<std::string>& problems, bool crashed) {
        Startup::begin(window, problems, crashed);
    };
    return flow;
}

bool AppDelegate::applicationDidFinishLaunching() {
    Dispatch::install(std::make_shared<QtDispatch>());
    setParent(qApp);

    // 1. One running copy per user and data folder.
    const QString dataDir = QString::fromStdString(Paths::dataDir());
    instance_ = new SingleInstance(
        SingleInstance::defaultName(
            QString::fromUtf8(C::bundleID.data(), static_cast<qsizetype>(C::bundleID.size())), dataDir),
        this, dataDir);
    switch (instance_->claimOrRaiseOther()) {
    case SingleInstance::Claim::raisedOther:
        return false;
    case SingleInstance::Claim::folderInUse:
        // Nothing of the folder is read or written: it belongs to the other copy.
        tellFolderInUse();
        return true;
    case SingleInstance::Claim::ours:
        break;
    }
    instance_->onRaise = [this] { applicationShouldHandleReopen(); };

    // The title's sound is read from here on, on a worker (opening the sound
    // library and device takes longest of all before the first word), while
    // the rest of what the name needs is done here.
    Audio::shared().use(std::make_shared<platform::desktop::SdlAudioBackend>());
    QPointer<AppDelegate> self(this);
    Audio::shared().loadEffect(TitleScreen::logo, [self] {
        if (self)
            self->titleSoundRead();
    });
    // So is the speech connection, on the voice's own thread.
    SpeechSetup::install();
    SpeechSetup::connectVoice();

    // 2. The crash marker.
    crashedLastTime_ = CrashLog::startRun();
    // A logout or a closed terminal ends through the quit, so nothing is lost.
    signals_ = new TerminationSignals([this] { applicationShouldTerminate(); }, this);
    // So does a session manager's logout: it first asks for what is typed to
    // be kept, then tells the program to leave (a quit event, which would
    // otherwise close the windows one by one, each asking its own question).
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { keepUnsaved(); });

    // Only what the product's name needs comes before it: the stores (the
    // voice's settings), the speech connection and the title's sound. The
    // window, the menus, the other effects and the word data follow.
    problems_ = App::shared().load();
    sayTitleFirst_ = !Speaker::shared().isVoiceOver();
    if (!sayTitleFirst_)
        buildWindow();
    return true;
}

void AppDelegate::titleSoundRead() {
    // Quit before there was a window: nothing more is started.
    if (terminated_)
        return;
    titleSoundRead_ = true;
    if (sayTitleFirst_ && !quitting)
        TitleScreen::sayAtLaunch();
    QPointer<AppDelegate> self(this);
    effectsLoading_ = true;
    Audio::shared().loadEffects([self] {
        if (!self)
            return;
        self->effectsLoading_ = false;
        for (auto& then : std::exchange(self->afterEffects_, {}))
            then();
    });
    // Read in the background now, the spelling list last; a screen that needs
    // them first waits for that load, or does it itself when it has not begun.
    WordData::loadInBackground();
    if (!App::shared().window)
        buildWindow();
    beginFlowWhenReady();
}

void AppDelegate::whenEffectsRead(std::function<void()> then) {
    if (!effectsLoading_) {
        then();
        return;
    }
    afterEffects_.push_back(std::move(then));
}

void AppDelegate::buildWindow() {
    App& app = App::shared();

    // What an update left behind: the staging folder and the copy it replaced.
    Areas::cleanUpdateLeftovers();

    // The menu bar and the main window.
    buildMenus();
    auto* window = new MainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setMenuBar(menuBar);
    app.window = window;

    // Speech follows the screen reader.
    Speaker::shared().startWatching();

    window->show();
    window->raise();
    window->activateWindow();

    installKeyMonitor();
    watchSystemSettings();
    app.startTimers();

    // The first screens, on the next turn of the main queue once the title's sound is read.
    QPointer<AppDelegate> self(this);
    Dispatch::toMain([self] {
        if (!self)
            return;
        self->launched_ = true;
        self->beginFlowWhenReady();
    });
}

void AppDelegate::beginFlowWhenReady() {
    if (!launched_ || !titleSoundRead_ || flowStarted_ || !App::shared().window)
        return;
    flowStarted_ = true;
    startFlow()(*App::shared().window, problems_, crashedLastTime_);
}

void AppDelegate::applicationShouldHandleReopen() {
    MainWindow* window = App::shared().window;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

std::string AppDelegate::folderInUseSentence(std::optional<bool> sameComputer, const std::string& host) {
    const std::string computer(PlatformWords::computer);
    std::string where = "in another login or on another " + computer;
    if (sameComputer == true)
        where = "in another login on this " + computer;
    else if (sameComputer == false && !host.empty())
        where = "on the " + computer + " named " + host;
    const std::string why = "Two copies at once would overwrite each other's work, so this one closes now.";
    return "Tarvelo is already open " + where +
           ", with the same Tarvelo folder. Quit it there first, then start Tarvelo again. " + why;
}

void AppDelegate::tellFolderInUse() {
    folderInUse_ = true;
    std::optional<bool> same;
    std::string host;
    if (const auto holder = instance_->folderHolder()) {
        host = holder->host;
        same = host == FolderLock::hostName();
    }
    const std::string sentence = folderInUseSentence(same, host);
    std::cerr << "Tarvelo: " << sentence << " The Tarvelo folder is " << Paths::dataDir() << "." << std::endl;

    // A logout or Control+C while the notice is up ends this copy as well.
    signals_ = new TerminationSignals([this] { applicationShouldTerminate(); }, this);
    SpeechSetup::install();
    auto* notice = new QMessageBox(QMessageBox::Information, QStringLiteral("Tarvelo"),
                                   QString::fromStdString(sentence), QMessageBox::Ok);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    connect(notice, &QDialog::finished, this, [this] { applicationShouldTerminate(); });
    // Nobody may be there to hear it (a start at login): it goes by itself after a while.
    QTimer::singleShot(120000, notice, [notice] { notice->done(QMessageBox::Ok); });
    notice->open();
    notice->raise();
    notice->activateWindow();
    // The screen reader reads the notice as it opens; the system voice needs the words.
    Speaker::shared().focus(sentence, true);
}

void AppDelegate::applicationShouldTerminate() {
    if (folderInUse_) {
        // This copy never took the folder: nothing to save, nothing to say.
        if (exit)
            exit(1);
        return;
    }
    App& app = App::shared();
    if (quitting || Audio::silent || !app.window) {
        terminate();
        return;
    }
    quitting = true;
    // Each stacked screen, from the top down, may save what it holds.
    auto stack = app.window->stack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        (*it)->appWillQuit();
    QPointer<AppDelegate> self(this);
    Shell::goodbye([self] {
        if (self)
            self->terminate();
    });
}

void AppDelegate::terminate() {
    if (terminated_)
        return;
    terminated_ = true;
    applicationWillTerminate();
    if (exit)
        exit(0);
}

void AppDelegate::applicationWillTerminate() {
    App::shared().shutdown();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == qApp) {
        applicationShouldTerminate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppDelegate::keepUnsaved() {
    // The quick note and Send Feedback keep their drafts as they are typed;
    // the journal editor writes its own every little while, so now as well.
    if (MainWindow* window = App::shared().window)
        Areas::keepUnsaved(window->stack);
}

void AppDelegate::tearDown() {
    qApp->removeEventFilter(this);
    if (keyMonitor)
        qApp->removeEventFilter(keyMonitor);
    // Windows still open (a question, a panel) go with the main window, and
    // each moves the focus as it goes: nothing may follow the focus any more.
    QObject::disconnect(qApp, &QApplication::focusChanged, nullptr, nullptr);
    editItems_.clear();
}

void AppDelegate::installKeyMonitor() {
    if (keyMonitor)
        return;
    keyMonitor = new KeyRouter(this);
    QPointer<AppDelegate> self(this);
    keyMonitor->onMainWindowClose = [self] {
        if (self)
            self->applicationShouldTerminate();
    };
    qApp->installEventFilter(keyMonitor);
}

void AppDelegate::watchSystemSettings() {
    auto portal = std::make_shared<PortalAppearance>();
    portal->onChange = [] { App::shared().applyTheme(); };
    Theme::useAppearance(portal);
}

// --- The menu bar ---------------------------------------------------------------

QAction* AppDelegate::item(Command command) {
    auto* action = new QAction(QString::fromStdString(KeyMap::title(command)), this);
    const std::string_view raw = Commands::rawValue(command);
    action->setData(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
    if (const auto key = KeyMap::menuKey(command)) {
        action->setShortcuts(menuSequences(*key));
        // Like a menu bar that belongs to the whole application: the keys work from every window.
        action->setShortcutContext(Qt::ApplicationShortcut);
    } else if (const auto alias = shownAlias(command)) {
        // A command whose key a Linux desktop keeps (or that never had a menu
        // key) still shows the key that runs it, to the eye and to Orca. Shown
        // only: the key monitor runs the alias itself, and a key bound to a
        // menu that never has focus never fires, so Page Up keeps its meaning
        // in a text field.
        action->setShortcuts(menuSequences(*alias));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    switch (command) {
    case Command::toggleAnimations:
    case Command::keyboardEcho:
    case Command::toggleMusic:
    case Command::toggleEffects:
        action->setCheckable(true);
        break;
    default:
        break;
    }
    connect(action, &QAction::triggered, this, [this, action] { performCommand(action); });
    return action;
}

void AppDelegate::performCommand(QAction* action) {
    if (!action)
        return;
    if (const auto command = Commands::fromRaw(action->data().toString().toStdString()))
        App::shared().perform(*command);
}

QAction* AppDelegate::standardItem(QMenu* menu, const QString& title, const char* slot,
                                   const QKeySequence& keys) {
    auto* action = menu->addAction(title);
    if (!keys.isEmpty())
        action->setShortcut(keys);
    if (slot) {
        action->setProperty(editProperty, QByteArray(slot));
        editItems_.push_back(action);
        connect(action, &QAction::triggered, this, [this, slot] {
            QWidget* focus = editTarget_;
            if (!focus)
                return;
            const QByteArray name(slot);
            if (name == "delete") {
                if (auto* line = qobject_cast<QLineEdit*>(focus))
                    line->del();
                else if (auto* text = qobject_cast<QTextEdit*>(focus))
                    text->textCursor().removeSelectedText();
                else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
                    plain->textCursor().removeSelectedText();
                return;
            }
            if (name.startsWith("find:")) {
                const int tag = name.mid(5).toInt();
                for (QWidget* w = focus; w; w = w->parentWidget())
                    if (QMetaObject::invokeMethod(w, "performFindPanelAction", Q_ARG(int, tag)))
                        return;
                return;
            }
            QMetaObject::invokeMethod(focus, name.constData());
        });
    }
    return action;
}

// Edit items work on the focused text, like the first responder's actions;
// with nothing to act on they are dimmed and their keys go to the screen.
void AppDelegate::updateEditItems() {
    if (QWidget* now = QApplication::focusWidget(); !isMenu(now))
        editTarget_ = now;
    QWidget* focus = editTarget_;
    const bool text = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                      qobject_cast<QPlainTextEdit*>(focus);
    bool finds = false;
    for (QWidget* w = focus; w && !finds; w = w->parentWidget())
        finds = w->metaObject()->indexOfMethod("performFindPanelAction(int)") >= 0;
    for (const QPointer<QAction>& action : editItems_) {
        if (!action)
            continue;
        const QByteArray slot = action->property(editProperty).toByteArray();
        action->setEnabled(slot.startsWith("find:") ? finds : text);
    }
}

QMenuBar* AppDelegate::buildMenus() {
    if (menuBar)
        return menuBar;
    menuBar = new QMenuBar;
    // The menu bar's titles carry no mnemonics, so Alt with a letter reaches the screens.
    auto addMenu = [this](const QString& title) {
        QMenu* menu = menuBar->addMenu(title);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { validate(menu); });
        return menu;
    };
    auto add = [this](QMenu* menu, std::initializer_list<Command> commands) {
        for (Command c : commands)
            menu->addAction(item(c));
    };

    QMenu* appMenu = addMenu(QString::fromUtf8(C::appName.data(), static_cast<qsizetype>(C::appName.size())));
    add(appMenu, {Command::about});
    appMenu->addSeparator();
    add(appMenu, {Command::preferences, Command::checkUpdates});
    appMenu->addSeparator();
    QAction* quit = appMenu->addAction(QStringLiteral("Quit Tarvelo"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, [this] { applicationShouldTerminate(); });

    QMenu* file = addMenu(QStringLiteral("File"));
    add(file, {Command::quickNote, Command::save, Command::exportStats, Command::showDataFolder});
    file->addSeparator();
    add(file, {Command::closeWindow});

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    standardItem(edit, QStringLiteral("Undo"), "undo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    standardItem(edit, QStringLiteral("Redo"), "redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addSeparator();
    standardItem(edit, QStringLiteral("Cut"), "cut", QKeySequence(Qt::CTRL | Qt::Key_X));
    standardItem(edit, QStringLiteral("Copy"), "copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    standardItem(edit, QStringLiteral("Paste"), "paste", QKeySequence(Qt::CTRL | Qt::Key_V));
    standardItem(edit, QStringLiteral("Delete"), "delete");
    standardItem(edit, QStringLiteral("Select All"), "selectAll", QKeySequence(Qt::CTRL | Qt::Key_A));
    edit->addSeparator();
    standardItem(edit, QStringLiteral("Find\u2026"), "find:1", QKeySequence(Qt::CTRL | Qt::Key_F));
    standardItem(edit, QStringLiteral("Find Next"), "find:2", QKeySequence(Qt::CTRL | Qt::Key_G));
    standardItem(edit, QStringLiteral("Find Previous"), "find:3",
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    standardItem(edit, QStringLiteral("Use Selection for Find"), "find:7",
                 QKeySequence(Qt::CTRL | Qt::Key_E));
    edit->addSeparator();
    add(edit, {Command::wordCount, Command::checkSpelling, Command::thesaurus});
    connect(qApp, &QApplication::focusChanged, this, [this] { updateEditItems(); });
    updateEditItems();

    QMenu* view = addMenu(QStringLiteral("View"));
    add(view, {Command::biggerText, Command::smallerText});
    view->addSeparator();
    QMenu* schemes = view->addMenu(QStringLiteral("Color Scheme"));
    connect(schemes, &QMenu::aboutToShow, this, [this, schemes] { validate(schemes); });
    auto* schemeGroup = new QActionGroup(schemes);
    for (const auto& [key, name] : Settings::schemeNames) {
        QAction* a = schemes->addAction(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
        a->setCheckable(true);
        a->setActionGroup(schemeGroup);
        const std::string k(key);
        a->setProperty(schemeProperty, QString::fromStdString(k));
        connect(a, &QAction::triggered, this, [this, k] { pickScheme(k); });
    }
    add(view, {Command::toggleAnimations});

    QMenu* go = addMenu(QStringLiteral("Go"));
    add(go, {Command::back, Command::mainMenu});
    go->addSeparator();
    add(go, {Command::playTime, Command::quote, Command::wordOfDay});
    go->addSeparator();
    add(go, {Command::definitions, Command::synonyms, Command::antonyms});

    QMenu* game = addMenu(QStringLiteral("Game"));
    add(game, {Command::repeatPrompt, Command::hint, Command::score, Command::skip, Command::spellSlowly,
               Command::defineLast, Command::giveUp, Command::endGame});

    QMenu* speech = addMenu(QStringLiteral("Speech"));
    add(speech, {Command::switchOutput, Command::keyboardEcho});
    speech->addSeparator();
    add(speech,
        {Command::faster, Command::slower, Command::pitchUp, Command::pitchDown, Command::stopSpeaking});
    speech->addSeparator();
    QMenu* levels = speech->addMenu(
        QString::fromUtf8(C::speechLevelTitle.data(), static_cast<qsizetype>(C::speechLevelTitle.size())));
    connect(levels, &QMenu::aboutToShow, this, [this, levels] { validate(levels); });
    auto* levelGroup = new QActionGroup(levels);
    for (const auto& [key, label] : C::speechLevels) {
        QAction* a = levels->addAction(QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
        a->setCheckable(true);
        a->setActionGroup(levelGroup);
        const std::string k(key);
        a->setProperty(levelProperty, QString::fromStdString(k));
        connect(a, &QAction::triggered, this, [this, k] { pickLevel(k); });
    }

    QMenu* sound = addMenu(QStringLiteral("Sound"));
    add(sound, {Command::musicDown, Command::musicUp, Command::effectsDown, Command::effectsUp});
    sound->addSeparator();
    add(sound, {Command::toggleMusic, Command::toggleEffects});
    sound->addSeparator();
    add(sound, {Command::soundTest, Command::showSounds});

    QMenu* windows = addMenu(QStringLiteral("Window"));
    QAction* minimize = windows->addAction(QStringLiteral("Minimize"));
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, this, [] {
        if (QWidget* w = QApplication::activeWindow())
            w->showMinimized();
    });
    QAction* zoom = windows->addAction(QStringLiteral("Zoom"));
    connect(zoom, &QAction::triggered, this, [] {
        if (QWidget* w = QApplication::activeWindow())
            w->isMaximized() ? w->showNormal() : w->showMaximized();
    });
    windows->addSeparator();
    QAction* front = windows->addAction(QStringLiteral("Bring All to Front"));
    connect(front, &QAction::triggered, this, [this] { applicationShouldHandleReopen(); });

    QMenu* help = addMenu(QStringLiteral("Help"));
    add(help, {Command::help, Command::userGuide, Command::keyboardCheck});
    help->addSeparator();
    add(help, {Command::website, Command::emailDeveloper, Command::feedback});
    help->addSeparator();
    add(help, {Command::acknowledgements});
    return menuBar;
}

void AppDelegate::validate(QMenu* menu) {
    const App& app = App::shared();
    for (QAction* action : menu->actions()) {
        if (const auto command = Commands::fromRaw(action->data().toString().toStdString())) {
            action->setEnabled(app.isEnabled(*command));
            if (action->isCheckable())
                action->setChecked(app.isChecked(*command));
        } else if (const QVariant level = action->property(levelProperty); level.isValid()) {
            action->setChecked(level.toString().toStdString() == app.settings.speechLevel);
        } else if (const QVariant scheme = action->property(schemeProperty); scheme.isValid()) {
            action->setChecked(scheme.toString().toStdString() == app.settings.colorScheme);
        }
    }
}

void AppDelegate::pickLevel(const std::string& key) {
    App& app = App::shared();
    app.settings.speechLevel = key;
    app.saveSettings();
    std::string label;
    for (const auto& [k, l] : C::speechLevels)
        if (k == key)
            label = l;
    Speaker::shared().answer(label, true);
}

void AppDelegate::pickScheme(const std::string& key) {
    App& app = App::shared();
    app.settings.colorScheme = key;
    app.settings.schemeChosen = true;
    app.saveSettings();
    app.applyTheme();
    std::string name(Settings::schemeName(key));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Speaker::shared().answer("Color scheme set to " + name + ".", true);
}
