// Libraries opened at run time say what went wrong, and only the first thing.
#include "platform/SharedLibrary.h"

#include <cstring>
#include <gtest/gtest.h>

using platform::SharedLibrary;

namespace {

constexpr const char* libc = "libc.so.6";

TEST(SharedLibrary, BindsWhatTheLibraryHas) {
    SharedLibrary lib(libc);
    // decltype gives the pointer the exact signature of strlen, so the call below is type-checked
    // although the symbol is looked up by name.
    decltype(&std::strlen) length = nullptr;
    lib.bind("strlen", length);
    ASSERT_TRUE(lib.ok()) << lib.error();
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
}

TEST(SharedLibrary, KeepsTheFirstError) {
    struct Case {
        const char* what;
        const char* soname;
        const char* firstMissing;
        const char* wantError; // empty: only that there is one
    };
    const Case cases[] = {
        {"missing symbol", libc, "tarvelo_no_such_symbol", "libc.so.6 has no tarvelo_no_such_symbol"},
        {"missing library", "libtarvelo-no-such-library.so.0", "strlen", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedLibrary lib(c.soname);
        // Starts as a non-null dummy that is never called, so the null check proves that a failed
        // bind clears the pointer.
        void (*fn)() = reinterpret_cast<void (*)()>(1);
        lib.bind(c.firstMissing, fn);
        EXPECT_EQ(fn, nullptr);
        // Two more failures, one from bind and one from fail, must leave the first message in
        // place.
        lib.bind("tarvelo_another_missing_symbol", fn);
        lib.fail("a later failure");
        EXPECT_FALSE(lib.ok());
        // The missing symbol has a fixed message to compare; for the missing library only its name
        // is looked for in the text.
        if (*c.wantError)
            EXPECT_EQ(lib.error(), c.wantError);
        else
            EXPECT_NE(lib.error().find("libtarvelo-no-such-library"), std::string::npos) << lib.error();
    }
}

// The bind succeeds and leaves no error behind, so the message given to fail is the first one and
// is kept.
TEST(SharedLibrary, FailAfterBindingIsTheError) {
    SharedLibrary lib(libc);
    decltype(&std::strlen) length = nullptr;
    lib.bind("strlen", length);
    lib.fail("could not be initialised");
    EXPECT_FALSE(lib.ok());
    EXPECT_EQ(lib.error(), "could not be initialised");
}

// The table is handed out only when everything bound.
TEST(SharedLibrary, LoadedTableOnlyWhenUsable) {
    struct Table {
        decltype(&std::strlen) length = nullptr;
    };
    const platform::LoadedLibrary<Table> good(
        libc, [](SharedLibrary& lib, Table& t) { lib.bind("strlen", t.length); });
    ASSERT_NE(good.get(), nullptr) << good.error();
    EXPECT_EQ(good.get()->length("four"), 4u);

    // Here strlen does bind, so the null table shows that a failure reported by the callback
    // withholds even a fully filled table.
    const platform::LoadedLibrary<Table> failed(libc, [](SharedLibrary& lib, Table& t) {
        lib.bind("strlen", t.length);
        lib.fail("could not be initialised");
    });
    EXPECT_EQ(failed.get(), nullptr);
    EXPECT_EQ(failed.error(), "could not be initialised");
}

} // namespace
