#pragma once

#include "platform/Http.h"

#include <map>
#include <optional>
#include <string>

// The outcome of one paced request.
struct NetOutcome {
    enum class Kind { http, failed, pacedOut, backingOff };
    using Headers = std::map<std::string, std::string>;

    Kind kind = Kind::failed;
    // http: any status, header names lower-cased, the body as bytes.
    int status = 0;
    Headers headers;
    std::string body;
    // failed: the HTTP client's error, when it gave one.
    std::optional<Http::Error> error;

    static NetOutcome http(int status, Headers headers = {}, std::string body = {}) {
        NetOutcome o;
        o.kind = Kind::http;
        o.status = status;
        o.headers = std::move(headers);
        o.body = std::move(body);
        return o;
    }
    static NetOutcome failed(std::optional<Http::Error> error = std::nullopt) {
        NetOutcome o;
        o.kind = Kind::failed;
        o.error = error;
        return o;
    }
    static NetOutcome pacedOut() {
        NetOutcome o;
        o.kind = Kind::pacedOut;
        return o;
    }
    static NetOutcome backingOff() {
        NetOutcome o;
        o.kind = Kind::backingOff;
        return o;
    }

    bool isHTTP() const { return kind == Kind::http; }
};

// One request as the pacer hands it to its transport.
struct NetRequest {
    std::string url;
    std::string method = "GET";
    double timeout = 60;
    // Always true for paced requests: a locally cached answer never stands in.
    bool ignoreLocalCache = true;
    std::map<std::string, std::string> headers;

    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};
