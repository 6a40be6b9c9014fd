/*
 * Checks the decisions the shell takes before it acts on something the page asks for: whether a
 * command may run, whether a link may be opened, where a navigation goes and whether an event name
 * is acceptable. The functions under test are called directly with plain values, so no window is
 * needed and the tests can run in any order. Most of the checks are tables that put accepted
 * inputs beside refused ones that differ in one detail. To cover a new rule, add a row on both
 * sides.
 */
#include "shell/access_table.hpp"

#include <gtest/gtest.h>

#include <string>

#include "shell/app_origin.hpp"
#include "shell/facility_commands.hpp"

namespace tolvane::shell {
namespace {

// One call and its expected verdict. The window label and the origin of its content are separate
// inputs, since either can turn a granted command into a refused one.
struct AccessCase {
    std::string command;
    std::string window;
    ContentOrigin origin;
    bool allowed;

    // GoogleTest finds this function by argument-dependent lookup and uses it to describe the
    // parameter. Without it a failure would show the struct as raw bytes.
    friend void PrintTo(const AccessCase& c, std::ostream* os) {
        *os << c.command << " from " << c.window;
    }
};

class AccessTable : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessTable, GrantsOnlyWhatTheMainWindowNeeds) {
    const auto& c = GetParam();
    EXPECT_EQ(is_allowed(c.command, c.window, c.origin), c.allowed) << c.command;
}

constexpr auto L = ContentOrigin::Local;
// Grants are per command, not per plugin: set_size passes while set_min_size of the same plugin
// does not. Names are compared exactly, so "plugin:Window" with a capital and "set_size " with a
// trailing blank are refused. The labels "main2" and "mai" guard against a comparison by prefix in
// either direction.
INSTANTIATE_TEST_SUITE_P(
    Calls, AccessTable,
    ::testing::Values(AccessCase{"plugin:window|set_size", "main", L, true},
                      AccessCase{"plugin:window|set_min_size", "main", L, false},
                      AccessCase{"plugin:window|set_fullscreen", "main", L, false},
                      AccessCase{"plugin:window|close", "main", L, false},
                      AccessCase{"plugin:window|destroy", "main", L, true},
                      AccessCase{"plugin:window|current_monitor", "main", L, true},
                      AccessCase{"plugin:process|restart", "main", L, true},
                      AccessCase{"plugin:process|exit", "main", L, false},
                      AccessCase{"plugin:clipboard-manager|write_text", "main", L, true},
                      AccessCase{"plugin:clipboard-manager|write_html", "main", L, false},
                      AccessCase{"plugin:clipboard-manager|clear", "main", L, false},
                      AccessCase{"plugin:fs|read_file", "main", L, false},
                      AccessCase{"plugin:shell|spawn", "main", L, false},
                      AccessCase{"plugin:deep-link|register", "main", L, false},
                      AccessCase{"plugin:opener|open_path", "main", L, false},
                      AccessCase{"plugin:opener|reveal_item_in_dir", "main", L, true},
                      AccessCase{"plugin:event|listen", "main", L, true},
                      AccessCase{"plugin:app|version", "main", L, true},
                      AccessCase{"plugin:app|app_hide", "main", L, false},
                      AccessCase{"plugin:webview|internal_toggle_devtools", "main", L, true},
                      AccessCase{"plugin:webview|create_webview", "main", L, false},
                      AccessCase{"plugin:Window|set_size", "main", L, false},
                      AccessCase{"plugin:window|set_size ", "main", L, false},
                      // Only the window "main" showing local content is granted anything.
                      AccessCase{"plugin:window|set_size", "main2", L, false},
                      AccessCase{"plugin:window|set_size", "mai", L, false},
                      AccessCase{"plugin:window|set_size", "main", ContentOrigin::Remote, false},
                      // Application commands are not gated.
                      AccessCase{"get_project_with_tree", "other", ContentOrigin::Remote, true}));

// Pins the totals, so a grant added or lost by accident is noticed even if no row above names that
// command. A deliberate change of the grants has to update both numbers.
TEST(AccessTable, HoldsTheExpandedGrant) {
    EXPECT_EQ(allowed_key_count(), 108u);
    EXPECT_EQ(grant_count(), 197u);
}

TEST(AccessTable, RefusalNamesTheCommandAsSent) {
    EXPECT_EQ(not_allowed_message("plugin:fs|read"), "Command plugin:fs|read not allowed by ACL");
}

// The scheme decides: http, https, mailto and tel pass. The refused list includes file and
// javascript links.
TEST(AccessTable, OpenerScopeAdmitsWebMailAndPhoneLinks) {
    for (const char* url : {"https://example.com/a", "http://x", "mailto:a@b.c", "tel:+123"}) {
        EXPECT_TRUE(opener_allows_url(url)) << url;
    }
    for (const char* url :
         {"ftp://x", "file:///etc/passwd", "tolvane-studio://app/x", "javascript:1"}) {
        EXPECT_FALSE(opener_allows_url(url)) << url;
    }
}

TEST(Navigation, StaysOnTheApplicationOrigin) {
    struct Case {
        const char* url;
        NavigationKind kind;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {"tolvane://localhost/index.html", NavigationKind::Other, NavigationVerdict::Allow},
        {"tolvane://localhost", NavigationKind::Other, NavigationVerdict::Allow},
        {"tolvane://localhost/projects/1", NavigationKind::LinkClicked, NavigationVerdict::Allow},
        {"about:blank", NavigationKind::Other, NavigationVerdict::Allow},
        {"tolvane://localhost.evil/", NavigationKind::Other, NavigationVerdict::Refuse},
        {"tolvane://localhost@evil/", NavigationKind::LinkClicked, NavigationVerdict::Refuse},
        {"https://example.com/", NavigationKind::Other, NavigationVerdict::Refuse},
        {"https://example.com/", NavigationKind::LinkClicked, NavigationVerdict::OpenExternally},
        {"mailto:a@b.c", NavigationKind::LinkClicked, NavigationVerdict::OpenExternally},
        {"file:///etc/passwd", NavigationKind::LinkClicked, NavigationVerdict::Refuse},
    };
    for (const Case& c : cases) EXPECT_EQ(decide_navigation(c.url, c.kind), c.verdict) << c.url;
}

// Letters, "-", ":", "/" and "_" pass; the empty name, blanks, quotes, parentheses and non-ASCII
// letters do not. The third refused name would close a quoted JavaScript string and go on as code
// if it were pasted into a script.
TEST(EventNames, AreCheckedBeforeAnyListenerSeesThem) {
    for (const char* name : {"mcp-data-changed", "gpu:waiting", "codec:status", "a/b_c"}) {
        EXPECT_TRUE(is_valid_event_name(name)) << name;
    }
    for (const char* name : {"", "a b", "x\");alert(1)//", "naïve"}) {
        EXPECT_FALSE(is_valid_event_name(name)) << name;
    }
}

}  // namespace
}  // namespace tolvane::shell
