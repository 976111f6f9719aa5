#pragma once

#include "selftest/TestHost.h"

#include <functional>

// A test host that holds a dictionary lookup back until the suite releases it,
// so a suite can act while a lookup is still out. A second lookup asked for
// before then replaces the first, which never completes.
class SlowLookupHost : public TestHost {
public:
    std::function<void()> pending;

    void lookup(const std::string& word, std::function<void(const LookupResult&)> result) override;
    // Performs the pending lookup now, if there is one.
    void finish();
};
