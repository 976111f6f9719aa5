#pragma once

// Starts tests/mock_dictionary_server.py on a loopback address and talks to its
// control endpoints; the process is ended when the object goes.

#include "PythonServer.h"
#include "TestPaths.h"
#include "lookup/Endpoints.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class MockDictionaryServer {
public:
    explicit MockDictionaryServer(const std::string& address)
        : server_((testpaths::testsDir() / "mock_dictionary_server.py").string(), address,
                  {"--host", address}) {}

    bool running() const { return server_.running(); }
    const std::string& base() const { return server_.base(); }

    void program(const std::string& path, int status, const nlohmann::json& body = "",
                 const nlohmann::json& headers = nlohmann::json::object(), double delay = 0, int times = 0) {
        nlohmann::json request{
            {"path", path}, {"status", status}, {"body", body}, {"headers", headers}, {"delay", delay}};
        if (times > 0)
            request["times"] = times;
        server_.post("/__program", request.dump());
    }
    // The whole program as the server takes it, for the less common options (see the script).
    void program(const nlohmann::json& request) { server_.post("/__program", request.dump()); }
    void reset() { server_.post("/__reset", "{}"); }
    nlohmann::json log() const {
        auto parsed = nlohmann::json::parse(server_.get("/__log"), nullptr, false);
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
    PythonServer server_;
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
