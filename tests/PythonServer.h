/*
 * The constructor spawns the script with its standard output on a pipe and blocks until the port
 * line or the end of the output arrives. That port completes the base address, which get() and
 * post() put before each path. An empty base address means the start did not succeed, so check
 * running() before sending requests.
 */
#pragma once

// A mock HTTP server written in Python that prints "PORT <n>" once it listens:
// started with its arguments, spoken to over HTTP, ended when the object goes.

#include "platform/Http.h"

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class PythonServer {
public:
    PythonServer(const std::string& script, const std::string& address, std::vector<std::string> arguments) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args{"python3", script};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must drop its write end before reading: if the spawn failed or the script
        // exits early, the read then meets end of file instead of waiting forever.
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        int port = 0;
        if (f && std::fscanf(f, "PORT %d", &port) == 1)
            base_ = "http://" + address + ":" + std::to_string(port);
        if (f)
            std::fclose(f);
    }
    ~PythonServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            // Reaps the script so that no zombie stays behind; this blocks until it has ended.
            waitpid(pid_, &status, 0);
        }
    }
    PythonServer(const PythonServer&) = delete;
    PythonServer& operator=(const PythonServer&) = delete;

    bool running() const { return !base_.empty(); }
    const std::string& base() const { return base_; }

    std::string get(const std::string& path) const {
        Http::Request r;
        r.url = base_ + path;
        r.timeout = 5;
        // The reply's status is not looked at, so an error page's body comes back like any other.
        return Http::perform(r).body;
    }
    void post(const std::string& path, const std::string& body) const {
        Http::Request r;
        r.url = base_ + path;
        r.method = "POST";
        r.body = body;
        r.timeout = 5;
        r.headers.emplace_back("Content-Type", "application/json");
        Http::perform(r);
    }

private:
    pid_t pid_ = -1;
    std::string base_;
};
