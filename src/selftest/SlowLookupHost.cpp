/*
 * Stores a lookup as a closure over the word and callback, and runs it through TestHost when
 * finish is called.
 */
#include "selftest/SlowLookupHost.h"

#include "lookup/LookupResult.h"

void SlowLookupHost::lookup(const std::string& word, std::function<void(const LookupResult&)> result) {
    pending = [this, word, result = std::move(result)] { TestHost::lookup(word, result); };
}

void SlowLookupHost::finish() {
    if (!pending)
        return;
    // Emptied before the call, so a lookup started from the callback is kept for the next finish.
    auto work = std::move(pending);
    pending = nullptr;
    work();
}
