#pragma once

// tests/update/mock_update_server.py on 127.0.0.1, serving the files of a
// folder and answers programmed per path.

#include "PythonServer.h"
#include "TestPaths.h"
#include "platform/Crypto.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

class MockUpdateServer {
public:
    explicit MockUpdateServer(const std::string& root)
        : server_((testpaths::testsDir() / "update" / "mock_update_server.py").string(), "127.0.0.1",
                  {"--root", root}) {}

    bool running() const { return server_.running(); }
    std::string url(const std::string& path) const { return server_.base() + path; }

    // Answers the path so from now on.
    void program(const std::string& path, int status, const std::string& body = {}) const {
        const nlohmann::json request{
            {"path", path}, {"status", status}, {"body_base64", Crypto::base64Encode(body)}};
        server_.post("/__program", request.dump());
    }
    void reset() const { server_.post("/__reset", "{}"); }
    // The paths asked for, in order.
    std::vector<std::string> requested() const {
        const auto log = nlohmann::json::parse(server_.get("/__log"), nullptr, false);
        std::vector<std::string> out;
        if (log.is_array())
            for (const auto& entry : log)
                out.push_back(entry.value("path", ""));
        return out;
    }

private:
    PythonServer server_;
};
