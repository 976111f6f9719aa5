#include <QAccessible>
#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The desktop that tests/scripts/gui-desktop started for this test run (its
// X server and buses), when there is one: widgets are then real X windows with
// Qt's accessibility bridge on, and every key goes to a listening stand-in
// screen reader and back before the program sees it, as under Orca.
bool joinTestDesktop() {
    const char* dir = std::getenv("TARVELO_GUI_DESKTOP");
    if (!dir || !*dir)
        return false;
    std::ifstream env(std::string(dir) + "/env");
    if (!env)
        return false;
    for (std::string line; std::getline(env, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            setenv(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    return true;
}

// An X server of the desktop for this process alone, held until it ends: on a
// shared one, a window that a test running beside it opens takes the keyboard
// focus (the window manager activates new windows), and Qt runs no menu
// shortcut in an application that has no active window. All servers busy (more
// tests at once than servers): it waits for one.
void takeDisplay(const std::string& dir) {
    std::vector<std::string> displays;
    std::ifstream list(dir + "/displays");
    for (std::string line; std::getline(list, line);)
        if (!line.empty())
            displays.push_back(line);
    if (displays.empty())
        return; // the one display of the env file
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const std::string& display : displays) {
            const std::string lock = dir + "/display" + display.substr(1) + ".lock";
            // Never closed, and closed in child processes: the lock goes with this process.
            const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                setenv("DISPLAY", display.c_str(), 1);
                return;
            }
            close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fprintf(stderr, "Every X server of the test desktop stayed busy; sharing %s.\n",
                 displays.front().c_str());
    setenv("DISPLAY", displays.front().c_str(), 1);
}

// The bridge hands keys to the screen reader only once it has found a listener
// on the bus, a moment after it comes up (later on a busy machine): a key
// pressed on a widget of our own tells when that is (it comes back as the
// bridge's own, not spontaneous, event). The tests begin once the whole key
// is back, so none of it is still queued in the bridge behind their first key.
bool bridgeTakesKeys() {
    struct Probe : QWidget {
        int pressesBack = 0;
        int releasesBack = 0;
        bool event(QEvent* e) override {
            if (e->type() == QEvent::KeyPress && !e->spontaneous())
                ++pressesBack;
            if (e->type() == QEvent::KeyRelease && !e->spontaneous())
                ++releasesBack;
            return QWidget::event(e);
        }
    } probe;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const int released = probe.releasesBack;
        QTest::keyClick(&probe, Qt::Key_F35);
        // A press the bridge holds comes back within its 100 ms time-out, or at once.
        if (QTest::qWaitFor([&] { return probe.pressesBack > 0; }, 500))
            return QTest::qWaitFor([&] { return probe.releasesBack > released; }, 2000);
    }
    return false;
}

} // namespace

// One application object for every test that builds widgets: on the test
// desktop when the test run has one, otherwise offscreen.
int main(int argc, char** argv) {
    const bool onDesktop = joinTestDesktop();
    if (!onDesktop)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The test environment, also when the binary is run by hand.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TARVELO_SPEECH", "record", 0);
    setenv("TARVELO_SCREEN_READER", "0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    // CTest lists the tests outside their environment; listing needs no
    // application object (which would make a runtime folder in /tmp).
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    if (onDesktop)
        takeDisplay(std::getenv("TARVELO_GUI_DESKTOP"));
    QApplication app(argc, argv);
    // The bridge connects to the accessibility bus a moment after start; the
    // tests begin once it listens, so their keys take the screen reader's way.
    if (onDesktop && !(QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000) && bridgeTakesKeys()))
        std::fprintf(stderr, "The accessibility bridge did not come up on the test desktop.\n");
    return RUN_ALL_TESTS();
}
