#pragma once

#include <string>

namespace platform {

// A shared library opened at run time with every symbol bound at once, and
// kept loaded for the rest of the process: libraries such as curl and the
// mixer keep global state and threads that outlive any one user of them.
class SharedLibrary {
public:
    explicit SharedLibrary(const char* soname);

    // Binds fn to the named symbol; a missing one is recorded as the error
    // unless an earlier one was.
    template <class Fn>
    void bind(const char* name, Fn& fn) {
        fn = reinterpret_cast<Fn>(symbol(name));
    }

    // Records why the library cannot be used, unless an earlier reason was.
    void fail(std::string why);

    bool ok() const { return error_.empty(); }
    // The first thing that went wrong; empty while all is well.
    const std::string& error() const { return error_; }

private:
    void* symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

// A table of functions bound from one library the first time it is asked
// for, from any thread, and kept for the rest of the process.
template <class Functions>
class LoadedLibrary {
public:
    // bindAll binds every member of the table; it may also call fail().
    template <class BindAll>
    LoadedLibrary(const char* soname, BindAll bindAll) {
        SharedLibrary lib(soname);
        bindAll(lib, functions_);
        error_ = lib.error();
    }

    // The table, or null when the library cannot be used (see error()).
    const Functions* get() const { return error_.empty() ? &functions_ : nullptr; }
    const std::string& error() const { return error_; }

private:
    Functions functions_;
    std::string error_;
};

} // namespace platform
