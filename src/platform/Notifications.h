#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// A small notification centre for the Qt-free core: a store posts a name, and
// whoever observes that name (the window, the shell) is called synchronously
// on the posting thread.
namespace Notifications {

struct Notification {
    std::string name;
    const void* object = nullptr; // the sender, when it names itself
};

using Callback = std::function<void(const Notification&)>;
using Token = std::uint64_t;

void post(std::string_view name, const void* object = nullptr);
Token observe(std::string_view name, Callback callback);
// Also skips the callback in a post already under way that has not reached it yet.
void remove(Token token);

// Stops observing when it goes away, so an observer cannot outlive its owner.
class Observer {
public:
    Observer() = default;
    Observer(std::string_view name, Callback callback)
        : token_(observe(name, std::move(callback))) {}
    Observer(Observer&& other) noexcept
        : token_(std::exchange(other.token_, 0)) {}
    Observer& operator=(Observer&& other) noexcept {
        if (this != &other) {
            reset();
            token_ = std::exchange(other.token_, 0);
        }
        return *this;
    }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    ~Observer() { reset(); }

    void reset() {
        if (token_)
            remove(std::exchange(token_, 0));
    }

private:
    Token token_ = 0;
};

} // namespace Notifications
