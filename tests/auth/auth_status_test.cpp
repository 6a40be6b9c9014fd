// The coarse status and the event hook: a status change is announced once,
// and an event that cannot be sent is logged, never passed on as a failure.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "auth/auth_events.hpp"
#include "auth/auth_status.hpp"
#include "infra/json/codec.hpp"
#include "infra/log_pipeline.hpp"
#include "support/captured_stream.hpp"

namespace tolvane::auth {
namespace {

class AuthStatusEvents : public ::testing::Test {
protected:
    void SetUp() override {
        set_auth_event_emitter([this](const AuthEvent& event) -> TextResult<void> {
            m_sent.push_back(json::to_text(event));
            return {};
        });
    }
    void TearDown() override { set_auth_event_emitter(nullptr); }

    AuthState m_state{AuthConfig{}};
    std::vector<std::string> m_sent;
};

TEST_F(AuthStatusEvents, AnnouncesOnlyAChange) {
    set_auth_status(m_state, AuthStatus::SignedOut);  // the state at start
    set_auth_status(m_state, AuthStatus::SignedIn);
    set_auth_status(m_state, AuthStatus::SignedIn);
    set_auth_status(m_state, AuthStatus::ReauthRequired);
    EXPECT_EQ(m_sent, (std::vector<std::string>{
                          R"({"kind":"AuthStatusChanged","data":{"status":"SignedIn"}})",
                          R"({"kind":"AuthStatusChanged","data":{"status":"ReauthRequired"}})"}));
    EXPECT_EQ(m_state.status.get(), AuthStatus::ReauthRequired);
}

TEST(EmitAuthEvent, LogsAnEventThatCannotBeSent) {
    tolvane::testing::CapturedStream out;
    auto pipeline = std::make_shared<log::LogPipeline>(
        log::LogFilter::parse("off,auth=debug").filter, system_clock());
    pipeline->add_console(out.get(), log::Colour::Off);
    log::install_pipeline(std::move(pipeline));
    set_auth_event_emitter(
        [](const AuthEvent&) -> TextResult<void> { return std::unexpected("webview gone"); });
    emit_auth_event(UserLoggedOut{});
    set_auth_event_emitter(nullptr);
    emit_auth_event(UserLoggedOut{});
    log::install_pipeline(nullptr);
    EXPECT_NE(out.text().find("[ERROR] [auth] webview gone event=EVENT_EMIT_FAILED"),
              std::string::npos)
        << out.text();
    EXPECT_NE(out.text().find("[ERROR] [auth] no event emitter installed event=EVENT_EMIT_FAILED"),
              std::string::npos)
        << out.text();
}

}  // namespace
}  // namespace tolvane::auth
