#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// An X server of the test's own, without a screen, on a display number the
// server picks itself (so parallel tests never collide). It is stopped by its
// process id when the object goes.
class PrivateXvfb {
public:
    explicit PrivateXvfb(const std::string& screen = "640x480x24") {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // The write end stays open in the child: Xvfb writes its display number there once it is ready.
        server_.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten",
                                                 "tcp", "-screen", "0", screen},
                        std::vector<std::string>{}, std::vector<std::string>{}, "/dev/null");
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        char c = 0;
        while (std::chrono::steady_clock::now() < deadline && poll(&wait, 1, 200) >= 0) {
            if (!(wait.revents & (POLLIN | POLLHUP)))
                continue;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty() && server_->started())
            display_ = ":" + number;
    }

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

private:
    std::optional<ChildProcess> server_;
    std::string display_;
};
