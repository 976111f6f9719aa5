#include "platform/desktop/QtDispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

void QtDispatch::toMain(Dispatch::Work work) {
    // Background work that finishes after the application object is gone (at
    // exit) has no main queue left to report to.
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void QtDispatch::toGlobal(Dispatch::Work work) {
    QThreadPool::globalInstance()->start(std::move(work));
}

void QtDispatch::after(double seconds, Dispatch::Work work) {
    const int ms = static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0));
    auto schedule = [ms, work = std::move(work)]() mutable {
        if (auto* app = QCoreApplication::instance())
            QTimer::singleShot(ms, app, std::move(work));
    };
    // Timers belong to the thread that starts them, so start them on the main thread.
    if (isMainThread())
        schedule();
    else
        toMain(std::move(schedule));
}

bool QtDispatch::isMainThread() const {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
