/*
 * Checks which commands a window may call, how a refusal reads and which links the opener accepts.
 * A parameterised test asks the main window's table about a command, the label of the calling
 * window and the origin of its content, one combination per case. The other tests pin the size of
 * the table, the refusal sentence and the URL schemes, and share no state with it.
 */
#include "context/access_table.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tolvane::context {
namespace {

struct AccessCase {
    std::string command;
    std::string window;
    ContentOrigin origin;
    bool allowed;

    // GoogleTest finds this by argument-dependent lookup and shows its text for a parameter
    // instead of the struct's raw bytes. The origin is not printed, so the local and the remote
    // `plugin:window|set_size` from `main` read alike and differ by case index.
    friend void PrintTo(const AccessCase& c, std::ostream* os) {
        *os << c.command << " from " << c.window;
    }
};

class MainWindowGrant : public ::testing::TestWithParam<AccessCase> {};

TEST_P(MainWindowGrant, GrantsOnlyWhatTheMainWindowNeeds) {
    const auto& c = GetParam();
    EXPECT_EQ(AccessTable::main_window().is_allowed(c.command, c.window, c.origin), c.allowed)
        << c.command;
}

constexpr auto L = ContentOrigin::Local;
// Names and labels must match exactly. `plugin:Window|set_size` and the name with a trailing space
// are refused although `plugin:window|set_size` is granted, and `main2` and `mai` rule out a
// prefix match in either direction.
INSTANTIATE_TEST_SUITE_P(
    Calls, MainWindowGrant,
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

TEST(AccessTable, HoldsTheExpandedGrant) {
    const AccessTable table = AccessTable::main_window();
    // The totals notice a permission added or dropped that no case above samples. The
    // `access_table` case of the context test expects the same 108 and 197, so a changed grant
    // changes both.
    EXPECT_EQ(table.allowed_key_count(), 108u);
    EXPECT_EQ(table.grant_count(), 197u);
}

TEST(AccessTable, RefusalNamesTheCommandAsSent) {
    EXPECT_EQ(not_allowed_message("plugin:fs|read"), "Command plugin:fs|read not allowed by ACL");
}

TEST(AccessTable, OpenerScopeAdmitsWebMailAndPhoneLinks) {
    for (const char* url : {"https://example.com/a", "http://x", "mailto:a@b.c", "tel:+123"}) {
        EXPECT_TRUE(opener_allows_url(url)) << url;
    }
    for (const char* url :
         {"ftp://x", "file:///etc/passwd", "tolvane-studio://app/x", "javascript:1"}) {
        EXPECT_FALSE(opener_allows_url(url)) << url;
    }
}

}  // namespace
}  // namespace tolvane::context
