#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// One offscreen application object for every test that builds widgets.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The test environment, also when the binary is run by hand (CTest's
    // per-test environment does not reach tests discovered at test time).
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("TARVELO_SPEECH", "record", 0);
    setenv("TARVELO_SCREEN_READER", "0", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
