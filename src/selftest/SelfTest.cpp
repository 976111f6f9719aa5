#include "selftest/SelfTest.h"

#include "data/C.h"
#include "data/Paths.h"
#include "data/WordData.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "lookup/WordService.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "selftest/BusinessTests.h"
#include "selftest/CoreTests.h"
#include "selftest/GamesTests.h"
#include "selftest/SelfTester.h"
#include "selftest/ShellTests.h"
#include "selftest/TypingTests.h"
#include "selftest/WordsTests.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "typing/TypingArea.h"

#include <QApplication>
#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// The shell and screen suites need an application object; it never shows anything.
std::unique_ptr<QApplication> makeOffscreenApplication(const std::string& scratchSettings) {
    if (QApplication::instance())
        return nullptr;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Settings written by the suites stay inside the scratch root.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(scratchSettings));
    static int argc = 1;
    static char name[] = "tarvelo";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace

std::int32_t SelfTest::run() {
    SelfTester t;
    // Silent before anything can open a sound device; sounds still decode on the mixer.
    Audio::silent = true;
    Audio::shared().use(platform::desktop::makeAudioBackend());
    Speaker::muted = true;
    // Lookups stay off the network for the whole run.
    WordService::shared().networkAllowed = false;

    Paths::overrideDataDir = t.scratch("data");
    auto app = makeOffscreenApplication(t.scratch("qsettings"));

    std::cout << "Tarvelo " << C::appVersion << " self test" << std::endl;

    WordData::shared().ensureLoaded();
    WordData::shared().loadSpellingNow();

    CoreTests::run(t);
    BusinessTests::run(t);
    ShellTests::run(t);
    GamesTests::run(t);
    // The typing suites type through the same screens the user gets.
    TypingArea::prepare();
    TypingTests::run(t);
    // The writing tools come last; their suites end with the lookup service's.
    WordsTests::run(t);

    std::cout << "\n" << t.passed << " passed, " << t.failed.size() << " failed" << std::endl;
    for (const auto& entry : t.failed)
        std::cout << "FAILED: " << entry << std::endl;
    std::cout << (t.failed.empty() ? "RESULT: PASS" : "RESULT: FAIL") << std::endl;

    // No save writer may still be at work while the scratch folders go.
    SaveSlot::finishAll(SavedGames::flushTimeout);
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(SelfTester::scratchRoot(), ec);
    return t.failed.empty() ? 0 : 1;
}
