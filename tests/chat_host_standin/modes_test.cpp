// What each mode of the chat host answers on each of its routes.

#include <array>
#include <optional>

#include "chat_host_fixture.hpp"

namespace tolvane::testing {
namespace {

using namespace std::chrono_literals;
using standins::chat_host::ChatHostMode;
using standins::chat_host::unload_body;

struct Route {
    http::Method method;
    std::string_view path;
};

// The management routes, the unload (of an installed model), the model listing.
constexpr std::array<Route, 5> ROUTES{{{http::Method::Get, "/api/version"},
                                       {http::Method::Get, "/api/tags"},
                                       {http::Method::Get, "/api/ps"},
                                       {http::Method::Post, "/api/chat"},
                                       {http::Method::Get, "/v1/models"}}};

constexpr std::optional<int> NO_ANSWER = std::nullopt;

struct ModeCase {
    std::string_view name;
    ChatHostMode mode;
    std::array<std::optional<int>, 5> statuses;  // in the order of ROUTES

    friend void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }
};

class ChatHostModes : public ChatHostFixture, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ChatHostModes, EachRouteAnswersAsTheModeServesIt) {
    start({.mode = GetParam().mode});
    for (std::size_t i = 0; i < ROUTES.size(); ++i) {
        const std::optional<int> expected = GetParam().statuses[i];
        http::Request request{.method = ROUTES[i].method, .url = at(ROUTES[i].path)};
        if (request.method == http::Method::Post) {
            request.headers = {{"Content-Type", "application/json"}};
            request.body = unload_body("writer:8b");
        }
        request.timeout = expected ? 10s : 300ms;
        auto response = http::HttpClient().send(request);
        if (!expected) {
            ASSERT_FALSE(response.has_value()) << ROUTES[i].path << " answered";
            EXPECT_EQ(response.error().kind, http::HttpErrorKind::Timeout) << ROUTES[i].path;
            continue;
        }
        ASSERT_TRUE(response.has_value()) << ROUTES[i].path << ": " << response.error().message;
        EXPECT_EQ(response->status, *expected) << ROUTES[i].path << ": " << response->body;
    }
    EXPECT_EQ(m_host->server().request_log().entries().size(), ROUTES.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChatHostModes,
    ::testing::Values(ModeCase{"stock", ChatHostMode::Stock, {200, 200, 200, 200, 200}},
                      ModeCase{"swapping", ChatHostMode::Swapping, {200, 200, 200, 200, 200}},
                      ModeCase{"opaque", ChatHostMode::Opaque, {404, 404, 404, 404, 200}},
                      ModeCase{"no_ps", ChatHostMode::NoPs, {200, 200, 404, 200, 200}},
                      ModeCase{"no_unload", ChatHostMode::NoUnload, {200, 200, 200, 404, 200}},
                      ModeCase{"redirect", ChatHostMode::Redirect, {301, 301, 301, 301, 301}},
                      ModeCase{"silent",
                               ChatHostMode::Silent,
                               {NO_ANSWER, NO_ANSWER, NO_ANSWER, NO_ANSWER, NO_ANSWER}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::testing
