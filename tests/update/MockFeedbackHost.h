#pragma once

// The mock feedback host (tests/update/mock_feedback_server.py) on 127.0.0.1,
// and the program's feedback pointed at it for the length of a test.

#include "PythonServer.h"
#include "TestPaths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class MockFeedbackHost {
public:
    MockFeedbackHost()
        : server_((testpaths::testsDir() / "update" / "mock_feedback_server.py").string(), "127.0.0.1",
                  {"--host", "127.0.0.1"}) {}

    bool running() const { return server_.running(); }
    std::string url() const { return server_.base() + "/beta/feedback"; }

    // Before a test: nothing programmed or logged, and feedback sent here.
    void begin() {
        server_.post("/__reset", "{}");
        if (const char* now = std::getenv("TARVELO_TEST_FEEDBACK_URL"))
            saved_ = now;
        setenv("TARVELO_TEST_FEEDBACK_URL", url().c_str(), 1);
    }
    // After it: the address the test found.
    void end() {
        if (saved_)
            setenv("TARVELO_TEST_FEEDBACK_URL", saved_->c_str(), 1);
        else
            unsetenv("TARVELO_TEST_FEEDBACK_URL");
        saved_.reset();
    }

    // See the script: "refuse", "status", "delay".
    void program(const nlohmann::json& p) const { server_.post("/__program", p.dump()); }
    // The posts that were answered, in the order they arrived.
    nlohmann::json log() const {
        auto parsed = nlohmann::json::parse(server_.get("/__log"), nullptr, false);
        return parsed.is_array() ? parsed : nlohmann::json::array();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& entry : log())
            out.push_back(entry["record"].value("message", ""));
        return out;
    }
    // Posts that have arrived, answered or not.
    int started() const { return std::atoi(server_.get("/__started").c_str()); }

private:
    PythonServer server_;
    std::optional<std::string> saved_;
};

// A fixture on Base with one mock host for the whole suite: each test starts
// with an empty log and its feedback sent there, and gets the address back after.
template <class Base>
class WithFeedbackHost : public Base {
protected:
    static void SetUpTestSuite() { host = new MockFeedbackHost; }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    void SetUp() override {
        Base::SetUp();
        ASSERT_TRUE(host->running());
        host->begin();
    }
    void TearDown() override {
        host->end();
        Base::TearDown();
    }

    static inline MockFeedbackHost* host = nullptr;
};
