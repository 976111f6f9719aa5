#pragma once

#include <functional>

namespace platform {

// The desktop's display options that the colour scheme and the moving
// decoration follow. Every field off is a light desktop with no requests.
struct AppearanceState {
    bool dark = false;
    bool increaseContrast = false;
    bool reduceMotion = false;
    bool reduceTransparency = false;

    bool operator==(const AppearanceState&) const = default;
};

// Where those options come from. The desktop implementation reads the
// settings portal; tests and the self-test use FixedAppearance.
class Appearance {
public:
    virtual ~Appearance() = default;
    virtual AppearanceState state() const = 0;

    // Called on the main thread after the desktop changed one of the options.
    std::function<void()> onChange;
};

// Options that only change when told to.
class FixedAppearance : public Appearance {
public:
    explicit FixedAppearance(AppearanceState initial = {})
        : value_(initial) {}

    AppearanceState state() const override { return value_; }

    void set(AppearanceState next) {
        if (next == value_)
            return;
        value_ = next;
        if (onChange)
            onChange();
    }

private:
    AppearanceState value_;
};

} // namespace platform
