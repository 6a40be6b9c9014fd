/*
 * Tests the env file reader at two levels: the parser on text from a table, and the loader on real
 * files in a temporary folder, read back through getenv. Loading changes the environment of the
 * test process itself, so the loading tests share a fixture that clears the probe variables first.
 * A test that loads a new variable has to add it to PROBE_VARS, or its value can leak into the
 * tests that follow.
 */
#include "app/env_files.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::app {
namespace {

using tolvane::testing::ScopedEnv;
using tolvane::testing::TempDir;
using tolvane::testing::write_file;

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores. The expected entries are compared in order, so they stand as
// the lines do in the text.
struct ParseCase {
    std::string name;
    std::string text;
    std::vector<EnvEntry> expected;
};

class EnvTextParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EnvTextParsing, GivesTheEntriesUpToTheFirstBadLine) {
    EXPECT_EQ(parse_env_text(GetParam().text), GetParam().expected);
}

// A bad line costs itself and what follows, not what came before: in BadLineEndsLoading the second
// line has no equals sign, so A=1 is returned and B=2 is never reached. A # starts a comment only
// after a blank, so "value # note" gives "value" while "x#y" stays whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvTextParsing,
    ::testing::Values(
        ParseCase{"Plain", "A=1\nB=two words\n", {{"A", "1"}, {"B", "two words"}}},
        ParseCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBFKEY=v\n", {{"KEY", "v"}}},
        ParseCase{"CommentsAndBlankLines", "# heading\n\n   # indented\nA=1\r\n", {{"A", "1"}}},
        ParseCase{
            "InlineCommentAfterBlank", "A=value # note\nB=x#y\n", {{"A", "value"}, {"B", "x#y"}}},
        ParseCase{"ExportPrefixAndSpacesAroundEquals", "export A = 1\n", {{"A", "1"}}},
        ParseCase{"SingleQuotesAreLiteral", "A='a \\n $B # c'\n", {{"A", "a \\n $B # c"}}},
        ParseCase{
            "DoubleQuotesUnescape", "A=\"line\\none \\\"q\\\"\"\n", {{"A", "line\none \"q\""}}},
        ParseCase{"EmptyValue", "A=\nB=''\n", {{"A", ""}, {"B", ""}}},
        ParseCase{"BadLineEndsLoading", "A=1\nnot a line\nB=2\n", {{"A", "1"}}},
        ParseCase{"KeyStartingWithDigitIsBad", "A=1\n1X=2\nB=3\n", {{"A", "1"}}},
        ParseCase{"UnterminatedQuoteIsBad", "A=1\nB=\"open\nC=3\n", {{"A", "1"}}},
        ParseCase{"TextAfterClosingQuoteIsBad", "A='x' y\n", {}},
        ParseCase{"LastLineWithoutNewline", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}}),
    [](const auto& tested) { return tested.param.name; });

// Variables the load tests set; cleared around each test.
constexpr const char* PROBE_VARS[] = {"TOLVANE_ENV_TEST_A", "TOLVANE_ENV_TEST_B",
                                      "TOLVANE_ENV_TEST_C", "ORT_DYLIB_PATH"};

class EnvFileLoading : public ::testing::Test {
protected:
    // An empty optional clears the variable, so each test starts without the probes whatever the
    // shell had set.
    EnvFileLoading() {
        for (const char* name : PROBE_VARS)
            m_guards.emplace_back(new ScopedEnv(name, std::nullopt));
    }
    // The vector holds raw pointers, so the fixture owns the guards and must delete them here.
    // Their order does not matter, because each guard has a different variable.
    ~EnvFileLoading() override {
        for (ScopedEnv* guard : m_guards) delete guard;
    }
    // Keeps an unset variable (nullopt) apart from one set to an empty string. The value is copied
    // because a later change to the environment can invalidate getenv's pointer.
    static std::optional<std::string> get(const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    TempDir m_root;
    std::vector<ScopedEnv*> m_guards;
};

TEST_F(EnvFileLoading, ProductionFileWinsAndTheProcessWinsOverBoth) {
    write_file(m_root / ".env.production", "TOLVANE_ENV_TEST_A=a\nTOLVANE_ENV_TEST_C=from-file\n");
    write_file(m_root / ".env", "TOLVANE_ENV_TEST_A=b\nTOLVANE_ENV_TEST_B=b\n");
    // Must be set before the load: the test shows that a variable the process already has is kept,
    // so C stays "c" although the production file names it.
    ScopedEnv already("TOLVANE_ENV_TEST_C", "c");

    load_env_files(m_root.path());

    EXPECT_EQ(get("TOLVANE_ENV_TEST_A"), "a");
    EXPECT_EQ(get("TOLVANE_ENV_TEST_B"), "b");
    EXPECT_EQ(get("TOLVANE_ENV_TEST_C"), "c");
}

TEST_F(EnvFileLoading, FileInAParentFolderIsFoundAndTheNearestWins) {
    write_file(m_root / ".env", "TOLVANE_ENV_TEST_A=far\nTOLVANE_ENV_TEST_B=far\n");
    // B stands only in the outer file, so its absence after the load shows that the search stops
    // at the nearest file and does not merge the outer one.
    write_file(m_root / "project" / ".env", "TOLVANE_ENV_TEST_A=near\n");
    std::filesystem::create_directories(m_root / "project" / "deep" / "er");
    // A folder named like the file is not a file: the search goes past it.
    std::filesystem::create_directories(m_root / "project" / "deep" / ".env");

    load_env_files(m_root / "project" / "deep" / "er");

    EXPECT_EQ(get("TOLVANE_ENV_TEST_A"), "near");
    EXPECT_EQ(get("TOLVANE_ENV_TEST_B"), std::nullopt);
}

TEST_F(EnvFileLoading, NoFileAnywhereChangesNothing) {
    std::filesystem::create_directories(m_root / "empty");
    // The search climbs into parent folders that the test does not control, so it asks for a name
    // that no real folder is likely to hold.
    EXPECT_EQ(find_env_file(m_root / "empty", ".env.tolvane-test-none"), std::nullopt);
    load_env_files(m_root / "empty");
    EXPECT_EQ(get("TOLVANE_ENV_TEST_A"), std::nullopt);
}

TEST_F(EnvFileLoading, LinesBeforeABadLineStaySet) {
    write_file(m_root / ".env", "TOLVANE_ENV_TEST_A=1\n???\nTOLVANE_ENV_TEST_B=2\n");
    load_env_files(m_root.path());
    EXPECT_EQ(get("TOLVANE_ENV_TEST_A"), "1");
    EXPECT_EQ(get("TOLVANE_ENV_TEST_B"), std::nullopt);
}

TEST_F(EnvFileLoading, AValueThatIsNotUtf8CountsAsAbsent) {
    // The byte FF cannot occur in valid UTF-8. A readable value would have won over the file; this
    // one gives way to it.
    ScopedEnv invalid("TOLVANE_ENV_TEST_A", "\xFF\xFE");
    write_file(m_root / ".env", "TOLVANE_ENV_TEST_A=fixed\n");
    load_env_files(m_root.path());
    EXPECT_EQ(get("TOLVANE_ENV_TEST_A"), "fixed");
}

TEST_F(EnvFileLoading, ReleaseBuildNeverTakesTheRuntimeLibraryFromAFile) {
    write_file(m_root / ".env", "ORT_DYLIB_PATH=/tmp/evil.so\nTOLVANE_ENV_TEST_A=1\n");
    // The filter works on the single variable, not on the file: the other entry beside it is still
    // set.
    load_env_files(m_root.path(), BuildKind::Release);
    EXPECT_EQ(get("ORT_DYLIB_PATH"), std::nullopt);
    EXPECT_EQ(get("TOLVANE_ENV_TEST_A"), "1");

    // The release load has to come first. Once this load has set the variable, a check that a
    // release build leaves it unset could no longer pass.
    load_env_files(m_root.path(), BuildKind::Development);
    EXPECT_EQ(get("ORT_DYLIB_PATH"), "/tmp/evil.so");
}

}  // namespace
}  // namespace tolvane::app
