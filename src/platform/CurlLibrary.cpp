/*
 * Opens libcurl at run time and fills a table of its functions, which callers reach through the
 * pointer from get(). Both accessors go through one function-local static, so whichever runs first
 * does the loading, and the outcome, good or bad, stays for the whole run.
 */
#include "platform/CurlLibrary.h"

#include "platform/SharedLibrary.h"

namespace {

// The runtime name Debian's libcurl4 package installs.
constexpr const char* curlLibrary = "libcurl.so.4";

const platform::LoadedLibrary<CurlLibrary>& loaded() {
    static const platform::LoadedLibrary<CurlLibrary> once(
        curlLibrary, [](platform::SharedLibrary& lib, CurlLibrary& l) {
            lib.bind("curl_global_init", l.globalInit);
            lib.bind("curl_easy_init", l.easyInit);
            lib.bind("curl_easy_cleanup", l.easyCleanup);
            lib.bind("curl_easy_setopt", l.easySetopt);
            lib.bind("curl_easy_perform", l.easyPerform);
            lib.bind("curl_easy_getinfo", l.easyGetinfo);
            lib.bind("curl_slist_append", l.slistAppend);
            lib.bind("curl_slist_free_all", l.slistFreeAll);
            // ok() is tested first, so globalInit is called only when the binds above are reported
            // good.
            if (lib.ok() && l.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
                lib.fail("libcurl could not be initialised");
        });
    return once;
}

} // namespace

const CurlLibrary* CurlLibrary::get() {
    return loaded().get();
}

const std::string& CurlLibrary::loadError() {
    return loaded().error();
}
