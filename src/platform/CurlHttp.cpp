/*
 * Runs blocking HTTP requests through a libcurl loaded at run time and turns its outcome into a
 * Response. `perform` either lets curl follow redirects or walks them itself, staying on one
 * origin; in both cases `performOnce` does a single curl transfer, whose callbacks collect headers
 * and body in a `Transfer` on its stack. Transfers share just the `stopping` flag and the set of
 * open sockets, through which `cancelAll` ends them from another thread. Once cancelled, requests
 * fail at once until `allowAgain` is called.
 */
#include "platform/CurlLibrary.h"
#include "platform/Http.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace Http {

// There is no default case, so a compiler can warn about an enumerator left out; the last return
// serves values outside the enum.
const char* errorName(Error e) {
    switch (e) {
    case Error::none:
        return "none";
    case Error::timedOut:
        return "timedOut";
    case Error::cannotFindHost:
        return "cannotFindHost";
    case Error::cannotConnectToHost:
        return "cannotConnectToHost";
    case Error::notConnectedToInternet:
        return "notConnectedToInternet";
    case Error::networkConnectionLost:
        return "networkConnectionLost";
    case Error::secureConnectionFailed:
        return "secureConnectionFailed";
    case Error::badURL:
        return "badURL";
    case Error::tooLarge:
        return "tooLarge";
    case Error::cancelled:
        return "cancelled";
    case Error::unknown:
        return "unknown";
    }
    return "unknown";
}

namespace {

std::atomic<bool> stopping{false};

// The sockets of every transfer under way. A cancel shuts them, which wakes a
// transfer that waits on a silent host at once instead of at curl's next tick.
std::mutex& socketsLock() {
    static std::mutex m;
    return m;
}
std::set<curl_socket_t>& openSockets() {
    static std::set<curl_socket_t> sockets;
    return sockets;
}

// The flag is tested and the socket recorded under the lock that cancelAll holds. A socket is
// therefore either in the set when cancelAll walks it, or refused here; none slips in between.
curl_socket_t openSocket(void*, curlsocktype, curl_sockaddr* address) {
    std::lock_guard g(socketsLock());
    if (stopping)
        return CURL_SOCKET_BAD;
    const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd != CURL_SOCKET_BAD)
        openSockets().insert(fd);
    return fd;
}

int closeSocket(void*, curl_socket_t fd) {
    {
        // Forgotten before it closes: a number the system hands out again is never shut by mistake.
        std::lock_guard g(socketsLock());
        openSockets().erase(fd);
    }
    return ::close(fd);
}

// The state of one transfer, passed to curl as the callbacks' user pointer. It must stay in place
// until easyPerform returns.
struct Transfer {
    Response response;
    const Request* request = nullptr;
    const CurlLibrary* lib = nullptr;
    CURL* handle = nullptr;
    std::size_t limit = 0;
    std::uint64_t received = 0;
    bool overflow = false;
};

// 0 stands for an unknown length, as with a chunked answer, and onProgress receives that 0 as its
// total.
std::uint64_t announcedLength(const Transfer& t) {
    curl_off_t length = -1;
    if (t.lib->easyGetinfo(t.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return 0;
    return static_cast<std::uint64_t>(length);
}

// curl takes any return value other than `n` as a failed write and ends the transfer. A discarded
// body is counted but has no limit and reports no progress.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->request->discardBody) {
        t->received += n;
        return n;
    }
    // The limit itself is allowed: with a limit of 100 and 90 received, 10 more bytes pass and 11
    // do not. The piece that would exceed it is not delivered at all.
    if (t->received + n > t->limit) {
        t->overflow = true;
        return 0; // makes curl stop with a write error
    }
    t->received += n;
    // With a callback the body is handed over piece by piece and `response.body` stays empty.
    // Pieces already delivered are not taken back if the transfer fails later.
    if (t->request->onBody) {
        if (!t->request->onBody(std::string_view(data, n)))
            return 0;
    } else {
        t->response.body.append(data, n);
    }
    if (t->request->onProgress)
        t->request->onProgress(t->received, announcedLength(*t));
    return n;
}

// curl asks this at least once a second, also while it waits for a silent
// host or a name, so a cancel reaches every transfer within that time.
int onTick(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A value other than 0 makes curl stop with CURLE_ABORTED_BY_CALLBACK, which errorFor maps to
    // `cancelled`.
    return stopping.load() ? 1 : 0;
}

std::string trimmed(std::string s) {
    // Takes an unsigned char because std::isspace is undefined for negative values, which a plain
    // char above 127 can be.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    while (!s.empty() && !notSpace(static_cast<unsigned char>(s.back())))
        s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && !notSpace(static_cast<unsigned char>(s[b])))
        ++b;
    return s.substr(b);
}

// curl passes one whole header line at a time, line ending included. "Content-Type: text/html" is
// stored as "text/html" under "content-type", so look-ups must use lower case. A repeated header
// keeps its last value.
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string line(data, n);
    // A status line starts a new response (after a redirect or a 100 Continue): keep only the last one's
    // headers.
    if (line.rfind("HTTP/", 0) == 0) {
        t->response.headers.clear();
        return n;
    }
    // Splits at the first colon, so values may contain more of them. The blank line that ends the
    // headers has none and is skipped.
    const auto colon = line.find(':');
    if (colon == std::string::npos)
        return n;
    std::string name = trimmed(line.substr(0, colon));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty())
        t->response.headers[name] = trimmed(line.substr(colon + 1));
    return n;
}

// Groups curl's codes into the few errors callers tell apart. A write error falls to `unknown`,
// which is why performOnce checks `overflow` first.
Error errorFor(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return Error::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Error::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return Error::cannotConnectToHost;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Error::badURL;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return Error::secureConnectionFailed;
    case CURLE_FILESIZE_EXCEEDED:
        return Error::tooLarge;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return Error::networkConnectionLost;
    case CURLE_ABORTED_BY_CALLBACK:
        return Error::cancelled;
    default:
        return Error::unknown;
    }
}

// Null when libcurl cannot be loaded; the reason is printed once per process, not for each
// request.
const CurlLibrary* library() {
    const CurlLibrary* lib = CurlLibrary::get();
    static std::once_flag told;
    if (!lib)
        std::call_once(told, [] {
            std::fprintf(stderr, "Tarvelo: no network, the HTTP library did not load: %s\n",
                         CurlLibrary::loadError().c_str());
        });
    return lib;
}

// "scheme://host:port" of an absolute address, lower-cased, with the scheme's
// own port filled in; empty when it is not one.
std::string origin(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos)
        return {};
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The authority ends at the first "/", "?" or "#", and user information before the last "@" is
    // dropped, so a name placed there cannot pass for the host.
    std::string_view authority = url.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority, port;
    // An IPv6 host contains colons of its own, so the port is looked for only after the closing
    // bracket.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return {};
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':')
            port = authority.substr(close + 2);
    } else if (const auto c = authority.rfind(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    if (host.empty())
        return {};
    std::string out = scheme + "://";
    for (char c : host)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out += ':';
    // With the default port filled in, an https address without a port equals the same one with
    // 443. The scheme is part of the result, so http and https on one host differ.
    out += port.empty() ? (scheme == "https" ? "443" : scheme == "http" ? "80" : "") : std::string(port);
    return out;
}

// One transfer without retries. With a null `redirect` curl follows redirects itself; otherwise it
// follows none, and the next address, if there is one, is stored there.
Response performOnce(const Request& request, const std::string& url, const std::string& method,
                     std::string* redirect);

} // namespace

// The flag is set before the sockets are shut, so a transfer that wakes up already finds it and
// reports `cancelled`. The sockets are only shut down, not closed: curl still owns them and closes
// them through closeSocket.
void cancelAll() {
    std::lock_guard g(socketsLock());
    stopping = true;
    for (const curl_socket_t fd : openSockets())
        ::shutdown(fd, SHUT_RDWR);
}

void allowAgain() {
    stopping = false;
}

bool isCancelled() {
    return stopping.load();
}

Response perform(const Request& request) {
    if (!request.sameHostRedirectsOnly)
        return performOnce(request, request.url, request.method, nullptr);
    const std::string home = origin(request.url);
    std::string url = request.url;
    std::string method = request.method;
    // Follows at most five redirects, so six requests in all; the time-out applies to each request
    // separately. A redirect that may not be followed is no error: its 3xx response goes back to
    // the caller.
    for (int hops = 0;; ++hops) {
        std::string next;
        Response response = performOnce(request, url, method, &next);
        if (response.error != Error::none || next.empty() || hops == 5)
            return response;
        const int s = response.status;
        const bool keepsMethod = s == 307 || s == 308;
        const bool becomesGet = s == 301 || s == 302 || s == 303;
        // 307 and 308 repeat the request with its method and body. 301, 302 and 303 are followed
        // only for GET, so a POST is never quietly turned into one.
        if (!(keepsMethod || (becomesGet && method == "GET")) || origin(next) != home)
            return response;
        url = std::move(next);
    }
}

namespace {

Response performOnce(const Request& request, const std::string& url, const std::string& method,
                     std::string* redirect) {
    // Also every hop of a redirect: nothing new starts once the program quits.
    if (stopping)
        return Response{Error::cancelled, 0, {}, {}};
    const CurlLibrary* lib = library();
    if (!lib)
        return Response{Error::unknown, 0, {}, {}};
    const CurlLibrary& c = *lib;
    // A handle for this call alone lets several threads run transfers at once. The unique_ptr
    // frees it on every return below.
    std::unique_ptr<CURL, decltype(c.easyCleanup)> curl(c.easyInit(), c.easyCleanup);
    if (!curl)
        return Response{Error::unknown, 0, {}, {}};
    // The comparison is case-sensitive: a scheme in capitals is a bad URL here.
    const bool https = url.rfind("https://", 0) == 0;
    if (!https && url.rfind("http://", 0) != 0)
        return Response{Error::badURL, 0, {}, {}};

    Transfer t;
    t.request = &request;
    t.lib = lib;
    t.handle = curl.get();
    t.limit = request.maxBodyBytes;
    CURL* h = curl.get();
    // curl reads 0 as "no time-out", so zero or less becomes 1 ms. Fractions round up: 2.5 seconds
    // are 2500 ms.
    const long timeoutMs = request.timeout <= 0 ? 1L : static_cast<long>(std::ceil(request.timeout * 1000));
    c.easySetopt(h, CURLOPT_URL, url.c_str());
    // Worker threads: no signals for time-outs.
    c.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    c.easySetopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Low-speed detection cannot be relied on before a connection exists, so connecting gets the
    // stall time as its own limit, never more than the whole time-out.
    c.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                 request.stallTimeout > 0
                     ? std::min(timeoutMs, static_cast<long>(std::ceil(request.stallTimeout * 1000)))
                     : timeoutMs);
    // Ends a transfer that stays below one byte per second for the stall time. curl takes whole
    // seconds here, so 1.2 becomes 2.
    if (request.stallTimeout > 0) {
        c.easySetopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        c.easySetopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(request.stallTimeout)));
    }
    // The word in the path is already percent-encoded; "." and ".." must reach the server as they are.
    c.easySetopt(h, CURLOPT_PATH_AS_IS, 1L);
    c.easySetopt(h, CURLOPT_PROTOCOLS_STR, https ? "https" : "http");
    // Where redirects are judged here, curl only reports them.
    c.easySetopt(h, CURLOPT_FOLLOWLOCATION, redirect ? 0L : 1L);
    c.easySetopt(h, CURLOPT_MAXREDIRS, 5L);
    // A redirect that curl follows must keep the scheme, so https never drops to http.
    c.easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http");
    // Checks both the certificate chain and, with 2, that the certificate names this host.
    c.easySetopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    c.easySetopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.discardBody)
        c.easySetopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    c.easySetopt(h, CURLOPT_ACCEPT_ENCODING, "");
    c.easySetopt(h, CURLOPT_WRITEFUNCTION, onBody);
    c.easySetopt(h, CURLOPT_WRITEDATA, &t);
    c.easySetopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    c.easySetopt(h, CURLOPT_HEADERDATA, &t);
    // Without this curl never calls onTick, and a cancel would have to rely on the sockets alone.
    c.easySetopt(h, CURLOPT_NOPROGRESS, 0L);
    c.easySetopt(h, CURLOPT_XFERINFOFUNCTION, onTick);
    c.easySetopt(h, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    c.easySetopt(h, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    if (method == "POST") {
        c.easySetopt(h, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying the data; `request` outlives the blocking call.
        // The size is given separately, so the body may contain zero bytes.
        c.easySetopt(h, CURLOPT_POSTFIELDS, request.body.data());
        c.easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (method != "GET") {
        c.easySetopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // curl keeps no local cache, so every answer is fresh.
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = c.slistAppend(headers, (name + ": " + value).c_str());
    // curl does not take over the header list, so it has to live through easyPerform and be freed
    // here.
    std::unique_ptr<curl_slist, decltype(c.slistFreeAll)> headerList(headers, c.slistFreeAll);
    c.easySetopt(h, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = c.easyPerform(h);
    // Tested before `code`, which reports only a general write error after onBody stopped the
    // transfer.
    if (t.overflow)
        return Response{Error::tooLarge, 0, {}, {}};
    if (code != CURLE_OK)
        // A connection shut by the cancel fails as a lost one would: it was the cancel.
        return Response{stopping ? Error::cancelled : errorFor(code), 0, {}, {}};
    // An HTTP status such as 404 is a completed transfer for curl, so callers must check `status`
    // as well as `error`.
    long status = 0;
    c.easyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
    t.response.status = static_cast<int>(status);
    if (redirect) {
        char* next = nullptr;
        // The string belongs to the handle and dies with it, hence the copy. Without a redirect
        // the pointer is null, `redirect` stays empty and perform's loop ends.
        if (c.easyGetinfo(h, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next)
            *redirect = next;
    }
    return std::move(t.response);
}

} // namespace

} // namespace Http
