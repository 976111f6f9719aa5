#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <cstdlib>

// The one application object of the benchmark process, with widgets (offscreen), so that
// benchmarks of screens and of the speech client can run in the same process.
inline QCoreApplication& benchApplication() {
    static int argc = 1;
    static char name[] = "tarvelo_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        new QApplication(argc, argv);
    }
    return *QCoreApplication::instance();
}
