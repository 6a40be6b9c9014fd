#include "auth/cloud_account_fixture.hpp"

#include "auth/auth_events.hpp"
#include "auth/sign_in.hpp"
#include "auth/token_store.hpp"

namespace tolvane::auth::testing {

using namespace std::chrono_literals;

void CloudAccountTest::let_access_expire() {
    m_clock.advance(3600s);
}

void CloudAccountTest::forget_tokens() {
    ASSERT_TRUE(remove_stored_tokens(m_app.path()).has_value());
}

void CloudAccountTest::store_unknown_refresh_token() {
    auto pair = read_stored_tokens(m_app.path());
    ASSERT_TRUE(pair && *pair);
    (*pair)->refresh_token = SecretText("rt_unknown");
    ASSERT_TRUE(write_stored_tokens(**pair, m_app.path()).has_value());
}

void CloudAccountTest::forget_sessions() {
    const unsigned short port = m_cloud->port();
    m_cloud.reset();
    start_cloud(port);
}

void CloudAccountTest::start_cloud(unsigned short port) {
    auto cloud = standins::cloud::start_cloud_standin(
        {.port = port, .chat = m_chat, .clock = &m_clock, .delay_timer = m_timer});
    ASSERT_TRUE(cloud.has_value()) << cloud.error().display();
    m_cloud = std::move(*cloud);
}

void CloudAccountTest::during_refresh(std::function<void()> step) {
    m_timer->step = std::move(step);
    faults().set("POST", "/v1/auth/refresh", {.delay = 1ms, .count = 1});
}

void CloudAccountTest::SetUp() {
    set_auth_event_emitter([](const AuthEvent&) -> TextResult<void> { return {}; });
    ASSERT_NO_FATAL_FAILURE(start_cloud(0));
    m_state = std::make_unique<AuthState>(make_auth_config(m_cloud->url("")));
    auto user = register_account(*m_state, "ann@example.org", SecretText("pw-12345678"), "Ann",
                                 true, places());
    ASSERT_TRUE(user.has_value()) << user.error().message;
    m_user_id = user->id;
    m_cloud->request_log().clear();
}

void CloudAccountTest::TearDown() {
    set_auth_event_emitter(nullptr);
}

}  // namespace tolvane::auth::testing
