/*
 * Exercises DynamicLibrary on real shared objects, one found by name on the loader path and one
 * given by its full path. The tests open a library, look up a symbol through function(), bind() or
 * symbol(), and call or inspect the result. Failures are checked by error kind and by the loader's
 * own message, so the expected texts follow the wording of glibc.
 */
#include "infra/dynamic_library.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "support/temp_dir.hpp"

namespace tolvane::infra {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

TEST(DynamicLibrary, CallsAFunctionOfALibraryFoundOnTheLoaderPath) {
    auto libm = DynamicLibrary::open("libm.so.6");
    ASSERT_TRUE(libm) << libm.error().display();
    auto cosine = libm->function<double(double)>("cos");
    ASSERT_TRUE(cosine) << cosine.error().display();
    EXPECT_DOUBLE_EQ((*cosine)(0.0), 1.0);
}

TEST(DynamicLibrary, BindsAFunctionIntoASlotOfItsType) {
    auto libm = DynamicLibrary::open("libm.so.6");
    ASSERT_TRUE(libm) << libm.error().display();
    // bind() takes the function type from the slot, so the signature is not repeated as it is with
    // function<double(double)>.
    double (*cosine)(double) = nullptr;
    auto bound = libm->bind(cosine, "cos");
    ASSERT_TRUE(bound) << bound.error().display();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

    double (*missing)(double) = nullptr;
    auto unbound = libm->bind(missing, "no_such_function");
    ASSERT_FALSE(unbound);
    EXPECT_EQ(unbound.error().kind(), AppErrorKind::NotFound);
    // The slot began as null and must still be null after the failed lookup, so a caller can test
    // the pointer itself.
    EXPECT_EQ(missing, nullptr);
}

TEST(DynamicLibrary, StaysUsableAfterAMove) {
    // Declared outside the block so that the moved-from object is destroyed first. If its
    // destructor still closed the library, the symbol lookup after the block would work on a
    // closed handle.
    std::optional<DynamicLibrary> target;
    {
        auto opened = DynamicLibrary::open(TOLVANE_SQLITE_VEC_PATH);
        ASSERT_TRUE(opened) << opened.error().display();
        target.emplace(std::move(*opened));
    }
    EXPECT_EQ(target->path(), TOLVANE_SQLITE_VEC_PATH);
    auto entry = target->symbol("sqlite3_vec_init");
    ASSERT_TRUE(entry) << entry.error().display();
    EXPECT_NE(*entry, nullptr);
}

TEST(DynamicLibrary, ReportsAMissingSymbolWithItsName) {
    auto opened = DynamicLibrary::open(TOLVANE_SQLITE_VEC_PATH);
    ASSERT_TRUE(opened) << opened.error().display();
    auto missing = opened->symbol("no_such_entry_point");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), AppErrorKind::NotFound);
    EXPECT_THAT(missing.error().text(), HasSubstr("undefined symbol: no_such_entry_point"));
}

struct OpenFailure {
    const char* name;
    const char* file_contents;  // nullptr: the file does not exist
    const char* message;

    // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
    // raw bytes of the struct.
    friend void PrintTo(const OpenFailure& c, std::ostream* out) { *out << c.name; }
};

class DynamicLibraryOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(DynamicLibraryOpenFailure, GivesNotFoundWithTheLoadersReason) {
    const OpenFailure& c = GetParam();
    TempDir dir;
    const auto path = dir / "libcandidate.so";
    // With null contents nothing is written, and the open fails on a path that does not exist.
    if (c.file_contents) testing::write_file(path, c.file_contents);
    auto opened = DynamicLibrary::open(path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind(), AppErrorKind::NotFound);
    EXPECT_THAT(opened.error().text(), HasSubstr(path.string()));
    EXPECT_THAT(opened.error().text(), HasSubstr(c.message));
}

// The loader checks the length before the magic bytes, so the script has to be longer than a
// 64-byte ELF header to reach "invalid ELF header"; the four-byte file stops at "file too short".
// The literal "\x7f" "ELF" is split because E is a hex digit and would otherwise be read as part
// of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, DynamicLibraryOpenFailure,
    ::testing::Values(OpenFailure{"missing", nullptr, "No such file or directory"},
                      OpenFailure{"not_a_library",
                                  "#!/bin/sh\n# A script is no shared object, however long it is.\n"
                                  "echo nothing to see here\n",
                                  "invalid ELF header"},
                      OpenFailure{"truncated",
                                  "\x7f"
                                  "ELF",
                                  "file too short"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::infra
