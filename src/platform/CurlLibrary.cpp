#include "platform/CurlLibrary.h"

#include "platform/SharedLibrary.h"

namespace {

// The runtime name Debian's libcurl4 package installs.
constexpr const char* curlLibrary = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    bool ok = false;
    std::string error;
};

Loaded load() {
    Loaded out;
    platform::SharedLibrary lib(curlLibrary);
    auto& l = out.library;
    lib.bind("curl_global_init", l.globalInit);
    lib.bind("curl_easy_init", l.easyInit);
    lib.bind("curl_easy_cleanup", l.easyCleanup);
    lib.bind("curl_easy_setopt", l.easySetopt);
    lib.bind("curl_easy_perform", l.easyPerform);
    lib.bind("curl_easy_getinfo", l.easyGetinfo);
    lib.bind("curl_slist_append", l.slistAppend);
    lib.bind("curl_slist_free_all", l.slistFreeAll);
    if (lib.ok() && l.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        lib.fail("libcurl could not be initialised");
    out.ok = lib.ok();
    out.error = lib.error();
    return out;
}

const Loaded& loaded() {
    static const Loaded once = load();
    return once;
}

} // namespace

const CurlLibrary* CurlLibrary::get() {
    const Loaded& l = loaded();
    return l.ok ? &l.library : nullptr;
}

const std::string& CurlLibrary::loadError() {
    return loaded().error;
}
