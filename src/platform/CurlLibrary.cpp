#include "platform/CurlLibrary.h"

#include <dlfcn.h>

namespace {

// The runtime name Debian's libcurl4 package installs.
constexpr const char* curlLibrary = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    bool ok = false;
    std::string error;
};

template <class Fn>
void bind(void* handle, const char* name, Fn& fn, std::string& error) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    if (!fn && error.empty())
        error = std::string(curlLibrary) + " has no " + name;
}

Loaded load() {
    Loaded out;
    // Kept loaded for the rest of the process, as curl's global state expects.
    void* handle = dlopen(curlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.error = why ? why : std::string(curlLibrary) + " could not be loaded";
        return out;
    }
    auto& l = out.library;
    std::string& e = out.error;
    bind(handle, "curl_global_init", l.globalInit, e);
    bind(handle, "curl_easy_init", l.easyInit, e);
    bind(handle, "curl_easy_cleanup", l.easyCleanup, e);
    bind(handle, "curl_easy_setopt", l.easySetopt, e);
    bind(handle, "curl_easy_perform", l.easyPerform, e);
    bind(handle, "curl_easy_getinfo", l.easyGetinfo, e);
    bind(handle, "curl_slist_append", l.slistAppend, e);
    bind(handle, "curl_slist_free_all", l.slistFreeAll, e);
    if (e.empty() && l.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        e = "libcurl could not be initialised";
    out.ok = e.empty();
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
