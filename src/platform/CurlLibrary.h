#pragma once

#include <curl/curl.h>
#include <string>

// libcurl, opened at the first request instead of when the program starts:
// with its TLS, Kerberos, LDAP and SSH libraries it is some twenty-five
// libraries that nothing needs until a lookup or an update check.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;

    // The library, loaded and initialised on the first call (from any thread);
    // null when it cannot be loaded, with the reason in loadError().
    static const CurlLibrary* get();
    static const std::string& loadError();
};
