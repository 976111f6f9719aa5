#pragma once

// Starts tests/mock_dictionary_server.py on a loopback address and talks to its
// control endpoints; the process is ended when the object goes.

#include "TestPaths.h"
#include "lookup/Endpoints.h"
#include "platform/Http.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class MockDictionaryServer {
public:
    explicit MockDictionaryServer(const std::string& address) {
        const std::string script = (testpaths::testsDir() / "mock_dictionary_server.py").string();
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string host = address;
        const char* argv[] = {"python3", script.c_str(), "--host", host.c_str(), nullptr};
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* f = fdopen(out[0], "r");
        int port = 0;
        if (f && std::fscanf(f, "PORT %d", &port) == 1)
            base_ = "http://" + address + ":" + std::to_string(port);
        if (f)
            std::fclose(f);
    }
    ~MockDictionaryServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
    }
    MockDictionaryServer(const MockDictionaryServer&) = delete;
    MockDictionaryServer& operator=(const MockDictionaryServer&) = delete;

    bool running() const { return !base_.empty(); }
    const std::string& base() const { return base_; }

    void program(const std::string& path, int status, const nlohmann::json& body = "",
                 const nlohmann::json& headers = nlohmann::json::object(), double delay = 0, int times = 0) {
        nlohmann::json request{
            {"path", path}, {"status", status}, {"body", body}, {"headers", headers}, {"delay", delay}};
        if (times > 0)
            request["times"] = times;
        post("/__program", request.dump());
    }
    // The whole program as the server takes it, for the less common options (see the script).
    void program(const nlohmann::json& request) { post("/__program", request.dump()); }
    void reset() { post("/__reset", "{}"); }
    nlohmann::json log() const {
        Http::Request r;
        r.url = base_ + "/__log";
        r.timeout = 5;
        const auto response = Http::perform(r);
        auto parsed = nlohmann::json::parse(response.body, nullptr, false);
        return parsed.is_array() ? parsed : nlohmann::json::array();
    }
    // Logged requests whose path contains the text.
    nlohmann::json requests(const std::string& text = "") const {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& entry : log())
            if (entry.value("path", "").find(text) != std::string::npos)
                out.push_back(entry);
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

// Wiktionary on 127.0.0.1 and the Free Dictionary API on 127.0.0.2 (pacing is
// per host, so each needs an address of its own), shared by a test suite.
struct MockDictionaryPair {
    std::unique_ptr<MockDictionaryServer> wikt;
    std::unique_ptr<MockDictionaryServer> dict;

    void start() {
        wikt = std::make_unique<MockDictionaryServer>("127.0.0.1");
        dict = std::make_unique<MockDictionaryServer>("127.0.0.2");
    }
    void stop() {
        wikt.reset();
        dict.reset();
        Endpoints::overrideForTests(std::nullopt, std::nullopt);
    }
    // Before each test: both running, their programs and logs cleared, and
    // the lookups pointed at them. False when a server did not start.
    bool prepare() {
        if (!wikt || !dict || !wikt->running() || !dict->running())
            return false;
        wikt->reset();
        dict->reset();
        Endpoints::overrideForTests(wikt->base(), dict->base());
        return true;
    }
};
