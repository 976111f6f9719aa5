#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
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
    // The program is quitting: the exchange was stopped, or never started.
    cancelled,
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
    // The body is read and thrown away whatever its size: for a request that
    // is answered by its status alone.
    bool discardBody = false;
    // Redirects are followed only to the same scheme, host and port, and a
    // POST only where it stays a POST (307 and 308); any other redirect is
    // the answer. What is sent never reaches a host it was not meant for.
    bool sameHostRedirectsOnly = false;
    // Large downloads: the body is handed here piece by piece as it arrives
    // instead of being kept in Response::body. Returning false stops the
    // transfer (Error::unknown; the sink knows why it refused).
    std::function<bool(std::string_view piece)> onBody;
    // Bytes received so far and the total the server announced (0 when it did not).
    std::function<void(std::uint64_t received, std::uint64_t expected)> onProgress;
    // When set, ends the exchange (Error::timedOut) once less than a byte a
    // second arrived for this many seconds; for downloads whose whole length
    // no fixed time limit fits.
    double stallTimeout = 0;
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

// At quit: every exchange under way ends within about a second with
// Error::cancelled, and every later one at once, whatever its time limit. A
// slow host then never keeps the program alive after the goodbye.
void cancelAll();
// Exchanges are made again after cancelAll(), for a program that goes on (tests).
void allowAgain();
bool isCancelled();

} // namespace Http
