#pragma once

#include "ui/ListScreen.h"

#include <functional>
#include <memory>

// A question that Escape answers instead of leaving: the first-time setup's "No".
class NoEscapeList : public ListScreen {
public:
    NoEscapeList(const std::shared_ptr<ListScreen>& wrapping, std::function<void()> onEscape);

    std::function<void()> onEscape;

    void cancel() override;
};
