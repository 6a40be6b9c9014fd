// Where the main window may navigate, and which event names reach listeners.
#include <gtest/gtest.h>

#include "shell/app_origin.hpp"
#include "shell/facility_commands.hpp"

namespace tolvane::shell {
namespace {

TEST(Navigation, StaysOnTheApplicationOrigin) {
    struct Case {
        const char* url;
        NavigationKind kind;
        NavigationVerdict verdict;
    };
    // A matching beginning is not enough. `localhost.evil` is another host, and in
    // `localhost@evil` the part before the `@` is user information and the host is `evil`. The
    // kind matters only off the origin: the same https address is refused when the page navigates
    // by itself and opened externally when a link was clicked. A click does not open everything,
    // as the file address shows.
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

TEST(EventNames, AreCheckedBeforeAnyListenerSeesThem) {
    // Accepted names use letters with `-`, `:`, `/` and `_` between them.
    for (const char* name : {"mcp-data-changed", "gpu:waiting", "codec:status", "a/b_c"}) {
        EXPECT_TRUE(is_valid_event_name(name)) << name;
    }
    // Refused are the empty name, a space, a letter outside ASCII, and a quote with a bracket,
    // which would end a string literal if the name were placed in a script.
    for (const char* name : {"", "a b", "x\");alert(1)//", "naïve"}) {
        EXPECT_FALSE(is_valid_event_name(name)) << name;
    }
}

}  // namespace
}  // namespace tolvane::shell
