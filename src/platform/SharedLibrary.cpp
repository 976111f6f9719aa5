#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <utility>

namespace platform {

SharedLibrary::SharedLibrary(const char* soname)
    : soname_(soname) {
    // Now, not lazily: every symbol is bound on the thread that loads the
    // library rather than wherever a function is first called.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : soname_ + " could not be loaded";
    }
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, name);
    if (!found)
        fail(soname_ + " has no " + name);
    return found;
}

void SharedLibrary::fail(std::string why) {
    if (error_.empty())
        error_ = std::move(why);
}

} // namespace platform
