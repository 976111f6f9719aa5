#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A blocking HTTP client for worker threads: one request per call, performed on
// the calling thread, with a hard time limit and a cap on the body. HTTPS peers
// are always verified; redirects never leave HTTPS.
namespace Http {

enum class Error {
    none,
    timedOut,
    cannotFindHost,
    cannotConnectToHost,
    notConnectedToInternet,
    networkConnectionLost,
    secureConnectionFailed,
    badURL,
    tooLarge,
    unknown,
};

const char* errorName(Error e);

struct Request {
    std::string url;
    std::string method = "GET";
    // The whole exchange, connection included, must end within this many seconds.
    double timeout = 60;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Bodies beyond this size are refused with Error::tooLarge.
    std::size_t maxBodyBytes = 16u << 20;
};

struct Response {
    // none when the server answered; the status, headers and body are then set.
    Error error = Error::none;
    int status = 0;
    // Header names lower-cased; of two names that differ only in case, the last wins.
    std::map<std::string, std::string> headers;
    std::string body;
};

// Sends the request as given: the URL path is not normalised, so a "." or ".."
// in it reaches the server unchanged.
Response perform(const Request& request);

} // namespace Http
