#pragma once

// Starts tests/update/mock_update_server.py on 127.0.0.1, serving the files of
// a folder, and talks to its control endpoints; ended when the object goes.

#include "TestPaths.h"
#include "platform/Crypto.h"
#include "platform/Http.h"

#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class MockUpdateServer {
public:
    explicit MockUpdateServer(const std::string& root) {
        const std::string script = (testpaths::testsDir() / "update" / "mock_update_server.py").string();
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const char* argv[] = {"python3", script.c_str(), "--root", root.c_str(), nullptr};
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        int port = 0;
        if (f && std::fscanf(f, "PORT %d", &port) == 1)
            base_ = "http://127.0.0.1:" + std::to_string(port);
        if (f)
            std::fclose(f);
    }
    ~MockUpdateServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    MockUpdateServer(const MockUpdateServer&) = delete;
    MockUpdateServer& operator=(const MockUpdateServer&) = delete;

    bool running() const { return !base_.empty(); }
    const std::string& base() const { return base_; }
    std::string url(const std::string& path) const { return base_ + path; }

    // Answers the path so from now on; `length` announces another Content-Length than the body's.
    void program(const std::string& path, int status, const std::string& body = {},
                 std::optional<std::size_t> length = std::nullopt) const {
        nlohmann::json request{
            {"path", path}, {"status", status}, {"body_base64", Crypto::base64Encode(body)}};
        if (length)
            request["length"] = *length;
        post("/__program", request.dump());
    }
    void reset() const { post("/__reset", "{}"); }
    // The paths asked for, in order.
    std::vector<std::string> requested() const {
        Http::Request r;
        r.url = base_ + "/__log";
        r.timeout = 5;
        const auto log = nlohmann::json::parse(Http::perform(r).body, nullptr, false);
        std::vector<std::string> out;
        if (log.is_array())
            for (const auto& entry : log)
                out.push_back(entry.value("path", ""));
        return out;
    }

private:
    void post(const std::string& path, const std::string& body) const {
        Http::Request r;
        r.url = base_ + path;
        r.method = "POST";
        r.body = body;
        r.timeout = 5;
        r.headers.emplace_back("Content-Type", "application/json");
        Http::perform(r);
    }

    pid_t pid_ = -1;
    std::string base_;
};
