#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// One offscreen application object for every test that builds widgets.
int main(int argc, char** argv) {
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
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
