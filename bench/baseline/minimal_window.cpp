// The yardstick of the start-up benchmark: a Qt program that opens one window
// with one line of text, and notes in the file TARVELO_BENCH_SIGNAL names
// when the window is up and its event loop runs.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.setCentralWidget(new QLabel(QStringLiteral("Minimal")));
    window.resize(900, 680);
    window.show();
    QTimer::singleShot(0, [] {
        if (const char* path = std::getenv("TARVELO_BENCH_SIGNAL"))
            if (FILE* f = std::fopen(path, "w")) {
                std::fputs("shown\n", f);
                std::fclose(f);
            }
    });
    return app.exec();
}
