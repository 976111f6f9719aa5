#include "app/TarveloApplication.h"

#include "data/CrashLog.h"
#include "platform/Dispatch.h"
#include "speech/Speaker.h"

#include <atomic>
#include <chrono>

namespace {

void tellUser() {
    // Once in a while at most: a fault repeated at every event is still one fault.
    // Events are delivered on worker threads too.
    static std::atomic<long long> lastMs{-1};
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    long long last = lastMs.load();
    if (last >= 0 && now - last < 5000)
        return;
    if (!lastMs.compare_exchange_strong(last, now))
        return;
    Dispatch::toMain([] {
        Speaker::shared().answer("Something went wrong there. Details were saved to crash dot log in your "
                                 "Tarvelo folder.",
                                 true);
    });
}

} // namespace

TarveloApplication::TarveloApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool TarveloApplication::notify(QObject* receiver, QEvent* event) {
    // Read first: the handler that threw may have deleted either.
    const int type = event ? static_cast<int>(event->type()) : 0;
    const char* className = receiver ? receiver->metaObject()->className() : "nothing";
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (CrashLog::recordCurrentException("while delivering event " + std::to_string(type) + " to " +
                                             className))
            tellUser();
        return false;
    }
}
