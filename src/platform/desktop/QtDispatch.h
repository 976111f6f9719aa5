#pragma once

#include "platform/Dispatch.h"

// Main queue = the Qt event loop, global queues = the Qt thread pool,
// delayed work = single-shot timers on the main thread.
class QtDispatch : public Dispatch::Backend {
public:
    void toMain(Dispatch::Work work) override;
    void toGlobal(Dispatch::Work work) override;
    void after(double seconds, Dispatch::Work work) override;
    bool isMainThread() const override;
};
