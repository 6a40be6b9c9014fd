/*
 * Checks how a comma-separated directive string decides which log events pass. The main table
 * parses each directive and asks the resulting filter about one level and target, so rules on
 * prefixes, replacement and bad entries are seen through their effect. Output of
 * compose_filter_directive goes through the same parser, which ties the two to one syntax. The
 * remaining tests look at what the table can't show: the rejected entries, the most verbose level
 * and the exact composed text.
 */
#include "infra/log_filter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infra/log_setup.hpp"

namespace tolvane::log {
namespace {

struct FilterCase {
    std::string directives;
    std::string target;
    Level level;
    bool enabled;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe a failing
// row, so it must stay in the namespace of FilterCase.
void PrintTo(const FilterCase& c, std::ostream* out) {
    *out << '"' << c.directives << "\" " << c.target << " level " << static_cast<int>(c.level);
}

class LogFilterTable : public ::testing::TestWithParam<FilterCase> {};

// Rejected entries are not looked at here; they show through what remains. With "info,llm=loud"
// the llm entry is dropped, llm falls back to the bare info, and Debug is refused.
TEST_P(LogFilterTable, Decides) {
    const FilterCase& c = GetParam();
    EXPECT_EQ(LogFilter::parse(c.directives).filter.enabled(c.level, c.target), c.enabled);
}

// An empty level still goes through composition, giving a string that starts with a comma. No bare
// level then covers studio_lib, so even Error is refused, while gtk keeps its own warn entry.
const std::string COMPOSED_INFO = compose_filter_directive("info");
const std::string COMPOSED_EMPTY = compose_filter_directive("");

INSTANTIATE_TEST_SUITE_P(
    Directives, LogFilterTable,
    ::testing::Values(
        // Bare levels.
        FilterCase{"info", "project", Level::Info, true},
        FilterCase{"info", "project", Level::Debug, false},
        FilterCase{"debug", "project", Level::Debug, true},
        FilterCase{"debug", "project", Level::Trace, false},
        FilterCase{"trace", "project", Level::Trace, true},
        FilterCase{"warn", "project", Level::Info, false},
        FilterCase{"warn", "project", Level::Warn, true},
        FilterCase{"error", "project", Level::Warn, false},
        FilterCase{"off", "project", Level::Error, false},
        FilterCase{"INFO", "project", Level::Info, true},
        FilterCase{" debug ", "project", Level::Debug, true},
        // No entry covers the target: disabled.
        FilterCase{"", "project", Level::Error, false},
        FilterCase{"llm=trace", "project", Level::Error, false},
        FilterCase{"llm=trace", "llm", Level::Trace, true},
        // Targets cover their module paths, and only on a path boundary.
        FilterCase{"info,llm=debug", "llm", Level::Debug, true},
        FilterCase{"info,llm=debug", "llm::loader", Level::Debug, true},
        FilterCase{"info,llm=debug", "llm_server", Level::Debug, false},
        FilterCase{"info,llm=debug", "llm_server", Level::Info, true},
        FilterCase{"info,llm=debug", "project", Level::Debug, false},
        FilterCase{"info,llm=off", "llm", Level::Error, false},
        // The longest match wins, whatever the order of the entries.
        FilterCase{"info,studio_lib::infra=debug,studio_lib=warn", "studio_lib::infra::error",
                   Level::Debug, true},
        FilterCase{"info,studio_lib::infra=debug,studio_lib=warn", "studio_lib::project",
                   Level::Info, false},
        // A later entry replaces an earlier one for the same scope.
        FilterCase{"debug,info", "project", Level::Debug, false},
        FilterCase{"llm=debug,llm=error", "llm", Level::Warn, false},
        // Invalid entries are skipped, the rest still applies.
        FilterCase{"loud,info", "project", Level::Info, true},
        FilterCase{"info,llm=loud", "llm", Level::Debug, false},
        FilterCase{"info,,", "project", Level::Info, true},
        // The composed directive holds the library targets at warn.
        FilterCase{COMPOSED_INFO, "studio_lib", Level::Info, true},
        FilterCase{COMPOSED_INFO, "http_client", Level::Info, false},
        FilterCase{COMPOSED_INFO, "http_client", Level::Warn, true},
        FilterCase{compose_filter_directive("trace"), "curl", Level::Debug, false},
        FilterCase{compose_filter_directive("trace"), "webkit::network", Level::Info, false},
        FilterCase{compose_filter_directive("trace"), "llm", Level::Trace, true},
        // An empty LOG_LEVEL leaves only the library entries: our own events are off.
        FilterCase{COMPOSED_EMPTY, "studio_lib", Level::Error, false},
        FilterCase{COMPOSED_EMPTY, "gtk", Level::Warn, true}));

// Rejected entries come back verbatim and in input order: an unknown bare word, an unknown level,
// an empty target and a target holding a space. The blank entry is skipped without a report, and
// the final llm=debug still takes effect after the bad llm=loud.
TEST(LogFilterParse, ReportsInvalidEntries) {
    auto parsed = LogFilter::parse("info,bogus,llm=loud,=debug,a b=info, ,llm=debug");
    EXPECT_EQ(parsed.invalid_entries,
              (std::vector<std::string>{"bogus", "llm=loud", "=debug", "a b=info"}));
    EXPECT_TRUE(parsed.filter.enabled(Level::Debug, "llm"));
}

// The maximum is taken over bare and targeted entries alike: "off,gtk=warn" gives Warn although
// the bare level is off. With no entries it is Off.
TEST(LogFilterParse, MostVerboseLevel) {
    EXPECT_EQ(LogFilter::parse("info").filter.most_verbose(), LevelFilter::Info);
    EXPECT_EQ(LogFilter::parse("warn,llm=trace").filter.most_verbose(), LevelFilter::Trace);
    EXPECT_EQ(LogFilter::parse("").filter.most_verbose(), LevelFilter::Off);
    EXPECT_EQ(LogFilter::parse("off,gtk=warn").filter.most_verbose(), LevelFilter::Warn);
}

// The exact text pins the order of the library entries too, so adding or moving a library means
// changing this string.
TEST(LogFilterCompose, LevelFirstThenLibraries) {
    EXPECT_EQ(compose_filter_directive("debug"),
              "debug,onnxruntime=warn,webkit=warn,gtk=warn,http_client=warn,curl=warn,"
              "nghttp2=warn");
    EXPECT_TRUE(compose_filter_directive("").starts_with(",onnxruntime=warn"));
}

}  // namespace
}  // namespace tolvane::log
